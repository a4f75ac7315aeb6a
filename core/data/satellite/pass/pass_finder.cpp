#include "core/data/satellite/pass/pass_finder.h"

#include <algorithm>
#include <cmath>

#include "core/shared/text/text.h"

namespace velkor::data::satellite::pass {

using predict::SatellitePropagator;

namespace {

constexpr double PI = 3.141592653589793;
constexpr std::int64_t STEP_MS = PassFinder::SAMPLE_STEP_MINUTES * 60000;
// Step of the search for the best minute of a pass, and its half-width around the coarse best.
constexpr std::int64_t FINE_STEP_MS = 60000;
constexpr std::int64_t MAX_SEARCH_HALF_WIDTH_MS = 600000;
// The maximum is then refined within one fine step either side down to this bracket.
constexpr double PEAK_PRECISION_MS = 1000.0;
constexpr double EARTH_RADIUS_KM = 6378.137;
// Times beyond about 300 000 years either side of 1970 are refused, and the look-back is capped
// there, so that no step of the search can overflow.
constexpr std::int64_t MAX_TIME_MS = 10000000000000000LL;

// Elevation in degrees; a failed propagation counts as below the horizon.
double elevationDeg(SatellitePropagator& p, std::int64_t t) {
  const auto pos = p.getPosition(t);
  return pos ? pos->elevationRad * 180.0 / PI : -1.0;
}

// Bisects a horizon crossing between lo and hi; answers the side known to be above.
std::int64_t refineCrossing(SatellitePropagator& p, std::int64_t lo, std::int64_t hi, bool rising) {
  while (hi - lo > PassFinder::BISECTION_PRECISION_MS) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const bool above = elevationDeg(p, mid) > 0.0;
    if (above == rising) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return rising ? hi : lo;
}

struct Peak {
  double elevationDeg;
  std::int64_t timeMs;
};

struct Setting {
  std::int64_t losMs;
  Peak coarseBest;
};

// Scans in coarse steps from start to the first setting at or before toMs.
std::optional<Setting> findSetting(SatellitePropagator& p, std::int64_t start, std::int64_t toMs) {
  Peak best{elevationDeg(p, start), start};
  double previous = best.elevationDeg;
  for (std::int64_t t = start + STEP_MS; t <= toMs; t += STEP_MS) {
    const double e = elevationDeg(p, t);
    if (e > best.elevationDeg) best = {e, t};
    if (previous > 0.0 && e <= 0.0) return Setting{refineCrossing(p, t - STEP_MS, t, false), best};
    previous = e;
  }
  return std::nullopt;
}

// The best whole minute from `from` to `to` (the first strictly highest), starting from seed.
Peak bestMinute(SatellitePropagator& p, Peak seed, std::int64_t from, std::int64_t to) {
  for (std::int64_t t = from; t <= to; t += FINE_STEP_MS) {
    const double e = elevationDeg(p, t);
    if (e > seed.elevationDeg) seed = {e, t};
  }
  return seed;
}

// Near the top of a high pass the elevation changes by tens of degrees a minute, so the best
// minute can lie far below the real maximum. The maximum lies within one minute of the best
// minute; a golden-section search there, kept inside [aos, los], finds it to about a second.
Peak refinePeak(SatellitePropagator& p, Peak best, std::int64_t aos, std::int64_t los) {
  constexpr double G = 0.6180339887498949;
  double a = static_cast<double>(std::max(aos, best.timeMs - FINE_STEP_MS));
  double b = static_cast<double>(std::min(los, best.timeMs + FINE_STEP_MS));
  const auto sample = [&](double x) {
    const auto t = static_cast<std::int64_t>(std::llround(x));
    const double e = elevationDeg(p, t);
    if (e > best.elevationDeg) best = {e, t};
    return e;
  };
  double c = b - G * (b - a);
  double d = a + G * (b - a);
  double fc = sample(c);
  double fd = sample(d);
  while (b - a > PEAK_PRECISION_MS) {
    if (fc >= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - G * (b - a);
      fc = sample(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + G * (b - a);
      fd = sample(d);
    }
  }
  return best;
}

std::int32_t azimuthDeg(SatellitePropagator& p, std::int64_t t) {
  const auto pos = p.getPosition(t);
  return pos ? shared::text::saturatingToInt32(pos->azimuthRad * 180.0 / PI) : 0;
}

SatellitePassWindow window(SatellitePropagator& p, std::int64_t aos, std::int64_t los, Peak peak, bool visible) {
  return {aos, los, peak.elevationDeg, peak.timeMs, azimuthDeg(p, aos), azimuthDeg(p, los), visible};
}

}  // namespace

std::string toString(const SatellitePassWindow& w) {
  return "SatellitePassWindow(aosMs=" + std::to_string(w.aosMs) + ", losMs=" + std::to_string(w.losMs) +
         ", maxElevationDeg=" + shared::text::formatDouble(w.maxElevationDeg) +
         ", maxElevationMs=" + std::to_string(w.maxElevationMs) + ", aosAzimuthDeg=" + std::to_string(w.aosAzimuthDeg) +
         ", losAzimuthDeg=" + std::to_string(w.losAzimuthDeg) +
         ", isCurrentlyVisible=" + (w.isCurrentlyVisible ? "true" : "false") + ")";
}

std::optional<SatellitePassWindow> PassFinder::nextPass(SatellitePropagator& p, std::int64_t fromMs, std::int64_t toMs,
                                                        std::int64_t lookbackMs) {
  if (fromMs < -MAX_TIME_MS || fromMs > MAX_TIME_MS) return std::nullopt;
  toMs = std::clamp(toMs, -MAX_TIME_MS, MAX_TIME_MS);
  lookbackMs = std::min(lookbackMs, MAX_TIME_MS);
  const auto start = p.getPosition(fromMs);
  if (start && start->elevationRad * 180.0 / PI > 0.0) {
    // A pass in progress: look back for its rising.
    std::int64_t aos = fromMs;
    const std::int64_t lookbackSteps = std::max<std::int64_t>(lookbackMs, 0) / STEP_MS;
    for (std::int64_t k = 1; k <= lookbackSteps; ++k) {
      const std::int64_t t = fromMs - k * STEP_MS;
      if (!(elevationDeg(p, t) > 0.0)) {
        aos = refineCrossing(p, t, t + STEP_MS, true);
        break;
      }
    }
    const auto setting = findSetting(p, fromMs, toMs);
    if (!setting) return std::nullopt;
    const std::int64_t los = setting->losMs;
    if (los - aos > lookbackMs) return std::nullopt;
    const Peak minute = bestMinute(p, {elevationDeg(p, aos), aos}, aos + FINE_STEP_MS, los);
    return window(p, aos, los, refinePeak(p, minute, aos, los), true);
  }

  double previous = start ? start->elevationRad * 180.0 / PI : -1.0;
  std::int64_t t = fromMs;
  while (true) {
    t += STEP_MS;
    if (t > toMs) return std::nullopt;
    const double e = elevationDeg(p, t);
    if (previous <= 0.0 && e > 0.0) break;
    previous = e;
  }
  const std::int64_t aos = refineCrossing(p, t - STEP_MS, t, true);
  const auto setting = findSetting(p, aos, toMs);
  if (!setting) return std::nullopt;
  const std::int64_t los = setting->losMs;
  const Peak coarse = setting->coarseBest;
  // Also when no coarse sample beat the rising itself (a pass shorter than one coarse step):
  // the minute search then covers the whole short pass.
  const Peak minute = bestMinute(p, {elevationDeg(p, coarse.timeMs), coarse.timeMs},
                                 std::max(aos, coarse.timeMs - MAX_SEARCH_HALF_WIDTH_MS),
                                 std::min(los, coarse.timeMs + MAX_SEARCH_HALF_WIDTH_MS));
  return window(p, aos, los, refinePeak(p, minute, aos, los), false);
}

bool PassFinder::isGeoPeriod(double meanMotion) {
  return meanMotion > 0.0 && 1440.0 / meanMotion > GEO_PERIOD_THRESHOLD_MINUTES;
}

std::int64_t PassFinder::maxPassDurationMs(double meanMotion) {
  if (meanMotion <= 0.0) return 10800000;
  return shared::text::saturatingToInt64(1440.0 / meanMotion * 1.5 * 60.0 * 1000.0);
}

bool PassFinder::willBeSeenAt(double meanMotion, double eccentricity, double inclinationDeg, double observerLatDeg) {
  if (meanMotion < 1e-8) return false;
  const double a = 331.25 * std::pow(1440.0 / meanMotion, 2.0 / 3.0);
  const double apogeeKm = a * (1.0 + eccentricity) - EARTH_RADIUS_KM;
  // NaN when the apogee lies below the surface: never seen.
  const double lambda = std::acos(EARTH_RADIUS_KM / (apogeeKm + EARTH_RADIUS_KM));
  const double inclination = inclinationDeg >= 90.0 ? 180.0 - inclinationDeg : inclinationDeg;
  return inclination * PI / 180.0 + lambda > std::fabs(observerLatDeg) * PI / 180.0;
}

}  // namespace velkor::data::satellite::pass
