#pragma once
// The one JSON text in which the category configuration is stored and exchanged:
// {"categories":[{"id":…,"name":…,"sortOrder":…}],"membership":{"<norad>":[ids]},"reminderFlags":[…]}
// written without whitespace. Strings escape only backslash and double quote: texts stored
// by earlier versions look exactly like this, and decode reads them back unchanged.

#include <string>
#include <string_view>

#include "core/shared/satellite_category.h"

namespace velkor::shared {

struct CategoryConfigCodec {
  static std::string encode(const SatelliteCategoryConfig& config);
  // Never fails: a blank or unreadable text gives the empty configuration, and whatever
  // does not fit the format is left out.
  static SatelliteCategoryConfig decode(std::string_view text);
  // A JSON string as the writer spells it, quotes included.
  static std::string quote(std::string_view text);
};

}  // namespace velkor::shared
