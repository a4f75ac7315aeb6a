#pragma once
// Shared pieces of the app tests: a fresh settings file per test, a message handler that
// collects every warning so a test can fail on any QML warning, and waits that end on an
// event rather than after a fixed time, so a busy machine only makes them slower.

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QtGlobal>

#include "app/platform/secret_store.h"
#include "app/platform/user_defaults.h"

namespace velkor::test {

class WarningCollector {
 public:
  WarningCollector() {
    instance() = this;
    previous_ = qInstallMessageHandler(&WarningCollector::handle);
  }
  ~WarningCollector() {
    qInstallMessageHandler(previous_);
    instance() = nullptr;
  }
  QStringList take() {
    QMutexLocker lock(&mutex_);
    return std::exchange(messages_, {});
  }

 private:
  static WarningCollector*& instance() {
    static WarningCollector* current = nullptr;
    return current;
  }
  static void handle(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    WarningCollector* self = instance();
    // The environment's own notes (no runtime dir, no GL on offscreen) are not ours, nor is
    // the animation timer's note when a busy machine stops its driver twice.
    const bool ours = !msg.startsWith("QStandardPaths:") && !msg.contains("propagateSizeHints") &&
                      msg != QLatin1String("QUnifiedTimer::stopAnimationDriver: driver is not running");
    if (self && type != QtDebugMsg && type != QtInfoMsg && ours) {
      QMutexLocker lock(&self->mutex_);
      self->messages_.append(msg);
    }
    if (self && self->previous_) self->previous_(type, ctx, msg);
  }

  QtMessageHandler previous_ = nullptr;
  QMutex mutex_;
  QStringList messages_;
};

// A settings file of its own, removed with the object.
struct FreshSettings {
  QTemporaryDir dir;
  std::unique_ptr<app::UserDefaults> defaults{std::make_unique<app::UserDefaults>(dir.filePath("settings.ini"))};
};

// A small HTTP/1.1 server on 127.0.0.1: each request is answered by `handler` from its
// path (query cut off); a reply with `stall` set is never sent, one with `raw` set is sent
// as it is (status line, headers and all), and `trickleMs` sends it a byte at a time.
class LocalHttpServer : public QObject {
 public:
  struct Reply {
    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray headers;  // extra "Name: value\r\n" lines
    bool stall = false;
    QByteArray raw;
    int trickleMs = 0;
  };
  using Handler = std::function<Reply(const QByteArray& path, const QByteArray& query)>;

  explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
      }
    });
  }
  QString url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(pathAndQuery);
  }
  QByteArray lastUserAgent;
  QList<QByteArray> requests;  // "path?query" of every request

 private:
  void serve(QTcpSocket* s) {
    buffers_[s] += s->readAll();
    const QByteArray req = buffers_[s];
    if (!req.contains("\r\n\r\n")) return;
    buffers_.remove(s);
    const QByteArray target = req.split(' ').value(1);
    requests.append(target);
    const qsizetype q = target.indexOf('?');
    for (const QByteArray& line : req.split('\n')) {
      if (line.toLower().startsWith("user-agent:")) lastUserAgent = line.mid(11).trimmed();
    }
    const Reply r = handler_(q < 0 ? target : target.left(q), q < 0 ? QByteArray() : target.mid(q + 1));
    if (r.stall) return;
    QByteArray answer = r.raw;
    if (answer.isEmpty()) {
      answer = "HTTP/1.1 " + r.status + "\r\n" + r.headers + "Connection: close\r\n";
      if (!r.status.startsWith("204")) answer += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
      answer += "\r\n" + r.body;
    }
    if (r.trickleMs > 0) {
      trickle(s, answer, r.trickleMs);
      return;
    }
    s->write(answer);
    s->disconnectFromHost();
  }
  // The head at once, then the body one byte per tick until it is out or the client hangs up.
  void trickle(QTcpSocket* s, const QByteArray& answer, int ms) {
    auto* timer = new QTimer(s);
    const qsizetype head = answer.indexOf("\r\n\r\n");
    auto sent = std::make_shared<qsizetype>(head < 0 ? 0 : head + 4);
    s->write(answer.left(*sent));
    QObject::connect(timer, &QTimer::timeout, s, [s, timer, answer, sent] {
      if (*sent >= answer.size() || s->state() != QAbstractSocket::ConnectedState) {
        timer->stop();
        s->disconnectFromHost();
        return;
      }
      s->write(answer.mid((*sent)++, 1));
    });
    timer->start(ms);
  }
  Handler handler_;
  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

// Copies a settings file from tests/fixtures/app/settings to `to`, writable like any file
// the app made itself.
inline bool copySettingsFixture(const QString& name, const QString& to) {
  if (!QFile::copy(QStringLiteral(VELKOR_FIXTURES_DIR "/app/settings/") + name, to)) return false;
  return QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// A file's bytes, empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a fixture file; a test that cannot write it fails.
inline void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Waits until `secrets` has answered everything asked of it so far: the in-memory store
// answers in the order it was asked, so one more question is answered last.
inline bool answeredAll(app::InMemorySecretStore& secrets, int timeoutMs = 30000) {
  auto answered = std::make_shared<bool>(false);
  secrets.read(QStringLiteral("velkor-test-barrier"), [answered](const app::SecretResult&) { *answered = true; });
  return QTest::qWaitFor([answered] { return *answered; }, timeoutMs);
}

// Runs what is queued on this thread, lets the shared thread pool finish every job, then
// runs what those jobs sent back. Afterwards nothing that was started before can still
// answer, however slow the machine.
inline void finishBackgroundWork() {
  QCoreApplication::processEvents();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
}

// Lays `window` out and draws one frame, as before the user sees it: positions read
// afterwards are the settled ones, with no guess at how long layout takes.
inline bool layOut(QQuickWindow& window) { return !window.grabWindow().isNull(); }

inline void enterTestMode() { QStandardPaths::setTestModeEnabled(true); }

}  // namespace velkor::test
