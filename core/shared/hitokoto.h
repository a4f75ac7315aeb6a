#pragma once
// Client of the daily-quote service: one GET, answered through the callback exactly once
// with the quote and its source, or a Chinese error text. Never throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/shared/net/http_transport.h"

namespace velkor::shared {

struct DailyQuoteSnapshot {
  std::string text;  // trimmed; empty on failure
  std::string from;  // trimmed; may be empty
  std::optional<std::string> error;

  // "text —— from", or the text alone without a source.
  std::string displayText() const;

  bool operator==(const DailyQuoteSnapshot&) const = default;
};
std::string toString(const DailyQuoteSnapshot& snapshot);

struct Hitokoto {
  // The service endpoint (a setting; pass another URL to override).
  static constexpr std::string_view URL = "https://v1.hitokoto.cn/";
  static constexpr std::int32_t TIMEOUT_MS = 10000;

  static void fetch(const std::shared_ptr<net::HttpTransport>& transport,
                    std::function<void(const DailyQuoteSnapshot&)> callback, std::string_view url = URL);
  // The snapshot of one answer of the service.
  static DailyQuoteSnapshot read(const net::HttpResponse& response);
};

}  // namespace velkor::shared
