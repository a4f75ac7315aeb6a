/*
 * Drives one APRS-IS TCP connection through its life. connect stores the target and handshake
 * lines and queues openConnection, which replaces any socket and starts the connect timeout. Once
 * connected, the handshake is sent, read bytes pass through the line framer to onLine, the idle
 * timer restarts with each read, and the stable timer later resets the back-off. Every failure
 * ends in failAndRetry, which drops the socket and, while a connection is still wanted, arms the
 * retry timer. Each socket signal is checked against socket_, so a replaced socket's signals are
 * ignored.
 */
#include "app/aprs/aprs_client.h"

#include <algorithm>

#include <QTcpSocket>

namespace velkor::app::aprs {

AprsClient::AprsClient(QObject* parent) : QObject(parent) {
  for (QTimer* t : {&retryTimer_, &stableTimer_, &idleTimer_, &connectTimer_}) t->setSingleShot(true);
  QObject::connect(&retryTimer_, &QTimer::timeout, this, &AprsClient::openConnection);
  QObject::connect(&stableTimer_, &QTimer::timeout, this, [this] {
    // A connection that delivered no lines keeps its back-off.
    if (receivedLines_ > 0) retryAttempt_ = 0;
  });
  QObject::connect(&idleTimer_, &QTimer::timeout, this,
                   [this] { failAndRetry(QStringLiteral("接收失败：%1 秒未收到数据").arg(IDLE_SECONDS)); });
  QObject::connect(&connectTimer_, &QTimer::timeout, this,
                   [this] { failAndRetry(QStringLiteral("连接失败：连接超时")); });
}

AprsClient::~AprsClient() { dropSocket(); }

QString AprsClient::target() const { return host_ + u':' + QString::number(port_); }

void AprsClient::report(const QString& text) {
  if (onState) onState(text);
}

void AprsClient::setConnected(bool value) {
  if (value == connected_) return;
  connected_ = value;
  if (onConnectedChange) onConnectedChange(value);
}

void AprsClient::connect(const QString& host, quint16 port, const QString& login, const QString& filter) {
  wantsConnection_ = true;
  host_ = host;
  port_ = port;
  handshakeLines_ = {login};
  if (!filter.isEmpty()) handshakeLines_.append(QStringLiteral("# filter ") + filter);
  retryAttempt_ = 0;
  // Queued, so the open runs after the caller returns; each open replaces the previous socket.
  QMetaObject::invokeMethod(this, &AprsClient::openConnection, Qt::QueuedConnection);
}

void AprsClient::reconnectIfNeeded() {
  // Unlike forceReconnect, a live connection is left alone.
  if (!wantsConnection_ || connected_) return;
  retryTimer_.stop();
  retryAttempt_ = 0;
  QMetaObject::invokeMethod(this, &AprsClient::openConnection, Qt::QueuedConnection);
}

void AprsClient::forceReconnect() {
  if (!wantsConnection_) return;
  retryTimer_.stop();
  retryAttempt_ = 0;
  QMetaObject::invokeMethod(this, &AprsClient::openConnection, Qt::QueuedConnection);
}

void AprsClient::dropSocket() {
  stableTimer_.stop();
  idleTimer_.stop();
  connectTimer_.stop();
  if (!socket_) return;
  // Cutting this object's connections before abort keeps the dying socket's signals out of the
  // client; deletion waits for the event loop.
  QTcpSocket* s = std::exchange(socket_, nullptr);
  s->disconnect(this);
  s->abort();
  s->deleteLater();
}

void AprsClient::openConnection() {
  // A queued open that arrives after `disconnect` opens nothing.
  if (!wantsConnection_) return;
  retryTimer_.stop();
  dropSocket();
  framer_.clear();
  receivedLines_ = 0;
  report(QStringLiteral("连接 ") + target() + QStringLiteral("…"));
  // No retry timer is armed here, so the client stays down until called again.
  if (port_ == 0) {
    report(QStringLiteral("端口无效：") + QString::number(port_));
    return;
  }
  auto* s = new QTcpSocket(this);
  socket_ = s;
  QObject::connect(s, &QTcpSocket::connected, this, [this, s] {
    if (s == socket_) onReady();
  });
  QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
    if (s == socket_) onReadable();
  });
  QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
    if (s == socket_) onClosed();
  });
  QObject::connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError error) {
    if (s != socket_) return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
      onClosed();
    } else {
      // An error after the connect timer has stopped counts as a receive failure, otherwise as a
      // connect failure.
      const bool ready = s->state() == QAbstractSocket::ConnectedState && !connectTimer_.isActive();
      failAndRetry((ready ? QStringLiteral("接收失败：") : QStringLiteral("连接失败：")) + s->errorString());
    }
  });
  connectTimer_.start(CONNECT_TIMEOUT_SECONDS * secondMs_);
  s->connectToHost(host_, port_);
}

