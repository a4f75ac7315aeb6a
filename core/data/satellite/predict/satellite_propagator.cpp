/*
 * Binds one SGP4 model to a fixed ground observer. The constructor precomputes the observer's
 * Earth-fixed position on the WGS-84 ellipsoid, with the sines and cosines of its latitude and
 * longitude, and builds the model from the element set. getPosition turns a millisecond time into
 * minutes since the element epoch, propagates, and passes the inertial state to lookAngles.
 * lookAngles rotates the observer by sidereal time and derives the sub-satellite point, range,
 * range rate, azimuth and elevation. getTrack samples getPosition over a window.
 */
#include "core/data/satellite/predict/satellite_propagator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/data/satellite/predict/orbit_math.h"
#include "core/shared/text/text.h"

namespace velkor::data::satellite::predict {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
// Fixed-point iterations of the geodetic latitude of the sub-satellite point.
constexpr int LATITUDE_ITERATIONS = 20;

// Adds without wrapping: on overflow the result sticks at the int64 end in b's direction, so
// getTrack's window ends stay ordered for extreme times.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return out;
}

}  // namespace

std::string toString(const PropagatedPosition& p) {
  using velkor::shared::text::formatDouble;
  return "PropagatedPosition(timeMs=" + std::to_string(p.timeMs) + ", azimuthRad=" + formatDouble(p.azimuthRad) +
         ", elevationRad=" + formatDouble(p.elevationRad) + ", rangeKm=" + formatDouble(p.rangeKm) +
         ", rangeRateKmPerSec=" + formatDouble(p.rangeRateKmPerSec) + ", latitudeRad=" + formatDouble(p.latitudeRad) +
         ", longitudeRad=" + formatDouble(p.longitudeRad) + ", altitudeKm=" + formatDouble(p.altitudeKm) +
         ", phaseRad=" + formatDouble(p.phaseRad) + ", isAboveHorizon=" + (p.isAboveHorizon ? "true" : "false") + ")";
}

// model_ is declared last, so it is built from tle_ after tle_ has been moved in; declaring it
// before tle_ would build it from a moved-from element set.
SatellitePropagator::SatellitePropagator(TleElements tle, double latitudeDeg, double longitudeDeg, double altitudeM)
    : tle_(std::move(tle)),
      latitudeDeg_(latitudeDeg),
      longitudeDeg_(longitudeDeg),
      altitudeM_(altitudeM),
      latitudeRad_(latitudeDeg * PI / 180.0),
      longitudeRad_(longitudeDeg * PI / 180.0),
      altitudeKm_(altitudeM / 1000.0),
      model_(Sgp4Satellite::fromTle(tle_.toParsedElements())) {
  sinLat_ = std::sin(latitudeRad_);
  cosLat_ = std::cos(latitudeRad_);
  sinLon_ = std::sin(longitudeRad_);
  cosLon_ = std::cos(longitudeRad_);
  // n is the ellipsoid's prime-vertical radius at this latitude; the z term is shortened by 1 - e²
  // because the ellipsoid is flattened at the poles.
  const double n = Wgs84::A_KM / std::sqrt(1.0 - Wgs84::E2 * sinLat_ * sinLat_);
  observerX_ = (n + altitudeKm_) * cosLat_ * cosLon_;
  observerY_ = (n + altitudeKm_) * cosLat_ * sinLon_;
  observerZ_ = (n * Wgs84::ONE_MINUS_E2 + altitudeKm_) * sinLat_;
}

std::optional<PropagatedPosition> SatellitePropagator::getPosition(std::int64_t epochMillis) {
  // tsince is in minutes from the element epoch and is negative before it; a failing model answers
  // absent here.
  const double tsince = (OrbitMath::julianDateOfMillis(epochMillis) - tle_.jdsatepoch()) * 1440.0;
  const auto state = model_.propagate(tsince);
  if (!state) return std::nullopt;
  return lookAngles(*state, epochMillis);
}

