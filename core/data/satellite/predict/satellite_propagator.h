#pragma once
// One element set bound to one observer on the ground (WGS-84): azimuth, elevation, range,
// range rate and the sub-satellite point for any time in milliseconds since 1970 (UTC standing
// in for UT1, no polar motion). Construction never fails; a time where the orbit model fails
// answers absent. A propagator owns its model's propagation state: build one per request and
// use it from one thread at a time (any number of propagators may run in parallel).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/satellite/predict/sgp4_satellite.h"
#include "core/data/satellite/predict/tle_elements.h"

namespace velkor::data::satellite::predict {

struct PropagatedPosition {
  std::int64_t timeMs = 0;  // ms since 1970 UTC
  double azimuthRad = 0;    // from north through east, [0, 2π]
  double elevationRad = 0;  // [-π/2, π/2]
  double rangeKm = 0;
  double rangeRateKmPerSec = 0;  // positive while the distance grows
  double latitudeRad = 0;        // geodetic latitude of the sub-satellite point
  double longitudeRad = 0;       // [-π, π], east positive
  double altitudeKm = 0;         // height above the ellipsoid
  double phaseRad = 0;           // the model's mean anomaly, [0, 2π)
  bool isAboveHorizon = false;   // elevation > 0

  bool operator==(const PropagatedPosition&) const = default;
};

std::string toString(const PropagatedPosition& p);

// The observer's Earth model and the Earth's rotation.
struct Wgs84 {
  static constexpr double A_KM = 6378.137;
  static constexpr double B_KM = 6356.7523142;
  static constexpr double E2 = 0.006694380004260718;  // 2f - f²
  static constexpr double ONE_MINUS_E2 = 0.9933056199957393;
  static constexpr double EARTH_ROTATION_RAD_PER_SEC = 7.292115e-5;
};

class SatellitePropagator {
 public:
  SatellitePropagator(TleElements tle, double latitudeDeg, double longitudeDeg, double altitudeM);

  const TleElements& tle() const { return tle_; }
  double latitudeDeg() const { return latitudeDeg_; }
  double longitudeDeg() const { return longitudeDeg_; }
  double altitudeM() const { return altitudeM_; }
  const std::string& name() const { return tle_.name(); }
  std::int32_t catalogNumber() const { return tle_.catalogNumber(); }

  std::optional<PropagatedPosition> getPosition(std::int64_t epochMillis);

  // Positions from epochMillis - minutesBefore to epochMillis + minutesAfter every
  // incrementSeconds, in time order, leaving out times where the model fails; empty when
  // incrementSeconds < 1.
  std::vector<PropagatedPosition> getTrack(std::int64_t epochMillis, std::int32_t incrementSeconds,
                                           std::int32_t minutesBefore, std::int32_t minutesAfter);

 private:
  PropagatedPosition lookAngles(const EciState& state, std::int64_t epochMillis) const;

  TleElements tle_;
  double latitudeDeg_;
  double longitudeDeg_;
  double altitudeM_;
  double latitudeRad_;
  double longitudeRad_;
  double altitudeKm_;
  // Observer in the Earth-fixed frame (km), sines and cosines of its latitude and longitude.
  double observerX_, observerY_, observerZ_;
  double sinLat_, cosLat_, sinLon_, cosLon_;
  Sgp4Satellite model_;
};

}  // namespace velkor::data::satellite::predict
