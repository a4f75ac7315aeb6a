// VelkorApi: positions, tracks and passes. Every call parses its own element set and builds
// its own propagator, so calls on several threads at once do not interfere.
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/data/satellite/pass/pass_finder.h"
#include "core/data/satellite/predict/satellite_propagator.h"
#include "core/facade/velkor_api.h"
#include "core/shared/text/text.h"

namespace velkor::facade {

namespace text = shared::text;

using data::satellite::pass::PassFinder;
using data::satellite::predict::SatellitePropagator;
using data::satellite::predict::TleElements;
using data::satellite::tle::TleRecord;

namespace {

// fromMs + hours, clamped to the 64-bit range instead of wrapping.
std::int64_t searchEnd(std::int64_t fromMs, std::int32_t searchHours) {
  // searchHours times HOUR_MS cannot overflow in 64 bits: about 2.1e9 times 3.6e6 is roughly
  // 7.7e15. Only the addition can overflow, and it saturates toward the sign of searchHours. For
  // example, fromMs near the maximum plus 24 hours gives the maximum.
  std::int64_t end = 0;
  if (__builtin_add_overflow(fromMs, static_cast<std::int64_t>(searchHours) * VelkorApi::HOUR_MS, &end)) {
    return searchHours > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return end;
}

}  // namespace

// Only the first three texts are parsed. Only std::invalid_argument from fromThreeLines is turned
// into nullopt.
std::optional<TleElements> parseTleOrNull(std::span<const std::string> tle) {
  if (tle.size() < 3) return std::nullopt;
  try {
    return TleElements::fromThreeLines(tle.first(3));
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

bool VelkorApi::isValidTle(std::span<const std::string> tle) { return parseTleOrNull(tle).has_value(); }

std::optional<PositionSnapshot> VelkorApi::satellitePosition(std::span<const std::string> tle, double latitude,
                                                             double longitude, double altitudeM, std::int64_t atMs) {
  const auto elements = parseTleOrNull(tle);
  if (!elements) return std::nullopt;
  SatellitePropagator propagator(*elements, latitude, longitude, altitudeM);
  // The propagator may give no position at this time. That also yields nullopt.
  const auto position = propagator.getPosition(atMs);
  if (!position) return std::nullopt;
  return toPositionSnapshot(*position);
}

std::vector<PositionSnapshot> VelkorApi::satelliteTrack(std::span<const std::string> tle, double latitude,
                                                        double longitude, double altitudeM, std::int64_t fromMs,
                                                        std::int64_t toMs, std::int32_t stepSeconds) {
  const auto elements = parseTleOrNull(tle);
  if (!elements || stepSeconds < 1 || toMs <= fromMs) return {};
  // stepSeconds is at least 1 here, so stepMs is at least 1000 and the divisions below never
  // divide by zero.
  const std::int64_t stepMs = static_cast<std::int64_t>(stepSeconds) * 1000;
  // Written so that spans near the ends of the 64-bit range cannot overflow.
  const auto span = static_cast<std::uint64_t>(toMs) - static_cast<std::uint64_t>(fromMs);
  // For example, 0 to 3,600,000 ms at 60 s is 60 steps, within the limit, giving up to 61 samples.
  // 2001 steps returns an empty list.
  if (span / static_cast<std::uint64_t>(stepMs) > static_cast<std::uint64_t>(MAX_TRACK_STEPS)) return {};
  SatellitePropagator propagator(*elements, latitude, longitude, altitudeM);
  std::vector<PositionSnapshot> track;
  track.reserve(static_cast<std::size_t>(span / static_cast<std::uint64_t>(stepMs)) + 1);
  for (std::int64_t t = fromMs; t <= toMs; t += stepMs) {
    // Times where the propagator gives no position are skipped, so the track can be shorter than
    // the step count.
    if (const auto position = propagator.getPosition(t)) track.push_back(toPositionSnapshot(*position));
    // Stops before t += stepMs could pass toMs or overflow. toMs itself is sampled only when the
    // span is a whole number of steps. For example, 0 to 90,000 ms at 60 s samples 0 and 60,000
    // only.
    if (toMs - t < stepMs) break;
  }
  return track;
}

std::vector<PassSnapshot> VelkorApi::nextPasses(std::span<const std::string> tle, double latitude, double longitude,
                                                double altitudeM, std::int64_t fromMs, std::int32_t searchHours,
                                                std::int32_t maxCount) {
  const auto elements = parseTleOrNull(tle);
  // A zero or negative window or count returns no passes before any propagator is built.
  if (!elements || searchHours < 1 || maxCount < 1) return {};
  SatellitePropagator propagator(*elements, latitude, longitude, altitudeM);
  const std::int64_t end = searchEnd(fromMs, searchHours);
  std::vector<PassSnapshot> passes;
  std::int64_t cursor = fromMs;
  while (cursor < end) {
    // The look-back lets the finder return a pass that began before the cursor, so a pass in
    // progress at fromMs is found.
    const auto window = PassFinder::nextPass(propagator, cursor, end, PASS_LOOKBACK_MS);
    if (!window) break;
    if (window->losMs <= cursor) {
      // A pass that sets within one refinement step of the cursor: its LOS rounds down to
      // the cursor. It still counts while the satellite is up, and the passes after it must
      // not be lost, so step past it instead of ending the search.
      const auto here = propagator.getPosition(cursor);
      if (here && here->isAboveHorizon) passes.push_back(toPassSnapshot(*window));
      if (passes.size() >= static_cast<std::size_t>(maxCount)) break;
      // Stops when stepping the cursor by the gap would reach end. Testing before adding also
      // keeps the cursor from overflowing.
      if (cursor >= end - PASS_GAP_MS) break;
      cursor += PASS_GAP_MS;
      continue;
    }
    passes.push_back(toPassSnapshot(*window));
    if (passes.size() >= static_cast<std::size_t>(maxCount)) break;
    // For example, LOS at 1,000,000 ms continues at 1,060,000 ms. An LOS within PASS_GAP_MS of end
    // finishes the search instead.
    if (window->losMs >= end - PASS_GAP_MS) break;
    cursor = window->losMs + PASS_GAP_MS;
  }
  return passes;
}

std::optional<PassSnapshot> VelkorApi::nextPass(std::span<const std::string> tle, double latitude, double longitude,
                                                double altitudeM, std::int64_t fromMs, std::int32_t searchHours) {
  // The same search with maxCount 1, so it shares the handling of in-progress and just-setting
  // passes.
  auto passes = nextPasses(tle, latitude, longitude, altitudeM, fromMs, searchHours, 1);
  if (passes.empty()) return std::nullopt;
  return passes.front();
}

std::vector<SatelliteNextPass> VelkorApi::nextPassesAcrossSatellites(std::span<const TleRecord> tles, double latitude,
                                                                     double longitude, double altitudeM,
                                                                     std::int64_t fromMs, std::int32_t searchHours,
                                                                     std::int32_t maxCount) {
  // searchHours is not checked here. When it is not positive, end is at or before fromMs, and only
  // windows whose AOS is before end are kept.
  if (maxCount < 1 || tles.empty()) return {};
  const std::int64_t end = searchEnd(fromMs, searchHours);
  std::vector<SatelliteNextPass> candidates;
  for (const auto& record : tles) {
    const auto lines = record.lines();
    const auto elements = parseTleOrNull(lines);
    if (!elements) continue;
    // A cheap prefilter before propagating. Sets with a geostationary period are always searched.
    // Others are searched only when willBeSeenAt accepts them for the observer's latitude.
    const bool reachable = PassFinder::isGeoPeriod(elements->meanMotion()) ||
                           PassFinder::willBeSeenAt(elements->meanMotion(), elements->eccentricity(),
                                                    elements->inclinationDeg(), latitude);
    if (!reachable) continue;
    SatellitePropagator propagator(*elements, latitude, longitude, altitudeM);
    const auto window = PassFinder::nextPass(propagator, fromMs, end, PASS_LOOKBACK_MS);
    if (!window || window->aosMs >= end) continue;
    std::string name(text::trim(record.name));
    // A blank name is replaced by the catalogue number as text.
    if (name.empty()) name = std::to_string(record.norad);
    candidates.push_back(SatelliteNextPass{std::move(name), record.norad, toPassSnapshot(*window)});
  }
  // Visible passes sort first, then earlier AOS. stable_sort keeps the input order for equal keys.
  std::stable_sort(candidates.begin(), candidates.end(), [](const SatelliteNextPass& a, const SatelliteNextPass& b) {
    if (a.pass.isCurrentlyVisible != b.pass.isCurrentlyVisible) return a.pass.isCurrentlyVisible;
    return a.pass.aosMs < b.pass.aosMs;
  });
  // Truncation happens after sorting, so the passes kept are those in progress and the soonest
  // ones.
  if (candidates.size() > static_cast<std::size_t>(maxCount)) candidates.resize(static_cast<std::size_t>(maxCount));
  return candidates;
}

}  // namespace velkor::facade
