#include "app/aprs/aprs_client.h"

#include <QTcpSocket>
#include <algorithm>
#include <cstring>

namespace velkor::app::aprs {

bool isValidUtf8(const char* bytes, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return false;
        }
        p += extra + 1;
    }
    return true;
}

namespace {

bool acceptable(const char* line, qsizetype size) {
    if (size == 0) return false;
    if (std::memchr(line, '\0', size) || std::memchr(line, '\r', size) || std::memchr(line, '\n', size)) {
        return false;
    }
    return isValidUtf8(line, size);
}

}  // namespace

int LineFramer::feed(const char* bytes, qsizetype size,
                     const std::function<void(const QString&)>& deliver) {
    buffer_.append(bytes, size);
    int delivered = 0;
    const char* data = buffer_.constData();
    const qsizetype total = buffer_.size();
    qsizetype start = 0;
    // Search for LF and look back for its CR: a lone LF stays inside the line.
    qsizetype from = 0;
    while (from < total) {
        const void* hit = std::memchr(data + from, '\n', total - from);
        if (!hit) break;
        const qsizetype lf = static_cast<const char*>(hit) - data;
        from = lf + 1;
        if (lf == start || data[lf - 1] != '\r') continue;
        const qsizetype length = lf - 1 - start;
        const bool drop = discarding_;
        discarding_ = false;
        if (!drop && acceptable(data + start, length)) {
            ++delivered;
            deliver(QString::fromUtf8(data + start, length));
        }
        start = lf + 1;
    }
    buffer_.remove(0, start);
    if (buffer_.size() > CAP) {
        // Keep a trailing CR: its LF may be in the next read.
        const bool cr = buffer_.endsWith('\r');
        buffer_.clear();
        if (cr) buffer_.append('\r');
        discarding_ = true;
    }
    return delivered;
}

void LineFramer::clear() {
    buffer_.clear();
    discarding_ = false;
}

AprsClient::AprsClient(QObject* parent) : QObject(parent) {
    for (QTimer* t : {&retryTimer_, &stableTimer_, &idleTimer_, &connectTimer_}) t->setSingleShot(true);
    QObject::connect(&retryTimer_, &QTimer::timeout, this, &AprsClient::openConnection);
    QObject::connect(&stableTimer_, &QTimer::timeout, this, [this] {
        if (receivedLines_ > 0) retryAttempt_ = 0;
    });
    QObject::connect(&idleTimer_, &QTimer::timeout, this, [this] {
        failAndRetry(QStringLiteral("接收失败：%1 秒未收到数据").arg(IDLE_SECONDS));
    });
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
    QMetaObject::invokeMethod(this, &AprsClient::openConnection, Qt::QueuedConnection);
}

void AprsClient::reconnectIfNeeded() {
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
    onReadable();
}

void AprsClient::onReadable() {
    QTcpSocket* s = socket_;
    char chunk[READ_CHUNK];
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
    if (!socket_) return;
    failAndRetry(QStringLiteral("服务器关闭连接（本次收到 ") + QString::number(receivedLines_) +
                 QStringLiteral(" 行）"));
}

void AprsClient::failAndRetry(const QString& reason) {
    setConnected(false);
    dropSocket();
    framer_.clear();
    if (!wantsConnection_) {
        report(reason);
        return;
    }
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
    if (socket_->write(bytes) != bytes.size()) {
        report(QStringLiteral("发送失败：") + socket_->errorString());
    }
}

void AprsClient::disconnect() {
    wantsConnection_ = false;
    retryTimer_.stop();
    retryAttempt_ = 0;
    dropSocket();
    framer_.clear();
    setConnected(false);
    report(QStringLiteral("未连接"));
}

}  // namespace velkor::app::aprs
