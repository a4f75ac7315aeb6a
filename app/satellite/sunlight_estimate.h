#pragma once
// Whether a satellite is in the Earth's shadow, from its sub-satellite point, height and the
// time alone: a simple solar model (declination by day of year, hour angle by UTC time).
// Good enough for the "sunlit / eclipsed" hint of the detail screen; no orbit data needed.

#include <QtGlobal>

namespace velkor::app::satellite {

inline constexpr double EARTH_RADIUS_KM = 6371.0;

// True when the sun stands lower below the sub-satellite point's horizon than the dip the
// satellite's height allows. Heights of 1 km or less count as 1 km. Independent of the
// local time zone.
bool isEclipsed(double subLatitudeDeg, double subLongitudeDeg, double altitudeKm, qint64 epochMs);

}  // namespace velkor::app::satellite
