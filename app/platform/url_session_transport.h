#pragma once
// The app's HTTP transport: one GET per request over QNetworkAccessManager, every answer
// delivered once, as status / body / error, on the main thread, or on the thread that made
// the request when that thread holds an AnswerOnThisThread:
//   - no HTTP answer (time-out, refused, TLS failure...): status 0, no body, a readable text;
//   - an HTTP answer: its status, the body as UTF-8 text ("" when empty), and "HTTP <code>"
//     outside 2xx;
//   - a 2xx answer that cannot be read (body not UTF-8): its status, no body, a readable text;
//   - any transfer fault (cut short, broken or oversized compression, larger than
//     MAX_BODY_BYTES, slower than the total deadline): status 0, no body, a readable text;
//   - a URL that cannot be parsed: status 0, answered before `request` returns.
// `timeoutMs` is the longest silence; a request also ends DEADLINE_FACTOR × `timeoutMs` after
// it started, however steadily the server trickles. Compressed answers are unpacked here
// (gzip only), and large ones are unpacked and checked off the main thread.
// Error texts never repeat a URL's query: service keys travel there. No retries, no cache;
// redirects are followed unless they lead from https to http.

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include "core/shared/net/http_transport.h"

class QNetworkAccessManager;

namespace velkor::app {

struct AnswerRoute;
struct PendingRequest;
struct TransportLink;

struct HttpAnswer {
  int status = 0;
  std::optional<QString> body;
  std::optional<QString> error;
};

class URLSessionTransport : public QObject, public shared::net::HttpTransport {
  Q_OBJECT

 public:
  using AnswerCallback = std::function<void(HttpAnswer)>;

  // The largest answer taken, as sent and once unpacked; the element-set catalogue, the
  // largest real answer, is a few MB.
  static constexpr qint64 MAX_BODY_BYTES = 32 * 1024 * 1024;
  static constexpr int DEADLINE_FACTOR = 2;

  explicit URLSessionTransport(QObject* parent = nullptr);
  ~URLSessionTransport() override;

  // For the core, whose pending callbacks hold the transport: whoever drops the last
  // reference, on whatever thread, the transport is deleted on its own thread later
  // (not at all once the application is closing down).
  static std::shared_ptr<URLSessionTransport> makeShared();

  // While one lives on a thread with an event loop, requests started on that thread are
  // answered there, so a core client parses its answers there and not on the main thread.
  // When it goes, the transfers it started are cancelled and their answers dropped unread.
  // Made and destroyed on the same thread.
  class AnswerOnThisThread {
   public:
    AnswerOnThisThread();
    ~AnswerOnThisThread();
    AnswerOnThisThread(const AnswerOnThisThread&) = delete;
    AnswerOnThisThread& operator=(const AnswerOnThisThread&) = delete;

   private:
    std::unique_ptr<QObject> context_;
    std::shared_ptr<AnswerRoute> route_;
    std::shared_ptr<AnswerRoute> outer_;
  };

  // "Velkor/<version> (+<project site>)".
  const QString& userAgent() const { return userAgent_; }
  // May be called from any thread; `callback` runs exactly once, unless the request was
  // made under an AnswerOnThisThread that is gone by the time the answer is ready.
  void request(const QString& url, int timeoutMs, AnswerCallback callback);
  // The core's view of the same: UTF-8 texts in and out.
  void get(const std::string& url, std::int32_t timeoutMs, HttpTransport::Callback callback) override;

  // The URL without its query, fragment and user info, for texts a user may see.
  static QString redactUrl(const QString& url);
  // A readable text for a failure without an HTTP answer. Qt's own error strings can carry
  // the whole URL, so they are never shown. `aborted`: the caller cancelled, so a cancel is
  // not the transfer time-out (which Qt reports the same way).
  static QString networkErrorText(QNetworkReply::NetworkError error, bool aborted);

  // What a finished transfer carries before its body is unpacked and read as text.
  struct Transfer {
    int status = 0;
    QByteArray bytes;
    QByteArray contentEncoding;
    std::optional<QString> error;  // set: the request failed, `bytes` is not used
  };
  // The answer's UTF-8 body ready for its reader, or the failure; run on any thread.
  struct Unpacked {
    int status = 0;
    std::optional<QByteArray> utf8;
    std::optional<QString> error;
  };
  static Unpacked unpack(Transfer transfer);

 private:
  // Turns the unpacked answer into the caller's call; runs on a worker for large answers.
  using Finisher = std::function<std::function<void()>(Unpacked)>;
  friend struct PendingRequest;
  void submit(const QString& url, int timeoutMs, Finisher finisher);
  void start(const QString& url, int timeoutMs, const std::shared_ptr<AnswerRoute>& route, Finisher finisher);
  void cancelRoute(const AnswerRoute* route);
  // The body is taken a piece per turn of the event loop; the answer is made once Qt has
  // finished the reply and every byte is taken.
  void takePiece(QNetworkReply* reply);
  void complete(QNetworkReply* reply);
  // Ends a request at once (cancelled, or taking the rest of its body), answering it.
  void endNow(QNetworkReply* reply);

  QNetworkAccessManager* network_;
  QString userAgent_;
  QHash<QNetworkReply*, std::shared_ptr<PendingRequest>> inFlight_;
  // How routes reach this transport to cancel their transfers; cleared when it goes.
  std::shared_ptr<TransportLink> link_;
  bool shuttingDown_ = false;
};

}  // namespace velkor::app
