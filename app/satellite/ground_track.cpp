/*
 * Turns position snapshots into map polylines, leaving the splitting itself to
 * map::splitAtAntimeridian, and computes the footprint radius and the map labels.
 */
#include "app/satellite/ground_track.h"

#include <cmath>

#include "app/satellite/sunlight_estimate.h"

namespace velkor::app::satellite {

QList<map::GeoPolyline> trackSegments(std::span<const facade::PositionSnapshot> track) {
  QList<map::GeoCoordinate> points;
  points.reserve(static_cast<qsizetype>(track.size()));
  for (const auto& p : track) points.append({p.subLatitudeDeg, p.subLongitudeDeg});
  return map::splitAtAntimeridian(points);
}

QList<map::GeoPolyline> drawableSegments(const QList<map::GeoPolyline>& segments) {
  QList<map::GeoPolyline> lines;
  for (const auto& s : segments)
    if (s.size() >= 2) lines.append(s);
  return lines;
}

double coverageRadiusKm(double altitudeKm) {
  // The test also turns negative or NaN heights into 1 km.
  const double h = altitudeKm >= 1 ? altitudeKm : 1;
  // acos(R/(R+h)) is the angle at the Earth's centre between subpoint and horizon. For R = 6371 km
  // and h = 400 km it gives about 0.345 rad, or about 2200 km.
  return EARTH_RADIUS_KM * std::acos(EARTH_RADIUS_KM / (EARTH_RADIUS_KM + h));
}

QString mapSubpointText(double latitudeDeg, double longitudeDeg) {
  return QString::asprintf("星下点 %.2f°, %.2f°", latitudeDeg, longitudeDeg);
}

QString coverageText(double altitudeKm) {
  return QString::asprintf("覆盖半径约 %.0f km", coverageRadiusKm(altitudeKm));
}

}  // namespace velkor::app::satellite
