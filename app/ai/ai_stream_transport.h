#pragma once
// The assistant's streaming HTTP client: one POST per engine request over
// QNetworkAccessManager, read as it arrives (readyRead). A success body is handed on piece
// by piece as it arrives, except the bytes of a UTF-8 character that is not complete yet,
// which wait for the next piece (or, at the end, are replaced). A failure status keeps at
// most ERROR_BODY_CAP bytes of its body, cut between characters, for the provider's
// message. Every failure is classified through AiBridge: cancelled, timed out (no data for
// the request's time-out, or the whole request past RESOURCE_TIMEOUT_MS), network (also a
// body that ends short of its Content-Length, which Qt reports as whole), HTTP status.
//
// Before anything is sent: a URL that does not parse, or plain HTTP to a host that is not
// this machine or a private network, fails at once (synchronously, in `start`). Redirects
// are never followed, so the key in the headers never reaches another host; a redirect is
// reported as an error naming the new host. Error texts never carry a URL's query.
//
// Runs on the thread that owns it (the GUI thread); the listener is called there, always
// after `start` has returned except for the two refusals above.

#include <QObject>

#include "core/ai/ai_transport.h"

class QNetworkAccessManager;

namespace velkor::app {

class AiURLSessionTransport : public QObject, public velkor::ai::AiStreamTransport {
  Q_OBJECT

 public:
  static constexpr qsizetype ERROR_BODY_CAP = 8192;   // bytes of a failure body kept
  static constexpr int RESOURCE_TIMEOUT_MS = 300000;  // whole request, first byte to last

  explicit AiURLSessionTransport(QObject* parent = nullptr);
  ~AiURLSessionTransport() override;

  std::shared_ptr<velkor::ai::AiRequestHandle> start(const velkor::ai::AiHttpRequest& request,
                                                     std::shared_ptr<velkor::ai::AiStreamListener> listener) override;

  // The length of the longest start of `bytes` that cuts no UTF-8 character short
  // (invalid bytes count as whole characters).
  static qsizetype completeUtf8Length(const QByteArray& bytes);

  // Tests shorten the whole-request limit.
  void setResourceTimeoutMs(int ms) { resourceTimeoutMs_ = ms; }

 private:
  QNetworkAccessManager* network_;
  int resourceTimeoutMs_ = RESOURCE_TIMEOUT_MS;
};

}  // namespace velkor::app
