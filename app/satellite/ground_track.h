#pragma once
// The ground-track map's geometry and texts: the track split where it crosses ±180°, the
// lines worth drawing, and the radius of the area that sees the satellite. Pure, any thread.

#include <span>

#include <QList>
#include <QString>

#include "app/platform/map/geo_map_item.h"
#include "core/facade/facade_snapshots.h"

namespace velkor::app::satellite {

// The sub-satellite points of the track, split where consecutive longitudes differ by
// strictly more than 180°; a segment may hold one point.
QList<map::GeoPolyline> trackSegments(std::span<const facade::PositionSnapshot> track);
// The segments that make a line: two points or more, in order.
QList<map::GeoPolyline> drawableSegments(const QList<map::GeoPolyline>& segments);

// Ground distance from the sub-satellite point to the satellite's horizon circle, on a
// sphere of the mean Earth radius; heights below 1 km count as 1 km.
double coverageRadiusKm(double altitudeKm);

// "星下点 %.2f°, %.2f°" and "覆盖半径约 %.0f km".
QString mapSubpointText(double latitudeDeg, double longitudeDeg);
QString coverageText(double altitudeKm);

}  // namespace velkor::app::satellite
