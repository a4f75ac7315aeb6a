#pragma once
// The element-set record that travels through the whole system (download, cache, facade),
// and the element-set groups that can be downloaded. Plain values; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/satellite/predict/tle_elements.h"

namespace velkor::data::satellite::tle {

// One satellite's element set. Any four values make a record; whether it is usable for orbit
// computation is decided by elementsOrNull().
struct TleRecord {
  std::string name;
  std::int32_t norad = 0;
  std::string line1;
  std::string line2;

  // [name, line1, line2], the form the orbit operations take.
  std::array<std::string, 3> lines() const { return {name, line1, line2}; }
  // The parsed elements, or nullopt when the lines are malformed.
  std::optional<predict::TleElements> elementsOrNull() const;

  bool operator==(const TleRecord&) const = default;
};

// "TleRecord(name=…, norad=…, line1=…, line2=…)"
std::string toString(const TleRecord& r);

enum class TleGroup { AMATEUR, SATNOGS, ACTIVE, WEATHER };

// Every group in declaration order.
inline constexpr std::array<TleGroup, 4> TLE_GROUP_ENTRIES = {TleGroup::AMATEUR, TleGroup::SATNOGS, TleGroup::ACTIVE,
                                                              TleGroup::WEATHER};

// The group's file or query name at the element-set sources ("amateur", "satnogs", …).
std::string_view wireName(TleGroup group);
// Trimmed, lower-cased match against the wire names; anything else is AMATEUR. Never fails.
TleGroup tleGroupFromWireName(std::string_view value);

}  // namespace velkor::data::satellite::tle