void AprsClient::onReady() {
  connectTimer_.stop();
  setConnected(true);
  report(QStringLiteral("已连接 ") + target());
  for (const QString& line : std::as_const(handshakeLines_)) send(line);
  stableTimer_.start(STABLE_SECONDS * secondMs_);
  idleTimer_.start(IDLE_SECONDS * secondMs_);
  // Reads bytes that arrived with the connection without waiting for the next readyRead.
  onReadable();
}

void AprsClient::onReadable() {
  QTcpSocket* s = socket_;
  char chunk[READ_CHUNK];
  // Stops once a callback has dropped or replaced the socket, since s then differs from socket_.
  while (s == socket_ && s->bytesAvailable() > 0) {
    const qint64 n = s->read(chunk, sizeof chunk);
    if (n <= 0) break;
    idleTimer_.start(IDLE_SECONDS * secondMs_);
    // A callback may disconnect or replace the connection; stop delivering then.
    receivedLines_ += framer_.feed(chunk, n, [this, s](const QString& line) {
      if (s == socket_ && onLine) onLine(line);
    });
  }
}

void AprsClient::onClosed() {
  // Bytes that came with the end of the stream are delivered first.
  onReadable();
  // A callback may already have disconnected; then no retry is scheduled.
  if (!socket_) return;
  failAndRetry(QStringLiteral("服务器关闭连接（本次收到 ") + QString::number(receivedLines_) + QStringLiteral(" 行）"));
}

void AprsClient::failAndRetry(const QString& reason) {
  setConnected(false);
  dropSocket();
  framer_.clear();
  if (!wantsConnection_) {
    report(reason);
    return;
  }
  // Example: attempts 0, 1 and 2 wait 2, 5 and 15 s; attempt 4 and every later one waits 60 s.
  const int delay = RETRY_DELAYS[std::min(retryAttempt_, 4)];
  ++retryAttempt_;
  report(reason + QStringLiteral("；") + QString::number(delay) + QStringLiteral(" 秒后自动重连（第 ") +
         QString::number(retryAttempt_) + QStringLiteral(" 次）"));
  retryTimer_.start(delay * secondMs_);
}

void AprsClient::send(const QString& line) {
  if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) return;
  if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0))) {
    report(QStringLiteral("发送失败：报文含换行或空字符，已拒绝"));
    return;
  }
  const QByteArray bytes = line.toUtf8() + "\r\n";
  // A short write is only reported; nothing is sent again.
  if (socket_->write(bytes) != bytes.size()) {
    report(QStringLiteral("发送失败：") + socket_->errorString());
  }
}

void AprsClient::disconnect() {
  // Cleared first, so an open already queued does nothing.
  wantsConnection_ = false;
  retryTimer_.stop();
  retryAttempt_ = 0;
  dropSocket();
  framer_.clear();
  setConnected(false);
  report(QStringLiteral("未连接"));
}

}  // namespace velkor::app::aprs
