// Any byte sequence: parse never crashes; what parses writes back to text that parses to
// the same compact text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/ai/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::ai::Json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto node = Json::parse(text);
  if (!node) return 0;
  const std::string once = node->stringify();
  const auto again = Json::parse(once);
  if (!again || again->stringify() != once) std::abort();
  (void)node->intOrNull();
  (void)node->boolOrNull();
  return 0;
}
