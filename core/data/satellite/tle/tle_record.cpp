/*
 * Parses records into orbit elements and maps groups to and from their source names. Malformed
 * lines give nullopt and unknown names give AMATEUR, so neither throws.
 */
#include "core/data/satellite/tle/tle_record.h"

#include <stdexcept>

#include "core/shared/text/text.h"

namespace velkor::data::satellite::tle {

std::optional<predict::TleElements> TleRecord::elementsOrNull() const {
  try {
    return predict::TleElements::parse(name, line1, line2);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

std::string toString(const TleRecord& r) {
  return "TleRecord(name=" + r.name + ", norad=" + std::to_string(r.norad) + ", line1=" + r.line1 +
         ", line2=" + r.line2 + ")";
}

std::string_view wireName(TleGroup group) {
  switch (group) {
    case TleGroup::AMATEUR: return "amateur";
    case TleGroup::SATNOGS: return "satnogs";
    case TleGroup::ACTIVE: return "active";
    case TleGroup::WEATHER: return "weather";
  }
  // Reached only for a value outside the four enumerators, such as one cast from an integer.
  return "amateur";
}

TleGroup tleGroupFromWireName(std::string_view value) {
  // For example, " Weather\r" becomes "weather" and matches WEATHER, while an empty string matches
  // nothing.
  const std::string wanted = shared::text::toLower(shared::text::trim(value));
  for (const TleGroup group : TLE_GROUP_ENTRIES) {
    if (wireName(group) == wanted) return group;
  }
  return TleGroup::AMATEUR;
}

}  // namespace velkor::data::satellite::tle
