/*
 * Estimates eclipse by comparing the sun's elevation at the sub-satellite point with the horizon
 * dip seen from the satellite's height, both in radians.
 */
#include "app/satellite/sunlight_estimate.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QTimeZone>

namespace velkor::app::satellite {

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180;
}  // namespace

bool isEclipsed(double subLatitudeDeg, double subLongitudeDeg, double altitudeKm, qint64 epochMs) {
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc());
  const int dayOfYear = utc.date().isValid() ? utc.date().dayOfYear() : 1;
  const QTime time = utc.time().isValid() ? utc.time() : QTime(0, 0);
  // Approximate declination: day 355 gives (355 + 10) / 365 = 1, cos(2π) = 1, so −23.44°.
  const double declination = -23.44 * std::cos(2 * PI * (dayOfYear + 10) / 365.0);
  const double a = altitudeKm > 1 ? altitudeKm : 1;
  // E.g. 400 km: acos(6371 / 6771) ≈ 19.8°, so the satellite counts as lit until the sun is about
  // 19.8° below its sub-point's horizon.
  const double dip = std::acos(EARTH_RADIUS_KM / (EARTH_RADIUS_KM + a));
  const double hours = time.hour() + time.minute() / 60.0 + time.second() / 3600.0;
  // Zero when the sub-point's mean solar time is noon, e.g. 12:00 UTC at longitude 0.
  const double hourAngle = 15 * (hours + subLongitudeDeg / 15 - 12);
  const double phi = subLatitudeDeg * DEG, delta = declination * DEG;
  // Rounding can push the sine a hair past 1 at the subsolar point.
  const double sine = std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(hourAngle * DEG);
  const double elevation = std::asin(std::clamp(sine, -1.0, 1.0));
  return dip + elevation < 0;
}

}  // namespace velkor::app::satellite
