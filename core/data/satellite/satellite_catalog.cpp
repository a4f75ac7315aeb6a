/*
 * Answers lookups against the header's constant tables by linear scan, and merges user-chosen
 * radio modes with the built-in ones for one satellite.
 */
#include "core/data/satellite/satellite_catalog.h"

#include <unordered_set>

#include "core/shared/text/text.h"

namespace velkor::data::satellite {

namespace text = shared::text;

std::vector<std::int32_t> SatelliteCatalog::catalogNumbers() {
  std::vector<std::int32_t> numbers;
  for (const auto& entry : MODES_BY_CATALOG_NUMBER) numbers.push_back(entry.catalogNumber);
  return numbers;
}

// The span points into the static tables, so it stays valid for the whole program; an unknown
// number gives an empty span.
std::span<const std::string_view> SatelliteCatalog::modesOf(std::int32_t catalogNumber) {
  for (const auto& entry : MODES_BY_CATALOG_NUMBER) {
    if (entry.catalogNumber == catalogNumber) return entry.modes;
  }
  return {};
}

std::optional<std::string_view> SatelliteCatalog::amsatStatusNameOf(std::int32_t catalogNumber) {
  for (const auto& entry : AMSAT_STATUS_NAME_BY_CATALOG_NUMBER) {
    if (entry.catalogNumber == catalogNumber) return entry.amsatName;
  }
  return std::nullopt;
}

std::vector<std::string> SatelliteCatalog::effectiveModes(std::int32_t catalogNumber,
                                                          const std::vector<std::string>& activeRadioModes) {
  std::vector<std::string> result;
  // seen holds views into the caller's strings and the static tables, both alive for the whole
  // call; for 25544 with {"FM", " ", "SSB"} the result is FM, SSB, SSTV.
  std::unordered_set<std::string_view> seen;
  auto add = [&](std::string_view label) {
    if (seen.insert(label).second) result.emplace_back(label);
  };
  for (const std::string& label : activeRadioModes) {
    if (!text::isBlank(label)) add(label);
  }
  for (std::string_view label : modesOf(catalogNumber)) add(label);
  return result;
}

}  // namespace velkor::data::satellite
