// Providers' error bodies (any bytes, any status) into an error and its shown text: never a
// throw, and the shown text stays valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ai/ai_event.h"
#include "core/shared/text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr int STATUSES[] = {400, 401, 403, 404, 408, 413, 429, 500, 502, 503, 504, 599, 302, 0};
  const int status = STATUSES[data[0] % std::size(STATUSES)];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto error = velkor::ai::AiError::fromHttp(status, body);
  if (!velkor::shared::text::isValidUtf8(error.displayText())) __builtin_trap();
  return 0;
}
