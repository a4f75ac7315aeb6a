/*
 * Any bytes through the text helpers: a UTF-16 round trip, upper-casing, truncation to half the
 * byte count, number parsing and trimming.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/shared/text/text.h"
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  namespace t = velkor::shared::text;
  (void)t::toUtf8(t::toUtf16(s));
  (void)t::toUpper(s);
  (void)t::truncateUtf16(s, size / 2);
  (void)t::parseDouble(s);
  (void)t::trim(s);
  return 0;
}
