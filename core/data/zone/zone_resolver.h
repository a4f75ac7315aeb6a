#pragma once
// CQ and ITU zone of a position from a built-in table of latitude/longitude boxes drawn from
// the published WAZ and ITU zone definitions, with the Maidenhead locator. Stateless; safe on
// any thread.

#include <cstdint>
#include <span>
#include <string>

#include "core/data/zone/zone_info.h"

namespace velkor::data::zone::ZoneResolver {

struct ZoneRegion {
  double minLat;
  double maxLat;
  double minLon;
  double maxLon;
  std::int32_t cqZone;
  std::int32_t ituZone;

  bool operator==(const ZoneRegion&) const = default;
};

std::string toString(const ZoneRegion& region);

// The built-in table, in its fixed order.
std::span<const ZoneRegion> regions();

// Zones and locator of a position in degrees. Throws std::invalid_argument with the
// locator's range message for latitudes outside ±90, longitudes outside ±180 or NaN.
// Among the boxes that contain the point the smallest wins (on equal size the earlier);
// a point in no box gets an estimate from its longitude.
ZoneInfo resolve(double latitude, double longitude);

}  // namespace velkor::data::zone::ZoneResolver
