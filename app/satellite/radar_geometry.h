#pragma once
// Geometry of the polar sky plot: azimuth clockwise from north at the top, elevation from
// the horizon at the rim to the zenith at the centre, view y growing downwards.

#include <QList>
#include <QPointF>

namespace velkor::app::satellite {

struct SkyDirection {
  double azimuthDeg = 0;
  double elevationDeg = 0;
};

struct RadarLayout {
  bool drawn = false;  // false when the smaller side is 20 or less: nothing at all is drawn
  QPointF center;
  double radius = 0;
};

inline constexpr double RADAR_MIN_SIDE = 20;     // a smaller canvas draws nothing
inline constexpr double RADAR_RIM_MARGIN = 14;   // room for the compass letters
inline constexpr double RADAR_LABEL_OFFSET = 8;  // letters sit this far outside the rim
inline constexpr double RADAR_RINGS[] = {0, 30, 60, 90};

RadarLayout radarLayout(double width, double height);
// Below the horizon lands on the rim, 90° and above (or NaN) on the centre.
QPointF radarProject(SkyDirection d, QPointF center, double radius);
// The track's points above the horizon, projected, in order; empty when fewer than two.
QList<QPointF> radarTrack(const QList<SkyDirection>& track, QPointF center, double radius);

}  // namespace velkor::app::satellite