PropagatedPosition SatellitePropagator::lookAngles(const EciState& state, std::int64_t epochMillis) const {
  const double xs = state.position[0], ys = state.position[1], zs = state.position[2];
  const double vx = state.velocity[0], vy = state.velocity[1], vz = state.velocity[2];
  // One sine and cosine of the sidereal angle serve both the observer rotation and the local
  // sidereal angle below.
  const double theta = OrbitMath::gmst(OrbitMath::julianDateOfMillis(epochMillis));
  const double sinTheta = std::sin(theta);
  const double cosTheta = std::cos(theta);

  // Observer turned into the inertial frame.
  const double ox = cosTheta * observerX_ - sinTheta * observerY_;
  const double oy = sinTheta * observerX_ + cosTheta * observerY_;
  const double oz = observerZ_;

  PropagatedPosition p;
  p.timeMs = epochMillis;

  // Longitude is the inertial right ascension minus the sidereal angle, wrapped into [-π, π] by
  // loops that handle any number of turns.
  double lon = std::atan2(ys, xs) - theta;
  while (lon < -PI) lon += TWO_PI;
  while (lon > PI) lon -= TWO_PI;
  p.longitudeRad = lon;

  // Geodetic latitude by the fixed-point iteration φ ← atan2(z + N e² sin φ, r). The sine of
  // an arc tangent is taken algebraically (y / hypot), so each step costs two square roots
  // instead of a sine and an arc tangent; the iteration stops once it returns its own input
  // (it gains about two digits a step, so that takes seven or eight of the twenty allowed).
  const double r = std::sqrt(xs * xs + ys * ys);
  double y = zs;
  double sinLat = y / std::sqrt(y * y + r * r);
  double n = 0.0;
  for (int i = 0; i < LATITUDE_ITERATIONS; ++i) {
    n = Wgs84::A_KM / std::sqrt(1.0 - Wgs84::E2 * sinLat * sinLat);
    y = zs + n * Wgs84::E2 * sinLat;
    const double next = y / std::sqrt(y * y + r * r);
    if (next == sinLat) break;
    sinLat = next;
  }
  const double lat = std::atan2(y, r);
  p.latitudeRad = lat;
  p.altitudeKm = r / std::cos(lat) - n;

  const double dx = xs - ox, dy = ys - oy, dz = zs - oz;
  const double range = std::sqrt(dx * dx + dy * dy + dz * dz);
  p.rangeKm = range;
  const double omega = Wgs84::EARTH_ROTATION_RAD_PER_SEC;
  // The observer moves at ω × o = (-ω oy, ω ox, 0) in the inertial frame; subtracting that from
  // the satellite velocity and projecting the result on the line of sight gives the rate at which
  // the range changes.
  p.rangeRateKmPerSec = (dx * (vx + omega * oy) + dy * (vy - omega * ox) + dz * vz) / range;

  // Local sidereal angle ψ = θ + λ, its sine and cosine by the sum formulas.
  const double sinPsi = sinTheta * cosLon_ + cosTheta * sinLon_;
  const double cosPsi = cosTheta * cosLon_ - sinTheta * sinLon_;
  // South, east and up components of the line of sight, obtained by turning the inertial
  // difference through the local sidereal angle and the latitude.
  const double south = sinLat_ * cosPsi * dx + sinLat_ * sinPsi * dy - cosLat_ * dz;
  const double east = -sinPsi * dx + cosPsi * dy;
  const double up = cosLat_ * cosPsi * dx + cosLat_ * sinPsi * dy + sinLat_ * dz;

  p.elevationRad = std::asin(std::clamp(up / range, -1.0, 1.0));
  // Turns the south-based angle into azimuth from north through east: due east has south 0 and
  // east positive, so -π/2 + π = π/2.
  double az = std::atan2(-east, south) + PI;
  if (az < 0.0) az += TWO_PI;
  p.azimuthRad = az;
  p.phaseRad = state.phaseRad;
  p.isAboveHorizon = p.elevationRad > 0.0;
  return p;
}

std::vector<PropagatedPosition> SatellitePropagator::getTrack(std::int64_t epochMillis, std::int32_t incrementSeconds,
                                                              std::int32_t minutesBefore, std::int32_t minutesAfter) {
  std::vector<PropagatedPosition> track;
  if (incrementSeconds < 1) return track;
  const std::int64_t step = static_cast<std::int64_t>(incrementSeconds) * 1000;
  const std::int64_t start = saturatingAdd(epochMillis, -static_cast<std::int64_t>(minutesBefore) * 60000);
  const std::int64_t end = saturatingAdd(epochMillis, static_cast<std::int64_t>(minutesAfter) * 60000);
  for (std::int64_t t = start; t <= end;) {
    if (auto p = getPosition(t)) track.push_back(*p);
    // Breaking before t += step keeps t from overflowing near the int64 limit. Example: one minute
    // either side at 60 s steps samples -60 000, 0 and +60 000 ms around epochMillis.
    if (end - t < step) break;  // the next step would pass the end
    t += step;
  }
  return track;
}

}  // namespace velkor::data::satellite::predict
