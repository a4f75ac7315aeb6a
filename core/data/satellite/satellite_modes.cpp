#include "core/data/satellite/satellite_modes.h"

#include "core/shared/text/text.h"

namespace velkor::data::satellite {

namespace text = shared::text;

namespace {

// Case-blind equality character by character, as a UTF-16 string comparison ignoring case
// does it: same length in code units, and each pair equal as is, after upper-casing or after
// lower-casing the upper-cased forms.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (text::utf16Length(a) != text::utf16Length(b)) return false;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = text::decodeUtf8(a, i);
    const char32_t y = text::decodeUtf8(b, j);
    if (x == y) continue;
    const char32_t ux = text::toUpperSimple(x);
    const char32_t uy = text::toUpperSimple(y);
    if (ux != uy && text::toLowerSimple(ux) != text::toLowerSimple(uy)) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace

std::string SatelliteModes::normalize(std::string_view mode) {
  for (std::string_view label : ALL) {
    if (equalsIgnoringCase(label, mode)) return std::string(label);
  }
  return std::string(mode);
}

}  // namespace velkor::data::satellite
