#pragma once
// Element sets written from orbital elements, in the fixed columns of the two-line format,
// for tests and benchmarks that need many plausible satellites (checksums are not computed:
// the reader does not check them).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/satellite/tle/tle_record.h"
#include "core/shared/text/text.h"

namespace velkor::testing {

struct OrbitSpec {
  std::int32_t norad = 1;
  double inclinationDeg = 51.6;
  double raanDeg = 0;
  double eccentricity = 0.0005;
  double argPerigeeDeg = 0;
  double meanAnomalyDeg = 0;
  double meanMotion = 15.5;  // revolutions per day
  double epochDay = 1.5;     // day of 2024
};

inline std::string padLeft(std::string s, std::size_t width, char fill = ' ') {
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s;
}

inline std::string noradColumns(std::int32_t norad) { return padLeft(std::to_string(norad), 5, '0'); }

inline std::string tleLine1(const OrbitSpec& o) {
  std::string day = padLeft(shared::text::formatFixed(o.epochDay, 8), 12, '0');
  return "1 " + noradColumns(o.norad) + "U 24001A   24" + day + "  .00001000  00000-0  10000-3 0  9990";
}

inline std::string tleLine2(const OrbitSpec& o) {
  using shared::text::formatFixed;
  const auto ecc = static_cast<std::int64_t>(o.eccentricity * 1e7 + 0.5);
  return "2 " + noradColumns(o.norad) + " " + padLeft(formatFixed(o.inclinationDeg, 4), 8) + " " +
         padLeft(formatFixed(o.raanDeg, 4), 8) + " " + padLeft(std::to_string(ecc), 7, '0') + " " +
         padLeft(formatFixed(o.argPerigeeDeg, 4), 8) + " " + padLeft(formatFixed(o.meanAnomalyDeg, 4), 8) + " " +
         padLeft(formatFixed(o.meanMotion, 8), 11) + "100000";
}

inline data::satellite::tle::TleRecord makeRecord(const OrbitSpec& o, std::string name = "") {
  if (name.empty()) name = "SAT " + std::to_string(o.norad);
  return {std::move(name), o.norad, tleLine1(o), tleLine2(o)};
}

// Three-line text of `count` satellites numbered from `firstNorad`, spread over the sky.
inline std::string catalogText(std::int32_t firstNorad, std::int32_t count, std::string_view namePrefix = "SAT") {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 160);
  for (std::int32_t i = 0; i < count; ++i) {
    OrbitSpec o;
    o.norad = firstNorad + i;
    o.inclinationDeg = 20.0 + (i * 7) % 80;
    o.raanDeg = (i * 37) % 360;
    o.meanAnomalyDeg = (i * 53) % 360;
    o.meanMotion = 14.0 + (i % 20) * 0.1;
    text += std::string(namePrefix) + " " + std::to_string(o.norad) + "\n" + tleLine1(o) + "\n" + tleLine2(o) + "\n";
  }
  return text;
}

}  // namespace velkor::testing
