/*
 * One pass finds the latitude and longitude extremes; the region is centred on their midpoint,
 * with each span the extent times the margin, clamped between the minimum and the size of the
 * world.
 */
#include "app/aprs/aprs_map_fit.h"

#include <algorithm>

namespace velkor::app::aprs {

std::optional<map::GeoRegion> fitStations(const QList<AprsStation>& stations) {
  if (stations.isEmpty()) return std::nullopt;
  double minLat = stations.front().latitude, maxLat = minLat;
  double minLon = stations.front().longitude, maxLon = minLon;
  for (const AprsStation& s : stations) {
    minLat = std::min(minLat, s.latitude);
    maxLat = std::max(maxLat, s.latitude);
    minLon = std::min(minLon, s.longitude);
    maxLon = std::max(maxLon, s.longitude);
  }
  constexpr double MARGIN = 1.4, MIN_SPAN = 0.5;
  map::GeoRegion r;
  r.center = {(minLat + maxLat) * 0.5, (minLon + maxLon) * 0.5};
  // Latitudes 30 and 40 give a span of 14; a single station gives 0, which is raised to 0.5.
  r.latitudeSpan = std::clamp((maxLat - minLat) * MARGIN, MIN_SPAN, 180.0);
  r.longitudeSpan = std::clamp((maxLon - minLon) * MARGIN, MIN_SPAN, 360.0);
  return r;
}

}  // namespace velkor::app::aprs
