// SGP4/SDP4 against the published verification set of the 2006 revision (SGP4-VER.TLE and
// its reference output tcppver.out, committed under tests/fixtures/satellite).
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/satellite/predict/sgp4_satellite.h"
#include "core/shared/text/text.h"

using namespace velkor::data::satellite::predict;

namespace {

struct Row {
  double tsince;
  std::array<double, 3> r, v;
};

struct Case {
  std::string line1, line2;
  double start = 0, stop = 0, step = 0;
  std::vector<Row> rows;
};

std::vector<std::string> readLines(const std::string& name) {
  std::ifstream in(std::string(VELKOR_FIXTURES_DIR) + "/satellite/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) {
      const auto v = velkor::shared::text::parseDouble(std::string_view(line).substr(i, j - i));
      if (!v) break;  // the calendar columns after the vectors
      out.push_back(*v);
    }
    i = j;
  }
  return out;
}

// The element sets in file order, each paired with its block of the reference output.
std::vector<Case> loadCases() {
  std::vector<Case> cases;
  const auto tle = readLines("SGP4-VER.TLE");
  for (std::size_t i = 0; i + 1 < tle.size(); ++i) {
    if (tle[i].rfind("1 ", 0) != 0 || tle[i + 1].rfind("2 ", 0) != 0) continue;
    Case c;
    c.line1 = tle[i];
    c.line2 = tle[i + 1];
    const auto tail = numbers(tle[i + 1].substr(69));
    c.start = tail.at(0);
    c.stop = tail.at(1);
    c.step = tail.at(2);
    cases.push_back(c);
  }
  std::size_t block = 0;
  for (const auto& line : readLines("tcppver.out")) {
    if (line.find("xx") != std::string::npos) {
      ++block;
      continue;
    }
    const auto v = numbers(line);
    if (v.size() < 7 || block == 0) continue;
    cases.at(block - 1).rows.push_back({v[0], {v[1], v[2], v[3]}, {v[4], v[5], v[6]}});
  }
  return cases;
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

Sgp4Satellite modelOf(const Case& c) {
  return Sgp4Satellite::fromTle(TleElements::parse("", c.line1, c.line2).toParsedElements());
}

// Every row of the reference, near-Earth and deep-space alike. The reference prints 8 decimals
// of km and 9 of km/s, and our differences stay at that rounding (largest 1.2e-7 km, at 1.8
// million minutes for 20413): where our model departs from the revision's reference code — the
// Lyddane node from atan2 raised by 2π when negative, no semi-major-axis error test, IAU-82
// sidereal time — no element set of this file shows it, so one tolerance holds for all:
// 1 mm and 1 mm/s.
TEST(Sgp4Verification, MatchesEveryReferenceRow) {
  const auto cases = loadCases();
  ASSERT_EQ(cases.size(), 33u);
  std::size_t rows = 0;
  for (const auto& c : cases) {
    auto sat = modelOf(c);
    for (const auto& row : c.rows) {
      // 33334 fails at epoch in the reference too: its one row repeats the previous set's last
      // state, which the reference driver printed without looking at the error code.
      if (sat.satnum() == "33334") continue;
      const auto s = sat.propagate(row.tsince);
      ASSERT_TRUE(s.has_value()) << sat.satnum() << " at " << row.tsince;
      EXPECT_LT(distance(s->position, row.r), 1e-6) << sat.satnum() << " at " << row.tsince;
      EXPECT_LT(distance(s->velocity, row.v), 1e-6) << sat.satnum() << " at " << row.tsince;
      EXPECT_GE(s->phaseRad, 0.0);
      EXPECT_LT(s->phaseRad, 2 * M_PI);
      ++rows;
    }
  }
  EXPECT_EQ(rows, 666u);
}

TEST(Sgp4Verification, CatalogueFiveToAMicrometrePerSecond) {
  const auto c = loadCases().front();
  auto sat = modelOf(c);
  ASSERT_EQ(sat.satnum(), "5");
  EXPECT_EQ(sat.method(), 'n');
  ASSERT_EQ(c.rows.size(), 13u);
  for (const auto& row : c.rows) {
    const auto s = sat.propagate(row.tsince);
    ASSERT_TRUE(s.has_value());
    EXPECT_LT(distance(s->position, row.r), 1e-6) << row.tsince;
    EXPECT_LT(distance(s->velocity, row.v), 1e-9) << row.tsince;
  }
}

// Where the reference stops with an error, we answer absent at the next time it would have
// printed: decay (22312, 28350, 28872, 29141, 20413 far out), eccentricity out of range (33333)
// and 33334, whose mean motion of 1e-5 rev/day fails already at epoch.
TEST(Sgp4Verification, ErrorCasesAnswerAbsent) {
  const std::map<std::string, double> expectedFailure = {{"22312", 494.2028672}, {"28350", 1560.0}, {"28872", 55.0},
                                                         {"29141", 440.0},       {"33333", 25.0},   {"33334", 0.0},
                                                         {"20413", 1844345.0}};
  std::map<std::string, double> found;
  for (const auto& c : loadCases()) {
    auto sat = modelOf(c);
    const double last = sat.satnum() == "33334" ? -1 : c.rows.back().tsince;
    if (last == c.stop) continue;
    const double next = last < 0 ? 0.0 : std::min(last + c.step, c.stop);
    EXPECT_FALSE(sat.propagate(next).has_value()) << sat.satnum();
    found[sat.satnum()] = next;
    if (last >= 0) {
      // The failure leaves nothing behind: an earlier time answers again.
      EXPECT_TRUE(sat.propagate(last).has_value()) << sat.satnum();
    }
  }
  ASSERT_EQ(found.size(), expectedFailure.size());
  for (const auto& [satnum, t] : expectedFailure) EXPECT_NEAR(found[satnum], t, 1e-6) << satnum;
}

TEST(Sgp4Satellite, ResonanceIntegratorDoesNotDependOnHistory) {
  for (const auto& c : loadCases()) {
    auto sat = modelOf(c);
    if (sat.irez() == 0) continue;
    auto fresh = modelOf(c);
    const auto a = sat.propagate(1440.0);
    const auto b = sat.propagate(720.0);
    const auto again = sat.propagate(1440.0);
    const auto back = sat.propagate(-2000.0);
    ASSERT_TRUE(a && b && again && back) << sat.satnum();
    EXPECT_EQ(*a, *again) << sat.satnum();
    EXPECT_EQ(*b, *fresh.propagate(720.0)) << sat.satnum();
    EXPECT_EQ(*back, *modelOf(c).propagate(-2000.0)) << sat.satnum();
  }
}

TEST(Sgp4Satellite, NonFiniteAndFarTimesAnswerAbsentQuickly) {
  for (const auto& c : loadCases()) {
    auto sat = modelOf(c);
    EXPECT_FALSE(sat.propagate(std::nan("")).has_value());
    EXPECT_FALSE(sat.propagate(INFINITY).has_value());
    // A resonant orbit would step 720 minutes at a time toward 1e15 minutes; it refuses.
    if (sat.irez() != 0) {
      EXPECT_FALSE(sat.propagate(1e15).has_value()) << sat.satnum();
    }
  }
}

TEST(Sgp4Satellite, TextForm) {
  EciState s{{1.0, 2.5, -3.0}, {0.001, 0.0, 7.0}, 6.0};
  EXPECT_EQ(toString(s), "EciState(position=[1.0, 2.5, -3.0], velocity=[0.001, 0.0, 7.0], phaseRad=6.0)");
}
