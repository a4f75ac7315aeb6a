#include "app/shell/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QtDebug>

namespace velkor::app {

namespace {

constexpr char ACTIVATE[] = "activate\n";
constexpr char ACTIVATED[] = "ok\n";
// Between two attempts to reach a holder that is still starting.
constexpr int RETRY_MS = 100;

}  // namespace

SingleInstance::SingleInstance(const QString& dataDir, QObject* parent) : QObject(parent), dataDir_(dataDir) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& dataDir) {
  // A socket path has room for about 100 bytes: the folder goes in as a hash.
  const QByteArray folder = QFileInfo(dataDir).absoluteFilePath().toUtf8();
  const QString hash = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = dataDir;
  return QDir(runtime).filePath(QStringLiteral("velkor-") + hash);
}

SingleInstance::Claim SingleInstance::claim(QString* why) {
  QDir().mkpath(dataDir_);
  lock_ = std::make_unique<QLockFile>(QDir(dataDir_).filePath(QStringLiteral("velkor.lock")));
  // Only a dead holder makes the lock stale, never its age: the app may run for weeks.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return listen();
  if (lock_->error() != QLockFile::LockFailedError) {
    *why = QStringLiteral("无法在数据文件夹 %1 中建立锁文件").arg(QDir::toNativeSeparators(dataDir_));
    return Claim::Unreachable;
  }
  if (askToActivate(why)) return Claim::HandedOver;
  // The holder may have quit while we asked.
  if (lock_->tryLock(0)) return listen();
  qint64 pid = 0;
  QString host, app;
  if (lock_->getLockInfo(&pid, &host, &app)) {
    *why = QStringLiteral("Velkor 已在运行（%1 上的进程 %2），但没有回应：%3").arg(host).arg(pid).arg(*why);
  }
  return Claim::Unreachable;
}

SingleInstance::Claim SingleInstance::listen() {
  const QString name = serverName(dataDir_);
  // We hold the lock: a socket left there belongs to a process that died.
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) {
    // The app still runs alone; only later launches cannot reach it.
    qWarning().noquote() << "Velkor: later launches cannot reach this one:" << server_->errorString();
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
  return Claim::First;
}

void SingleInstance::answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      if (socket->readLine(64) == ACTIVATE) {
        emit activationRequested();
        socket->write(ACTIVATED);
      }
      socket->disconnectFromServer();
    });
  }
}

bool SingleInstance::askToActivate(QString* why) const {
  const QDeadlineTimer deadline(ANSWER_TIMEOUT_MS);
  QLocalSocket socket;
  // The holder may be starting and not listen yet.
  while (true) {
    socket.connectToServer(serverName(dataDir_));
    if (socket.waitForConnected(int(deadline.remainingTime()))) break;
    *why = socket.errorString();
    if (deadline.hasExpired()) return false;
    QThread::msleep(RETRY_MS);
  }
  socket.write(ACTIVATE);
  while (!socket.canReadLine()) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
      *why = socket.state() == QLocalSocket::ConnectedState
                 ? QStringLiteral("%1 秒内没有应答").arg(ANSWER_TIMEOUT_MS / 1000)
                 : socket.errorString();
      return false;
    }
  }
  if (socket.readLine(64) == ACTIVATED) return true;
  *why = QStringLiteral("应答无法识别");
  return false;
}

}  // namespace velkor::app
