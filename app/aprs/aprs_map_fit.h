#pragma once
// Framing the heard stations on the map: centre at the middle of the extremes, each span
// 1.4 times the extent but at least 0.5 degrees; longitudes are plain numbers (no wrap at
// ±180). Spans are kept within the world (180° of latitude, 360° of longitude), which
// stations far apart could otherwise exceed.

#include <optional>

#include <QList>

#include "app/aprs/aprs_records.h"
#include "app/platform/map/map_projection.h"

namespace velkor::app::aprs {

// The region before any fit.
inline constexpr map::GeoRegion INITIAL_MAP_REGION{{35.0, 105.0}, 40.0, 60.0};

// Nothing when there are no stations.
std::optional<map::GeoRegion> fitStations(const QList<AprsStation>& stations);

}  // namespace velkor::app::aprs
