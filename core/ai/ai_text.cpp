#include "core/ai/ai_text.h"

#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

std::string_view trimFast(std::string_view s) {
  s = text::trimStart(s);
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t lead = end - 1;
    // Back over at most three continuation bytes to the start of the last code point.
    while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80) --lead;
    std::size_t next = lead;
    const char32_t cp = text::decodeUtf8(s, next);
    // A malformed tail is not white space.
    if (next != end || !text::isWhitespace(cp)) break;
    end = lead;
  }
  return s.substr(0, end);
}

}  // namespace velkor::ai
