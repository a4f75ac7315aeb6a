#pragma once
// The next pass of a satellite over the observer of a propagator: rising (AOS), setting (LOS),
// the highest elevation and when it is reached, and the azimuths of rising and setting.
// Stateless; the propagator is used by the calling thread alone. Never throws: every way of
// not finding a pass answers absent.

#include <cstdint>
#include <optional>
#include <string>

#include "core/data/satellite/predict/satellite_propagator.h"

namespace velkor::data::satellite::pass {

struct SatellitePassWindow {
  std::int64_t aosMs = 0;      // rising, ms since 1970 UTC (at most 10 s after the true rising)
  std::int64_t losMs = 0;      // setting (at most 10 s before the true setting)
  double maxElevationDeg = 0;  // highest elevation, to about one second of the pass
  std::int64_t maxElevationMs = 0;
  std::int32_t aosAzimuthDeg = 0;  // whole degrees, truncated
  std::int32_t losAzimuthDeg = 0;
  bool isCurrentlyVisible = false;  // above the horizon at the search start

  std::int64_t durationSeconds() const { return (losMs - aosMs) / 1000; }
  bool operator==(const SatellitePassWindow&) const = default;
};

std::string toString(const SatellitePassWindow& w);

class PassFinder {
 public:
  PassFinder() = delete;

  // Coarse scan step, minutes.
  static constexpr std::int64_t SAMPLE_STEP_MINUTES = 5;
  // Orbital period (minutes) above which an orbit counts as geostationary-like.
  static constexpr double GEO_PERIOD_THRESHOLD_MINUTES = 1200.0;
  // A horizon crossing is bisected until its bracket is at most this wide (ms).
  static constexpr std::int64_t BISECTION_PRECISION_MS = 10000;
  // The look-back callers pass for a pass in progress (six hours, ms).
  static constexpr std::int64_t MAX_IN_PASS_LOOKBACK_MS = 21600000;

  // The pass in progress at fromMs (its rising searched up to lookbackMs back), or else the next
  // one rising by toMs. Absent when there is none, when it has not set by toMs, or when a pass
  // in progress lasts longer than lookbackMs.
  static std::optional<SatellitePassWindow> nextPass(predict::SatellitePropagator& propagator, std::int64_t fromMs,
                                                     std::int64_t toMs, std::int64_t lookbackMs);

  // meanMotion in revolutions per day.
  static bool isGeoPeriod(double meanMotion);
  // One and a half orbital periods in ms; three hours when meanMotion <= 0.
  static std::int64_t maxPassDurationMs(double meanMotion);
  // Whether the orbit can rise above an observer at this latitude at all (a quick screen).
  static bool willBeSeenAt(double meanMotion, double eccentricity, double inclinationDeg, double observerLatDeg);
};

}  // namespace velkor::data::satellite::pass
