#include "app/platform/url_session_transport.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <zlib.h>

#include "app/platform/service_config.h"
#include "core/shared/text/text.h"

namespace velkor::app {

// A transport as the routes see it: null once the transport is gone.
struct TransportLink {
  QMutex mutex;
  URLSessionTransport* transport = nullptr;
};

// Where answers to the requests of one thread go. `context` lives on that thread; posting
// under the lock means it is never posted to once it is going.
struct AnswerRoute {
  QMutex mutex;
  QObject* context = nullptr;  // null once closed
  std::vector<std::shared_ptr<TransportLink>> links;

  bool isOpen() {
    QMutexLocker lock(&mutex);
    return context != nullptr;
  }
  // False when closed: the call is dropped.
  bool post(std::function<void()> call) {
    QMutexLocker lock(&mutex);
    if (!context) return false;
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    return true;
  }
  // The transport about to start a transfer of this route; false when closed.
  bool attach(const std::shared_ptr<TransportLink>& link) {
    QMutexLocker lock(&mutex);
    if (!context) return false;
    if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(link);
    return true;
  }
};

namespace {

// Answers this large are unpacked and checked on a worker, not on the main thread.
constexpr qsizetype OFF_THREAD_BYTES = 256 * 1024;
// The most of a body taken in one turn of the main thread's event loop: copying a body that
// came fast in one go held the GUI for 100 ms at 15 MB.
constexpr qint64 READ_PIECE = 512 * 1024;

const QString TOO_LARGE = QStringLiteral("响应过大（超过 32 MB），已中止");

}  // namespace

enum class Abort { None, Deadline, TooLarge };

// One request from its start to its answer.
struct PendingRequest {
  std::shared_ptr<AnswerRoute> route;  // null: answered on the main thread
  URLSessionTransport::Finisher finisher;
  Abort abort = Abort::None;
  QByteArray body;  // taken so far
  QTimer* drain = nullptr;
  bool finished = false;  // by Qt
};

namespace {

// The route of requests made on this thread; null: answers go to the main thread.
thread_local std::shared_ptr<AnswerRoute> threadRoute;

void deliver(const std::shared_ptr<AnswerRoute>& route, std::function<void()> call) {
  if (route) {
    route->post(std::move(call));
  } else {
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
  }
}

// A readable text for failures where no HTTP answer arrived. Qt's own error strings can
// carry the whole URL, so they are never shown.
QString connectionErrorText(QNetworkReply::NetworkError error, bool aborted) {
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
    case QNetworkReply::ProtocolFailure: return QStringLiteral("响应数据损坏，无法读取");
    default: break;
  }
  return QStringLiteral("网络错误（代码 %1）").arg(int(error));
}

// The errors Qt derives from an HTTP status outside 2xx: the answer itself is fine.
bool isStatusError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError: return true;
    default: return false;
  }
}

bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

enum class Inflate { Ok, Corrupt, Truncated, TooLarge };

// gzip (one or more members), never more than MAX_BODY_BYTES out: a small bomb stops there.
Inflate gunzip(const QByteArray& in, QByteArray& out) {
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return Inflate::Corrupt;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
  zs.avail_in = uInt(in.size());
  Inflate result = Inflate::Ok;
  char chunk[64 * 1024];
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
    if (out.size() > URLSessionTransport::MAX_BODY_BYTES) {
      result = Inflate::TooLarge;
      break;
    }
    if (rc == Z_STREAM_END) {
      if (zs.avail_in == 0) break;
      inflateReset(&zs);  // another member follows
      continue;
    }
    if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)) {
      result = Inflate::Truncated;  // the input ended inside a member
      break;
    }
    if (rc != Z_OK) {
      result = Inflate::Corrupt;
      break;
    }
  }
  inflateEnd(&zs);
  return result;
}

}  // namespace

QString URLSessionTransport::networkErrorText(QNetworkReply::NetworkError error, bool aborted) {
  return connectionErrorText(error, aborted);
}

