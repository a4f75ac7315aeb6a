#pragma once
// The app's HTTP transport: one GET per request over QNetworkAccessManager, every answer
// delivered once, on the main thread, as status / body / error:
//   - no HTTP answer (time-out, refused, TLS failure...): status 0, no body, a readable text;
//   - an HTTP answer: its status, the body as UTF-8 text (none when the bytes are not valid
//     UTF-8, "" when empty), and "HTTP <code>" outside 2xx;
//   - a URL that cannot be parsed: status 0, answered before `request` returns.
// Error texts never repeat a URL's query: service keys travel there. No retries, no cache;
// redirects are followed unless they lead from https to http.

#include "core/shared/net/http_transport.h"

#include <QNetworkReply>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace velkor::app {

struct HttpAnswer {
    int status = 0;
    std::optional<QString> body;
    std::optional<QString> error;
};

class URLSessionTransport : public QObject, public shared::net::HttpTransport {
    Q_OBJECT

public:
    using AnswerCallback = std::function<void(HttpAnswer)>;

    explicit URLSessionTransport(QObject* parent = nullptr);
    ~URLSessionTransport() override;

    // "Velkor/<version> (+<project site>)".
    const QString& userAgent() const { return userAgent_; }
    // May be called from any thread; `callback` runs exactly once.
    void request(const QString& url, int timeoutMs, AnswerCallback callback);
    // The core's view of the same: UTF-8 texts in and out.
    void get(const std::string& url, std::int32_t timeoutMs, HttpTransport::Callback callback) override;

    // The URL without its query, fragment and user info, for texts a user may see.
    static QString redactUrl(const QString& url);
    // A readable text for a failure without an HTTP answer. Qt's own error strings can carry
    // the whole URL, so they are never shown. `aborted`: the caller cancelled, so a cancel is
    // not the transfer time-out (which Qt reports the same way).
    static QString networkErrorText(QNetworkReply::NetworkError error, bool aborted);

private:
    void start(const QString& url, int timeoutMs, AnswerCallback callback);
    static HttpAnswer answerFor(QNetworkReply* reply, bool aborted);

    QNetworkAccessManager* network_;
    QString userAgent_;
    QSet<QNetworkReply*> inFlight_;
    bool shuttingDown_ = false;
};

}  // namespace velkor::app
