/*
 * Formats a transport response as text, and wraps HttpTransport::get so the caller's callback runs
 * at most once, turning a missing transport or a thrown exception into an error response.
 */
#include "core/shared/net/http_transport.h"

#include <exception>
#include <utility>

namespace velkor::shared::net {

std::string toString(const HttpResponse& response) {
  return "HttpResponse(status=" + std::to_string(response.status) + ", body=" + response.body.value_or("null") +
         ", error=" + response.error.value_or("null") + ")";
}

void guardedGet(const std::shared_ptr<HttpTransport>& transport, const std::string& url, std::int32_t timeoutMs,
                HttpTransport::Callback onResponse) {
  if (!transport) {
    onResponse(HttpResponse{0, std::nullopt, std::string(NO_TRANSPORT_ERROR)});
    return;
  }
  // answered and handler live on the heap and are shared by every copy of once, so the transport
  // may keep the callback after guardedGet returns.
  auto answered = std::make_shared<bool>(false);
  auto handler = std::make_shared<HttpTransport::Callback>(std::move(onResponse));
  auto once = [answered, handler](const HttpResponse& response) {
    if (*answered) return;
    *answered = true;
    (*handler)(response);
  };
  std::string failure;
  try {
    transport->get(url, timeoutMs, once);
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "未知错误";
  }
  // Only reached when get threw; if it had already answered, that answer stands.
  once(HttpResponse{0, std::nullopt, "网络请求失败：" + failure});
}

}  // namespace velkor::shared::net
