/*
 * Places and projects points on a square canvas's polar sky plot. radarLayout picks the centre and
 * radius from the canvas size, radarProject maps one azimuth and elevation to a view point, and
 * radarTrack turns a pass's samples above the horizon into a polyline.
 */
#include "app/satellite/radar_geometry.h"

#include <algorithm>
#include <cmath>

namespace velkor::app::satellite {

namespace {
constexpr double PI = 3.14159265358979323846;
}

RadarLayout radarLayout(double width, double height) {
  const double m = std::min(width, height);
  // The negated comparison also rejects a NaN side. A 100×60 canvas gives centre (50, 30) and
  // radius 30 − 14 = 16.
  if (!(m > RADAR_MIN_SIDE)) return {};
  return {true, QPointF(width / 2, height / 2), m / 2 - RADAR_RIM_MARGIN};
}

QPointF radarProject(SkyDirection d, QPointF center, double radius) {
  const double e = d.elevationDeg;
  // Radius scales linearly with elevation: 45° at radius 100 gives r = 50, and negative elevations
  // clamp to the rim.
  const double r = (std::isnan(e) || e >= 90) ? 0.0 : radius * (1 - std::max(e, 0.0) / 90);
  const double a = d.azimuthDeg * PI / 180;
  return {center.x() + std::sin(a) * r, center.y() - std::cos(a) * r};
}

QList<QPointF> radarTrack(const QList<SkyDirection>& track, QPointF center, double radius) {
  QList<QPointF> points;
  for (const auto& d : track)
    if (d.elevationDeg > 0) points.append(radarProject(d, center, radius));
  if (points.size() < 2) points.clear();
  return points;
}

}  // namespace velkor::app::satellite