URLSessionTransport::URLSessionTransport(QObject* parent)
    : QObject(parent),
      network_(new QNetworkAccessManager(this)),
      userAgent_(QStringLiteral("Velkor/") + QStringLiteral(VELKOR_APP_VERSION) + " (+" +
                 ServiceConfig::current().projectSite() + ")"),
      link_(std::make_shared<TransportLink>()) {
  network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  link_->transport = this;
}

URLSessionTransport::~URLSessionTransport() {
  {
    QMutexLocker lock(&link_->mutex);
    link_->transport = nullptr;
  }
  shuttingDown_ = true;
  // Every started request still gets its one answer.
  const QList<QNetworkReply*> replies = inFlight_.keys();
  for (QNetworkReply* reply : replies) endNow(reply);
}

std::shared_ptr<URLSessionTransport> URLSessionTransport::makeShared() {
  return std::shared_ptr<URLSessionTransport>(new URLSessionTransport, [](URLSessionTransport* t) {
    // When the application goes, the last reference may go with a posted event that Qt
    // deletes under its event-queue lock: posting or deleting then would deadlock, and
    // the process is ending anyway.
    if (!QCoreApplication::closingDown()) t->deleteLater();
  });
}

URLSessionTransport::AnswerOnThisThread::AnswerOnThisThread()
    : context_(std::make_unique<QObject>()), route_(std::make_shared<AnswerRoute>()), outer_(threadRoute) {
  route_->context = context_.get();
  threadRoute = route_;
}

URLSessionTransport::AnswerOnThisThread::~AnswerOnThisThread() {
  threadRoute = outer_;
  std::vector<std::shared_ptr<TransportLink>> links;
  {
    QMutexLocker lock(&route_->mutex);
    route_->context = nullptr;
    links.swap(route_->links);
  }
  for (const std::shared_ptr<TransportLink>& link : links) {
    QMutexLocker lock(&link->mutex);
    if (URLSessionTransport* t = link->transport) {
      QMetaObject::invokeMethod(
          t, [t, route = route_] { t->cancelRoute(route.get()); }, Qt::QueuedConnection);
    }
  }
  // Answers already posted here go with the context, unread.
  context_.reset();
}

void URLSessionTransport::cancelRoute(const AnswerRoute* route) {
  // Collected first: an abort finishes its reply at once, which leaves inFlight_.
  QList<QNetworkReply*> replies;
  for (auto it = inFlight_.cbegin(); it != inFlight_.cend(); ++it) {
    if (it.value()->route.get() == route) replies.append(it.key());
  }
  for (QNetworkReply* reply : replies) endNow(reply);
}

void URLSessionTransport::endNow(QNetworkReply* reply) {
  if (!reply->isFinished()) reply->abort();
  const auto it = inFlight_.constFind(reply);
  if (it == inFlight_.cend()) return;
  PendingRequest& p = **it;
  p.finished = true;
  while (inFlight_.contains(reply)) takePiece(reply);
}

void URLSessionTransport::takePiece(QNetworkReply* reply) {
  const auto it = inFlight_.constFind(reply);
  if (it == inFlight_.cend()) return;
  PendingRequest& p = **it;
  // An aborted reply is closed: what it still holds cannot be read, nor is it wanted.
  const qint64 n = reply->isReadable() ? std::min(reply->bytesAvailable(), READ_PIECE) : 0;
  qint64 taken = 0;
  if (n > 0 && p.body.size() <= MAX_BODY_BYTES) {
    const qsizetype at = p.body.size();
    p.body.resize(at + qsizetype(n));
    taken = std::max<qint64>(reply->read(p.body.data() + at, n), 0);
    p.body.resize(at + qsizetype(taken));
  } else if (n > 0) {
    taken = reply->skip(n);  // over the limit already: the answer is refused whole
  }
  if (taken > 0 && reply->isReadable() && reply->bytesAvailable() > 0) {
    p.drain->start();
  } else if (p.finished) {
    complete(reply);
  }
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
  submit(url, timeoutMs, [cb = std::move(callback)](Unpacked u) -> std::function<void()> {
    HttpAnswer answer{u.status, std::nullopt, std::move(u.error)};
    if (u.utf8) answer.body = QString::fromUtf8(*u.utf8);
    return [cb, answer = std::move(answer)] { cb(answer); };
  });
}

