/*
 * Computes the Sun's elevation for a time and place from closed-form almanac terms and compares it
 * with a fixed threshold to decide daylight.
 */
#include "core/data/satellite/sun_position.h"

#include <algorithm>
#include <cmath>

namespace velkor::data::satellite {

namespace {

constexpr double DEG = 3.141592653589793 / 180.0;

// fmod keeps the sign of its dividend, so negative results are shifted up by one turn: -30 gives
// 330.
double reduce(double degrees) {
  const double r = std::fmod(degrees, 360.0);
  return r < 0.0 ? r + 360.0 : r;
}

}  // namespace

double SunPosition::elevationDeg(double latitudeDeg, double longitudeDeg, std::int64_t epochMillis) {
  const double n = static_cast<double>(epochMillis) / 86400000.0 + 2440587.5 - 2451545.0;  // days from J2000.0
  const double g = reduce(357.5291 + 0.98560028 * n);                                      // mean anomaly
  const double q = reduce(280.46646 + 0.98564736 * n);                                     // mean longitude
  const double l = reduce(q + 1.914602 * std::sin(g * DEG) + 0.019993 * std::sin(2.0 * g * DEG) +
                          0.000289 * std::sin(3.0 * g * DEG));  // ecliptic longitude
  const double epsilon = 23.439291 - 0.0000004 * n;             // obliquity
  const double declination = std::asin(std::sin(epsilon * DEG) * std::sin(l * DEG));
  // atan2 puts right ascension in the right quadrant; it comes back in degrees, and reduce on the
  // hour angle absorbs its sign.
  const double rightAscension = std::atan2(std::cos(epsilon * DEG) * std::sin(l * DEG), std::cos(l * DEG)) / DEG;
  const double gmst = reduce(280.46061837 + 360.98564736629 * n);
  const double hourAngle = reduce(longitudeDeg + gmst - rightAscension);
  const double phi = latitudeDeg * DEG;
  const double s =
      std::sin(phi) * std::sin(declination) + std::cos(phi) * std::cos(declination) * std::cos(hourAngle * DEG);
  // Rounding can push s just past ±1, where asin would give NaN; the clamp keeps the result within
  // [-90, 90].
  return std::asin(std::clamp(s, -1.0, 1.0)) / DEG;
}

bool SunPosition::isDaylightAt(double latitudeDeg, double longitudeDeg, std::int64_t epochMillis) {
  // The comparison is strict, so an elevation of exactly -0.833 degrees counts as not daylight.
  return elevationDeg(latitudeDeg, longitudeDeg, epochMillis) > CIVIL_DAWN_ELEVATION_DEG;
}

}  // namespace velkor::data::satellite
