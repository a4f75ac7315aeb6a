#include "app/ai/ai_stream_transport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "app/platform/url_session_transport.h"
#include "core/ai/ai_bridge.h"

namespace velkor::app {

using velkor::ai::AiBridge;
using velkor::ai::AiError;
using velkor::ai::AiErrorKind;
using velkor::ai::AiHttpRequest;
using velkor::ai::AiRequestHandle;
using velkor::ai::AiStreamListener;

namespace {

std::string decodeLossy(const QByteArray& bytes) {
  // Invalid sequences become U+FFFD; valid text passes unchanged.
  return QString::fromUtf8(bytes).toStdString();
}

}  // namespace

qsizetype AiURLSessionTransport::completeUtf8Length(const QByteArray& bytes) {
  const qsizetype end = bytes.size();
  qsizetype lead = end;
  while (lead > 0 && end - lead < 4 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return end;
  --lead;
  const uchar c = uchar(bytes[lead]);
  const qsizetype needed = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  // Only a lead byte still waiting for its continuation bytes is held back; anything
  // invalid passes and is replaced when decoded.
  return end - lead < needed ? lead : end;
}

namespace {

AiError timeoutError(const QString& detail) { return AiError{AiErrorKind::TIMEOUT, detail.toStdString(), true, 0}; }

// One request: the reply, the listener and what has arrived so far.
class AiStreamTask : public QObject {
 public:
  AiStreamTask(QNetworkReply* reply, std::shared_ptr<AiStreamListener> listener, int idleTimeoutSeconds,
               int resourceTimeoutMs, QObject* parent)
      : QObject(parent), reply_(reply), listener_(std::move(listener)), idleTimeoutSeconds_(idleTimeoutSeconds) {
    reply_->setParent(this);
    connect(reply_, &QNetworkReply::readyRead, this, &AiStreamTask::onData);
    connect(reply_, &QNetworkReply::finished, this, &AiStreamTask::onFinished);
    resourceTimer_.setSingleShot(true);
    connect(&resourceTimer_, &QTimer::timeout, this, [this] {
      resourceTimedOut_ = true;
      reply_->abort();
    });
    resourceTimer_.start(resourceTimeoutMs);
  }

  // The cancelled error follows any pieces already handed on, once, after this returns.
  void cancel() {
    if (finished_) return;
    finished_ = true;
    resourceTimer_.stop();
    reply_->disconnect(this);
    reply_->abort();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [listener = listener_] { listener->onFailed(AiBridge::cancelledError()); },
        Qt::QueuedConnection);
    deleteLater();
  }

 private:
  void readStatus() {
    if (status_ != 0) return;
    status_ = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  }
  bool failureStatus() const { return status_ != 0 && (status_ < 200 || status_ > 299); }

  void onData() {
    if (finished_ || !reply_->isOpen()) return;
    readStatus();
    const QByteArray piece = reply_->readAll();
    if (piece.isEmpty()) return;
    received_ += piece.size();
    if (failureStatus()) {
      // Kept up to the cap, cut where no character is split.
      if (errorBodyFull_) return;
      errorBody_ += piece;
      if (errorBody_.size() >= AiURLSessionTransport::ERROR_BODY_CAP) {
        errorBody_.truncate(AiURLSessionTransport::ERROR_BODY_CAP);
        errorBody_.truncate(AiURLSessionTransport::completeUtf8Length(errorBody_));
        errorBodyFull_ = true;
      }
      return;
    }
    // Handed on as it arrives: a text that waited for a line end would reach the screen
    // in bursts whenever the network cuts mid-line.
    buffer_ += piece;
    const qsizetype complete = AiURLSessionTransport::completeUtf8Length(buffer_);
    if (complete == 0) return;
    const std::string text = decodeLossy(buffer_.first(complete));
    buffer_.remove(0, complete);
    if (!text.empty()) listener_->onChunk(text);
  }

  void onFinished() {
    if (finished_) return;
    onData();
    finished_ = true;
    resourceTimer_.stop();
    deleteLater();
    readStatus();
    const QNetworkReply::NetworkError error = reply_->error();
    const bool connectionError = error != QNetworkReply::NoError && int(error) < 200;
    if (resourceTimedOut_) {
      listener_->onFailed(timeoutError(QStringLiteral("回答超过 %1 秒仍未结束").arg(resourceTimeoutMsSeconds())));
    } else if (error == QNetworkReply::OperationCanceledError) {
      // Nobody cancelled (that path never gets here): the transfer time-out fired.
      listener_->onFailed(timeoutError(QStringLiteral("服务器 %1 秒没有发来数据").arg(idleTimeoutSeconds_)));
    } else if (connectionError) {
      listener_->onFailed(AiBridge::networkError(URLSessionTransport::networkErrorText(error, false).toStdString()));
    } else if (status_ >= 300 && status_ < 400) {
      listener_->onFailed(redirectError());
    } else if (failureStatus()) {
      listener_->onFailed(AiBridge::httpError(status_, decodeLossy(errorBody_)));
    } else if (const qint64 declared = declaredLength(); declared >= 0 && received_ < declared) {
      // Qt ends a body cut short of its Content-Length as if it were whole.
      deliverRest();
      listener_->onFailed(AiBridge::networkError(
          QStringLiteral("连接提前结束：回答只收到 %1 / %2 字节").arg(received_).arg(declared).toStdString()));
    } else {
      deliverRest();
      listener_->onCompleted();
    }
  }

  // The bytes held back for a character that never completed.
  void deliverRest() {
    if (buffer_.isEmpty()) return;
    const std::string text = decodeLossy(buffer_);
    buffer_.clear();
    if (!text.empty()) listener_->onChunk(text);
  }

  qint64 declaredLength() const {
    bool ok = false;
    const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return ok ? length : -1;
  }

  int resourceTimeoutMsSeconds() const { return resourceTimer_.interval() / 1000; }

  AiError redirectError() const {
    const QUrl target = reply_->url().resolved(reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    const QString host = target.host().isEmpty() ? QStringLiteral("另一个地址") : target.host();
    const QString text = QStringLiteral(
                             "服务器把请求转到了 %1；为保护 API Key 没有跟随，"
                             "请把 Base URL 改成新的地址")
                             .arg(host);
    return AiError{AiErrorKind::INVALID_REQUEST, text.toStdString(), false, status_};
  }

  QNetworkReply* reply_;
  std::shared_ptr<AiStreamListener> listener_;
  int idleTimeoutSeconds_;
  QTimer resourceTimer_;
  QByteArray buffer_;
  QByteArray errorBody_;
  bool errorBodyFull_ = false;
  qint64 received_ = 0;  // body bytes, as they came off the wire
  int status_ = 0;
  bool finished_ = false;
  bool resourceTimedOut_ = false;
};

class AiStreamHandle : public AiRequestHandle {
 public:
  explicit AiStreamHandle(AiStreamTask* task) : task_(task) {}
  void cancel() override {
    if (task_) task_->cancel();
    task_.clear();
  }

 private:
  QPointer<AiStreamTask> task_;
};

}  // namespace

AiURLSessionTransport::AiURLSessionTransport(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {
  // The key travels in the headers: never to a second address.
  network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

AiURLSessionTransport::~AiURLSessionTransport() = default;

std::shared_ptr<AiRequestHandle> AiURLSessionTransport::start(const AiHttpRequest& request,
                                                              std::shared_ptr<AiStreamListener> listener) {
  const QString urlText = QString::fromStdString(request.url);
  const QUrl url(urlText, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "https" && scheme != "http")) {
    listener->onFailed(AiBridge::networkError(("URL 无效：" + URLSessionTransport::redactUrl(urlText)).toStdString()));
    return std::make_shared<AiStreamHandle>(nullptr);
  }
  // Plain HTTP only inside this machine or a private network, as the engine promises.
  if (const auto refusal = velkor::ai::cleartextRefusal(request.url, true)) {
    listener->onFailed(AiBridge::networkError(*refusal));
    return std::make_shared<AiStreamHandle>(nullptr);
  }

  QNetworkRequest http(url);
  http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  http.setTransferTimeout(std::max(1, request.timeoutSeconds) * 1000);
  http.setRawHeader("Accept-Encoding", "identity");
  for (const auto& [name, value] : request.headers) {
    http.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  QNetworkReply* reply = network_->post(http, QByteArray::fromStdString(request.body));
  auto* task =
      new AiStreamTask(reply, std::move(listener), std::max(1, request.timeoutSeconds), resourceTimeoutMs_, this);
  return std::make_shared<AiStreamHandle>(task);
}

}  // namespace velkor::app
