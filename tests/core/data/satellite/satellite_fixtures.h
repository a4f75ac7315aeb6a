/*
 * Loads reference satellite data from two text files in the fixtures directory into one
 * SatelliteFixtures value. look_angles.txt gives element sets, observer sites and look-angle
 * samples; passes.txt gives pass windows. Each line is split into fields and handled according to
 * its first field, and lines with any other leading word are skipped. Pass lines are attached to
 * whatever window line came before them, so the order of lines in passes.txt matters.
 */
#pragma once
// Readers of the skyfield fixtures made by tools/gen_satellite_fixtures.py.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/data/satellite/predict/tle_elements.h"
#include "core/shared/text/text.h"

namespace velkor::testing {

// Filled from an "observer" line's three fields, in declaration order.
struct FixtureObserver {
  double lat, lon, altM;
};

// One "sample" line: fields 1 to 10 fill these members in declaration order, with the first three
// read as integers.
struct LookSample {
  int tle, observer;
  std::int64_t timeMs;
  double az, el, range, rangeRate, subLat, subLon, altKm;
};

// Filled from a "pass" line: three integer fields around one real number, the culmination
// elevation.
struct SkyfieldPass {
  std::int64_t riseMs, culminationMs;
  double culminationDeg;
  std::int64_t setMs;
};

// A "window" line's four fields, plus every "pass" line read before the next window line.
struct PassWindow {
  int tle, observer;
  std::int64_t fromMs, toMs;
  std::vector<SkyfieldPass> passes;
};

struct SatelliteFixtures {
  std::vector<data::satellite::predict::TleElements> tles;
  std::vector<FixtureObserver> observers;
  std::vector<LookSample> samples;
  std::vector<PassWindow> windows;
};

// Splits at every separator and trims nothing, so the result always has at least one element. "a
// b" split on ' ' gives {"a", "", "b"}, and "" gives {""}. That is why p[0] can be read without a
// size check.
inline std::vector<std::string> splitFields(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// The parse result is unwrapped with value(), so a malformed field is never silently read as a
// default number.
inline double fixtureNumber(const std::string& s) { return shared::text::parseDouble(s).value(); }
inline std::int64_t fixtureInt(const std::string& s) { return shared::text::parseInt64(s).value(); }

// If the file cannot be opened, getline fails at once and the list comes back empty. Callers then
// see zero rows rather than an error.
inline std::vector<std::string> fixtureLines(const std::string& name) {
  std::ifstream in(std::string(VELKOR_FIXTURES_DIR) + "/satellite/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline SatelliteFixtures loadSatelliteFixtures() {
  SatelliteFixtures f;
  for (const auto& line : fixtureLines("look_angles.txt")) {
    // rfind at position 0 is a prefix test. Element-set lines are split on '|' because names and
    // element lines contain spaces: p[1] is the name and p[2] and p[3] are the two element lines.
    if (line.rfind("tle|", 0) == 0) {
      const auto p = splitFields(line, '|');
      f.tles.push_back(data::satellite::predict::TleElements::parse(p[1], p[2], p[3]));
      continue;
    }
    // Every other line is split on single spaces, so doubled spaces would shift the field
    // positions.
    const auto p = splitFields(line, ' ');
    if (p[0] == "observer") {
      f.observers.push_back({fixtureNumber(p[1]), fixtureNumber(p[2]), fixtureNumber(p[3])});
    } else if (p[0] == "sample") {
      f.samples.push_back({static_cast<int>(fixtureInt(p[1])), static_cast<int>(fixtureInt(p[2])), fixtureInt(p[3]),
                           fixtureNumber(p[4]), fixtureNumber(p[5]), fixtureNumber(p[6]), fixtureNumber(p[7]),
                           fixtureNumber(p[8]), fixtureNumber(p[9]), fixtureNumber(p[10])});
    }
  }
  for (const auto& line : fixtureLines("passes.txt")) {
    const auto p = splitFields(line, ' ');
    if (p[0] == "window") {
      f.windows.push_back({static_cast<int>(fixtureInt(p[1])),
                           static_cast<int>(fixtureInt(p[2])),
                           fixtureInt(p[3]),
                           fixtureInt(p[4]),
                           {}});
    } else if (p[0] == "pass") {
      // A pass belongs to the most recently read window.
      f.windows.back().passes.push_back({fixtureInt(p[1]), fixtureInt(p[2]), fixtureNumber(p[3]), fixtureInt(p[4])});
    }
  }
  return f;
}

}  // namespace velkor::testing
