#pragma once
// The one network boundary of the core. The app implements HttpTransport and installs it;
// every client of an outside service goes through it and reads HttpResponse only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velkor::shared::net {

// One answer of the transport. status is 0 when no HTTP response arrived (bad URL, no
// connection, time-out); error is a user-readable failure text, absent when none.
struct HttpResponse {
  std::int32_t status = 0;
  std::optional<std::string> body;
  std::optional<std::string> error;

  // 2xx with a body and no error. A 2xx carrying an error, or without a body, is not.
  bool isSuccess() const { return status >= 200 && status <= 299 && body.has_value() && !error.has_value(); }

  bool operator==(const HttpResponse&) const = default;
};

std::string toString(const HttpResponse& response);

// An HTTP GET. Contract the core relies on: `callback` runs exactly once per call, possibly
// before get returns (e.g. for a URL that cannot be parsed); on failure `error` is set;
// callbacks arrive on the thread that started the core's network operation; no retries,
// no caching.
class HttpTransport {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  virtual ~HttpTransport() = default;
  virtual void get(const std::string& url, std::int32_t timeoutMs, Callback callback) = 0;
};

// Shown when a client is handed no transport.
inline constexpr const char* NO_TRANSPORT_ERROR = "未安装网络实现";

// Runs transport->get with a guard, so that a client's chain advances exactly once however
// the transport misbehaves: a null transport answers NO_TRANSPORT_ERROR at once, an exception
// thrown by get before it answered becomes an error response, and a second answer is ignored.
void guardedGet(const std::shared_ptr<HttpTransport>& transport, const std::string& url, std::int32_t timeoutMs,
                HttpTransport::Callback onResponse);

}  // namespace velkor::shared::net