void URLSessionTransport::get(const std::string& url, std::int32_t timeoutMs, HttpTransport::Callback callback) {
  submit(QString::fromStdString(url), timeoutMs, [cb = std::move(callback)](Unpacked u) -> std::function<void()> {
    shared::net::HttpResponse response;
    response.status = u.status;
    if (u.utf8) response.body = std::string(u.utf8->constData(), std::size_t(u.utf8->size()));
    if (u.error) response.error = u.error->toStdString();
    return [cb, response = std::move(response)] { cb(response); };
  });
}

void URLSessionTransport::submit(const QString& url, int timeoutMs, Finisher finisher) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty()) {
    finisher({0, std::nullopt, QStringLiteral("URL 非法：") + redactUrl(url)})();
    return;
  }
  std::shared_ptr<AnswerRoute> route = threadRoute;
  if (QThread::currentThread() == thread()) {
    start(url, timeoutMs, route, std::move(finisher));
  } else {
    QMetaObject::invokeMethod(
        this,
        [this, url, timeoutMs, route = std::move(route), f = std::move(finisher)]() mutable {
          start(url, timeoutMs, route, std::move(f));
        },
        Qt::QueuedConnection);
  }
}

void URLSessionTransport::start(const QString& url, int timeoutMs, const std::shared_ptr<AnswerRoute>& route,
                                Finisher finisher) {
  // A route gone before its request started: nobody waits for the answer.
  if (route && !route->attach(link_)) return;
  timeoutMs = std::max(timeoutMs, 1);
  QNetworkRequest req{QUrl(url, QUrl::StrictMode)};
  req.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
  // Asked for explicitly, so Qt hands over the compressed bytes and the unpacking here
  // can tell a broken or cut-off stream from a complete one.
  req.setRawHeader("Accept-Encoding", "gzip");
  req.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = network_->get(req);
  auto pending = std::make_shared<PendingRequest>();
  pending->route = route;
  pending->finisher = std::move(finisher);
  pending->drain = new QTimer(reply);
  pending->drain->setSingleShot(true);
  pending->drain->setInterval(0);
  inFlight_.insert(reply, pending);
  auto stop = [reply, p = pending](Abort why) {
    if (reply->isFinished() || p->abort != Abort::None) return;
    p->abort = why;
    reply->abort();
  };

  // The total deadline: the transfer time-out alone restarts with every byte.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  deadline->callOnTimeout(reply, [stop] { stop(Abort::Deadline); });
  deadline->start(int(std::min<qint64>(qint64(timeoutMs) * DEADLINE_FACTOR, INT_MAX)));
  // `total` is the declared length: an answer announced too large stops at its head.
  connect(reply, &QNetworkReply::downloadProgress, reply, [stop, p = pending](qint64 received, qint64 total) {
    if (received > MAX_BODY_BYTES || total > MAX_BODY_BYTES) {
      stop(Abort::TooLarge);
    } else if (p->body.capacity() == 0 && total > 0) {
      p->body.reserve(qsizetype(total));  // the declared length: room made once
    }
  });
  QTimer* drain = pending->drain;
  connect(drain, &QTimer::timeout, this, [this, reply] { takePiece(reply); });
  connect(reply, &QNetworkReply::readyRead, drain, [drain] {
    if (!drain->isActive()) drain->start();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, p = pending] {
    p->finished = true;
    if (!p->drain->isActive()) takePiece(reply);
  });
}

