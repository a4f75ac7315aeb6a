#pragma once
// The Sun's elevation at a place and time from a low-precision solar almanac (about 0.01
// degree), no refraction. Pure functions; any thread.

#include <cstdint>

namespace velkor::data::satellite {

class SunPosition {
 public:
  SunPosition() = delete;

  // Sun elevation (degrees) above which isDaylightAt answers true.
  static constexpr double CIVIL_DAWN_ELEVATION_DEG = -0.833;

  // Degrees in [-90, 90]; latitude north and longitude east positive, time in ms since 1970 UTC.
  static double elevationDeg(double latitudeDeg, double longitudeDeg, std::int64_t epochMillis);
  static bool isDaylightAt(double latitudeDeg, double longitudeDeg, std::int64_t epochMillis);
};

}  // namespace velkor::data::satellite
