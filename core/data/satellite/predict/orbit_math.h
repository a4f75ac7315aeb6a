#pragma once
// Time helpers of the orbit code: the element-set epoch as calendar fields, Julian dates and
// Greenwich mean sidereal time. Pure functions; safe from any thread.

#include <array>
#include <cstdint>

namespace velkor::data::satellite::predict {

class OrbitMath {
 public:
  OrbitMath() = delete;

  // Month (1-12), day of month, hour, minute and seconds with fraction of a year and a
  // day-of-year with fraction (1.0 is 1 January 00:00). Every fourth year is a leap year;
  // a day beyond the year's end stays in December.
  static std::array<double, 5> days2mdhms(std::int32_t year, double days);

  // Julian date of a calendar instant (valid for the years element sets use).
  static double julianDate(double year, double month, double day, double hour, double minute, double seconds);

  // Julian date of a time in milliseconds since 1970, UTC standing in for UT1.
  static double julianDateOfMillis(std::int64_t epochMillis) {
    return static_cast<double>(epochMillis) / 86400000.0 + 2440587.5;
  }

  // Greenwich mean sidereal time (IAU-82), radians in [0, 2π).
  static double gmst(double julianDate);
};

}  // namespace velkor::data::satellite::predict
