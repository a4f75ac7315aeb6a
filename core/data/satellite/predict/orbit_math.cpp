/*
 * Converts element-set epochs and millisecond times to Julian dates and computes Greenwich mean
 * sidereal time from them; the propagator uses that angle to rotate between the Earth-fixed and
 * inertial frames.
 */
#include "core/data/satellite/predict/orbit_math.h"

#include <cmath>

namespace velkor::data::satellite::predict {

namespace {
constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
}  // namespace

std::array<double, 5> OrbitMath::days2mdhms(std::int32_t year, double days) {
  int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year % 4 == 0) lengths[1] = 29;
  // Element sets hold at most three day digits; clamp so that absurd input cannot overflow.
  const double whole = std::floor(days);
  const int dayOfYear =
      whole >= -100000.0 && whole <= 100000.0 ? static_cast<int>(whole) : (whole > 0.0 ? 100000 : -100000);
  int month = 1;
  int before = 0;
  // The month < 12 test keeps a day past the year's end in December. Example: days 60.5 in a
  // common year gives dayOfYear 60. January brings before to 31 and February to 59; 60 does not
  // exceed 59 + 31, so the result is 1 March, and the 0.5 day left over gives hour 12.
  while (dayOfYear > before + lengths[month - 1] && month < 12) {
    before += lengths[month - 1];
    ++month;
  }
  const int day = dayOfYear - before;
  double t = (days - dayOfYear) * 24.0;
  const double hour = std::floor(t);
  t = (t - hour) * 60.0;
  const double minute = std::floor(t);
  const double seconds = (t - minute) * 60.0;
  return {static_cast<double>(month), static_cast<double>(day), hour, minute, seconds};
}

double OrbitMath::julianDate(double year, double month, double day, double hour, double minute, double seconds) {
  return 367.0 * year - std::floor(7.0 * (year + std::floor((month + 9.0) / 12.0)) * 0.25) +
         std::floor(275.0 * month / 9.0) + day + 1721013.5 + ((seconds / 60.0 + minute) / 60.0 + hour) / 24.0;
}

double OrbitMath::gmst(double julianDate) {
  const double t = (julianDate - 2451545.0) / 36525.0;
  double theta = -6.2e-6 * t * t * t + 0.093104 * t * t + 3164400184.812866 * t + 67310.54841;
  // theta is in seconds of time, and dividing by 240 (86400 s per 360°) turns it into degrees
  // before radians. fmod keeps the dividend's sign, hence the fix-up below.
  theta = std::fmod(theta * PI / 180.0 / 240.0, TWO_PI);
  if (theta < 0.0) theta += TWO_PI;
  return theta;
}

}  // namespace velkor::data::satellite::predict
