#include "app/platform/url_session_transport.h"

#include "app/platform/service_config.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>

namespace velkor::app {

namespace {

// Errors below 200 are about the connection; the others come with an HTTP answer.
bool isConnectionError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && int(error) < 200;
}

std::optional<QString> decodeUtf8(const QByteArray& data) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

QString URLSessionTransport::networkErrorText(QNetworkReply::NetworkError error, bool aborted) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("连接被拒绝");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器提前关闭了连接");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    case QNetworkReply::TimeoutError: return QStringLiteral("连接超时");
    // The transfer time-out ends a request by cancelling it.
    case QNetworkReply::OperationCanceledError:
        return aborted ? QStringLiteral("请求已取消") : QStringLiteral("请求超时");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("安全连接（TLS）失败");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QStringLiteral("网络暂时不可用");
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("重定向次数过多");
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("拒绝从 https 重定向到 http");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("不支持的网址协议");
    default: break;
    }
    return QStringLiteral("网络错误（代码 %1）").arg(int(error));
}

URLSessionTransport::URLSessionTransport(QObject* parent)
    : QObject(parent),
      network_(new QNetworkAccessManager(this)),
      userAgent_(QStringLiteral("Velkor/") + QStringLiteral(VELKOR_APP_VERSION) + " (+" +
                 ServiceConfig::current().projectSite() + ")") {
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

URLSessionTransport::~URLSessionTransport() {
    shuttingDown_ = true;
    // Every started request still gets its one answer.
    const auto replies = inFlight_;
    for (QNetworkReply* reply : replies) reply->abort();
}

QString URLSessionTransport::redactUrl(const QString& url) {
    qsizetype cut = url.size();
    for (QChar c : {QChar('?'), QChar('#')}) {
        const qsizetype at = url.indexOf(c);
        if (at >= 0 && at < cut) cut = at;
    }
    QString head = url.left(cut);
    // Drop "user:password@" after the scheme.
    const qsizetype schemeEnd = head.indexOf(QStringLiteral("://"));
    const qsizetype hostStart = schemeEnd >= 0 ? schemeEnd + 3 : 0;
    const qsizetype pathStart = head.indexOf('/', hostStart);
    const qsizetype at = head.lastIndexOf('@', pathStart >= 0 ? pathStart : head.size());
    if (at >= hostStart) head.remove(hostStart, at - hostStart + 1);
    return head;
}

void URLSessionTransport::request(const QString& url, int timeoutMs, AnswerCallback callback) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty()) {
        callback({0, std::nullopt, QStringLiteral("URL 非法：") + redactUrl(url)});
        return;
    }
    if (QThread::currentThread() == thread()) {
        start(url, timeoutMs, std::move(callback));
    } else {
        QMetaObject::invokeMethod(
            this, [this, url, timeoutMs, cb = std::move(callback)]() mutable { start(url, timeoutMs, std::move(cb)); },
            Qt::QueuedConnection);
    }
}

void URLSessionTransport::get(const std::string& url, std::int32_t timeoutMs,
                              HttpTransport::Callback callback) {
    request(QString::fromStdString(url), timeoutMs, [cb = std::move(callback)](const HttpAnswer& a) {
        shared::net::HttpResponse response;
        response.status = a.status;
        if (a.body) response.body = a.body->toStdString();
        if (a.error) response.error = a.error->toStdString();
        cb(response);
    });
}

void URLSessionTransport::start(const QString& url, int timeoutMs, AnswerCallback callback) {
    QNetworkRequest req{QUrl(url, QUrl::StrictMode)};
    req.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    req.setTransferTimeout(std::max(timeoutMs, 1));
    QNetworkReply* reply = network_->get(req);
    inFlight_.insert(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, cb = std::move(callback)] {
        inFlight_.remove(reply);
        HttpAnswer answer = answerFor(reply, shuttingDown_);
        reply->deleteLater();
        // Answers reach the caller on the main thread, always after `request` returned.
        QMetaObject::invokeMethod(
            qApp, [cb, answer = std::move(answer)] { cb(answer); }, Qt::QueuedConnection);
    });
}

HttpAnswer URLSessionTransport::answerFor(QNetworkReply* reply, bool aborted) {
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isConnectionError(error) || (!statusAttr.isValid() && error != QNetworkReply::NoError)) {
        return {0, std::nullopt, networkErrorText(error, aborted)};
    }
    if (!statusAttr.isValid()) {
        return {0, std::nullopt, QStringLiteral("没有收到 HTTP 响应")};
    }
    const int status = statusAttr.toInt();
    HttpAnswer answer{status, decodeUtf8(reply->readAll()), std::nullopt};
    if (status < 200 || status > 299) answer.error = QStringLiteral("HTTP ") + QString::number(status);
    return answer;
}

}  // namespace velkor::app