void URLSessionTransport::complete(QNetworkReply* reply) {
  const std::shared_ptr<PendingRequest> pending = inFlight_.take(reply);
  if (!pending) return;
  reply->deleteLater();
  const std::shared_ptr<AnswerRoute>& route = pending->route;
  if (route && !route->isOpen()) return;
  Transfer transfer;
  const QNetworkReply::NetworkError error = reply->error();
  const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const int status = statusAttr.toInt();
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && length.toLongLong() > MAX_BODY_BYTES) pending->abort = Abort::TooLarge;
  if (pending->abort == Abort::TooLarge) {
    transfer.error = TOO_LARGE;
  } else if (pending->abort == Abort::Deadline) {
    transfer.error = QStringLiteral("请求超时（服务器响应过慢）");
  } else if (!statusAttr.isValid()) {
    transfer.error = error != QNetworkReply::NoError ? connectionErrorText(error, shuttingDown_)
                                                     : QStringLiteral("没有收到 HTTP 响应");
  } else if (error != QNetworkReply::NoError && (isSuccessStatus(status) || !isStatusError(error))) {
    // Whatever the status: an answer Qt could not take whole is no answer.
    transfer.error = connectionErrorText(error, shuttingDown_);
  } else {
    transfer.status = status;
    transfer.bytes = std::move(pending->body);
    transfer.contentEncoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (transfer.bytes.size() > MAX_BODY_BYTES) {
      transfer = Transfer{0, {}, {}, TOO_LARGE};  // arrived faster than its progress was told
    } else if (length.isValid() && transfer.bytes.size() < length.toLongLong()) {
      transfer = Transfer{0, {}, {}, QStringLiteral("响应不完整：连接在传完之前断开")};
    }
  }
  const bool large = transfer.bytes.size() > OFF_THREAD_BYTES;
  auto finish = [f = std::move(pending->finisher), route, transfer = std::move(transfer)]() mutable {
    // Answers reach the caller through its thread's event loop, always after `request`
    // returned.
    deliver(route, f(unpack(std::move(transfer))));
  };
  if (large) {
    QThreadPool::globalInstance()->start(std::move(finish));
  } else {
    finish();
  }
}

URLSessionTransport::Unpacked URLSessionTransport::unpack(Transfer transfer) {
  if (transfer.error) return {transfer.status, std::nullopt, std::move(transfer.error)};
  const int status = transfer.status;
  const bool success = isSuccessStatus(status);
  // Outside 2xx the status says what went wrong; an unreadable body just stays away.
  const auto failed = [&](const QString& why) -> Unpacked {
    if (!success) return {status, std::nullopt, QStringLiteral("HTTP ") + QString::number(status)};
    return {0, std::nullopt, why};
  };
  QByteArray body;
  const QByteArray& encoding = transfer.contentEncoding;
  if (transfer.bytes.isEmpty() || encoding.isEmpty() || encoding == "identity") {
    body = std::move(transfer.bytes);
  } else if (encoding == "gzip" || encoding == "x-gzip") {
    switch (gunzip(transfer.bytes, body)) {
      case Inflate::Ok: break;
      case Inflate::TooLarge: return failed(TOO_LARGE);
      case Inflate::Truncated: return failed(QStringLiteral("响应不完整：压缩数据被截断"));
      case Inflate::Corrupt: return failed(QStringLiteral("响应数据损坏，无法解压"));
    }
  } else {
    return failed(QStringLiteral("响应使用了无法识别的压缩方式"));
  }
  if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
  if (!shared::text::isValidUtf8(std::string_view(body.constData(), std::size_t(body.size())))) {
    if (!success) return failed({});
    return {status, std::nullopt, QStringLiteral("无法读取服务器的响应：内容不是 UTF-8 文本")};
  }
  std::optional<QString> error;
  if (!success) error = QStringLiteral("HTTP ") + QString::number(status);
  return {status, std::move(body), std::move(error)};
}

}  // namespace velkor::app
