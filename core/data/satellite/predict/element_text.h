#pragma once
// Whitespace trimming and UTF-16 lengths for element-set text, which is ASCII in practice:
// ASCII is handled in place and anything else goes to the shared text helpers, so the answers
// are theirs, only faster on the common case (parsing 12 000 sets in a few milliseconds).

#include <string_view>

#include "core/shared/text/text.h"

namespace velkor::data::satellite::predict {

inline bool isAsciiWhitespace(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20); }

inline std::string_view trimElementTextEnd(std::string_view s) {
  while (!s.empty() && isAsciiWhitespace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  // A multi-byte character at the end may be whitespace too (U+00A0, U+3000, …).
  if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0x80) return shared::text::trimEnd(s);
  return s;
}

inline std::string_view trimElementText(std::string_view s) {
  while (!s.empty() && isAsciiWhitespace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  if (!s.empty() && static_cast<unsigned char>(s.front()) >= 0x80) s = shared::text::trimStart(s);
  return trimElementTextEnd(s);
}

inline bool isAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Length in UTF-16 units.
inline std::size_t elementTextLength(std::string_view s) {
  return isAscii(s) ? s.size() : shared::text::utf16Length(s);
}

}  // namespace velkor::data::satellite::predict
