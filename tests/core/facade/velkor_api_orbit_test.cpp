// The facade's positions, tracks and pass lists.
#include <array>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/facade/velkor_api.h"
#include "tests/support/tle_factory.h"

namespace velkor::facade {
namespace {

using data::satellite::tle::TleRecord;
using testing::OrbitSpec;

constexpr double LAT = 39.9042;
constexpr double LON = 116.4074;
constexpr double ALT = 50.0;
constexpr std::int64_t EPOCH_MS = 1'704'110'400'000;  // 2024-01-01 12:00 UTC, the sets' epoch

std::array<std::string, 3> linesOf(const TleRecord& r) { return r.lines(); }

// A 400 km, 51.6° orbit like the space station's.
const TleRecord LEO = testing::makeRecord(OrbitSpec{25544, 51.6, 120.0, 0.0005, 90.0, 10.0, 15.5, 1.5}, "LEO");

TEST(VelkorApiOrbitTest, UnusableElementSetsGiveNothing) {
  const auto good = linesOf(LEO);
  const std::vector<std::string> two{good[0], good[1]};
  const std::vector<std::string> badLine2{good[0], good[1], good[2].substr(0, 60)};
  for (const auto& tle : {two, badLine2}) {
    EXPECT_FALSE(VelkorApi::isValidTle(tle));
    EXPECT_FALSE(VelkorApi::satellitePosition(tle, LAT, LON, ALT, EPOCH_MS));
    EXPECT_TRUE(VelkorApi::satelliteTrack(tle, LAT, LON, ALT, EPOCH_MS, EPOCH_MS + 600'000, 60).empty());
    EXPECT_TRUE(VelkorApi::nextPasses(tle, LAT, LON, ALT, EPOCH_MS, 24, 5).empty());
    EXPECT_FALSE(VelkorApi::nextPass(tle, LAT, LON, ALT, EPOCH_MS, 24));
  }
  const std::vector<std::string> four{good[0], good[1], good[2], "ignored"};
  EXPECT_TRUE(VelkorApi::isValidTle(four));
  EXPECT_EQ(VelkorApi::satellitePosition(four, LAT, LON, ALT, EPOCH_MS),
            VelkorApi::satellitePosition(good, LAT, LON, ALT, EPOCH_MS));
}

TEST(VelkorApiOrbitTest, PositionIsInDegreesAndMetresPerSecond) {
  const auto p = VelkorApi::satellitePosition(linesOf(LEO), LAT, LON, ALT, EPOCH_MS);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->timeMs, EPOCH_MS);
  EXPECT_GE(p->azimuthDeg, 0.0);
  EXPECT_LE(p->azimuthDeg, 360.0);
  EXPECT_GE(p->subLongitudeDeg, -180.0);
  EXPECT_LE(p->subLongitudeDeg, 180.0);
  EXPECT_NEAR(p->altitudeKm, 400.0, 60.0);
  EXPECT_LT(std::abs(p->rangeRateMps), 8000.0);
  EXPECT_GT(std::abs(p->rangeRateMps), 10.0);  // metres, not kilometres, per second
  EXPECT_EQ(p->isAboveHorizon, p->elevationDeg > 0);
}

TEST(VelkorApiOrbitTest, TrackSamplesAndStepLimit) {
  const auto tle = linesOf(LEO);
  struct Case {
    std::int64_t spanMs;
    std::int32_t stepSeconds;
    std::size_t samples;
  };
  const Case cases[] = {
      {600'000, 60, 11},                        // 0, 60 000, …, 600 000
      {630'000, 60, 11},                        // the end is not a sample when not a whole step away
      {600'000, 0, 0},                          // step below 1 s
      {600'000, -5, 0},  {0, 60, 0},            // empty interval
      {-60'000, 60, 0},  {2'000'000, 1, 2001},  // 2 000 steps exactly
      {2'001'000, 1, 0},                        // 2 001 steps
  };
  for (const auto& c : cases) {
    const auto track = VelkorApi::satelliteTrack(tle, LAT, LON, ALT, EPOCH_MS, EPOCH_MS + c.spanMs, c.stepSeconds);
    ASSERT_EQ(track.size(), c.samples) << c.spanMs << "/" << c.stepSeconds;
    for (std::size_t i = 0; i < track.size(); ++i) {
      EXPECT_EQ(track[i].timeMs, EPOCH_MS + static_cast<std::int64_t>(i) * c.stepSeconds * 1000);
    }
  }
  EXPECT_TRUE(VelkorApi::satelliteTrack(tle, LAT, LON, ALT, INT64_MIN, INT64_MAX, 1).empty());
}

TEST(VelkorApiOrbitTest, PassListStopsAtMaxCountAndResumesAMinuteAfterEachLos) {
  const auto tle = linesOf(LEO);
  const auto passes = VelkorApi::nextPasses(tle, LAT, LON, ALT, EPOCH_MS, 48, 3);
  ASSERT_EQ(passes.size(), 3u);
  for (std::size_t i = 0; i < passes.size(); ++i) {
    EXPECT_LT(passes[i].aosMs, passes[i].losMs);
    EXPECT_EQ(passes[i].durationSeconds, (passes[i].losMs - passes[i].aosMs) / 1000);
    // The next search starts a minute after LOS: the same pass as a search started there.
    if (i > 0) {
      EXPECT_GT(passes[i].aosMs, passes[i - 1].losMs + 60'000);
      const auto alone = VelkorApi::nextPass(tle, LAT, LON, ALT, passes[i - 1].losMs + 60'000, 48);
      ASSERT_TRUE(alone);
      EXPECT_EQ(*alone, passes[i]);
    }
  }
  EXPECT_EQ(VelkorApi::nextPass(tle, LAT, LON, ALT, EPOCH_MS, 48), passes[0]);
  EXPECT_TRUE(VelkorApi::nextPasses(tle, LAT, LON, ALT, EPOCH_MS, 0, 3).empty());
  EXPECT_FALSE(VelkorApi::nextPass(tle, LAT, LON, ALT, EPOCH_MS, 0));
  EXPECT_TRUE(VelkorApi::nextPasses(tle, LAT, LON, ALT, EPOCH_MS, 48, 0).empty());
}

TEST(VelkorApiOrbitTest, PassSettingSecondsAfterTheStartDoesNotEndTheList) {
  const auto tle = linesOf(LEO);
  const auto passes = VelkorApi::nextPasses(tle, LAT, LON, ALT, EPOCH_MS, 48, 50);
  ASSERT_GE(passes.size(), 4u);
  // Find the true setting of the first pass to the second, then start three seconds before.
  std::int64_t setMs = passes[0].losMs;
  while (VelkorApi::satellitePosition(tle, LAT, LON, ALT, setMs + 1000)->isAboveHorizon) setMs += 1000;
  const std::int64_t start = setMs - 3000;
  ASSERT_TRUE(VelkorApi::satellitePosition(tle, LAT, LON, ALT, start)->isAboveHorizon);

  const auto fromStart = VelkorApi::nextPasses(tle, LAT, LON, ALT, start, 48, 50);
  ASSERT_GE(fromStart.size(), 2u);
  EXPECT_TRUE(fromStart[0].isCurrentlyVisible);
  // Crossings are bisected to 10 s from each search's own start, so they may differ a little.
  EXPECT_NEAR(fromStart[0].aosMs, passes[0].aosMs, 10'000);
  // Everything after the dying pass is what a search from the next minute finds.
  const auto later = VelkorApi::nextPasses(tle, LAT, LON, ALT, start + 60'000, 48, 50);
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(std::vector<PassSnapshot>(fromStart.begin() + 1, fromStart.end()),
            std::vector<PassSnapshot>(later.begin(), later.begin() + (fromStart.size() - 1)));
  EXPECT_NEAR(fromStart[1].aosMs, passes[1].aosMs, 10'000);
}

TEST(VelkorApiOrbitTest, AcrossSatellitesOrdersPassesInProgressFirstThenByAos) {
  // Find a moment when the LEO is up, then ask for it beside two satellites still to rise.
  const auto first = VelkorApi::nextPasses(linesOf(LEO), LAT, LON, ALT, EPOCH_MS, 48, 1).at(0);
  const std::int64_t during = (first.aosMs + first.losMs) / 2;
  TleRecord later = LEO;
  later.norad = 2;
  later.name = "  ";  // listed under its number
  TleRecord twin = later;
  twin.norad = 3;
  twin.name = "TWIN";
  TleRecord up = LEO;
  up.name = " UP ";
  // An equatorial 500 km orbit never reaches 60° N; an unreadable set is dropped.
  const TleRecord equatorial = testing::makeRecord(OrbitSpec{4, 0.0, 0, 0.0005, 0, 0, 15.2, 1.5});
  const TleRecord broken{"BROKEN", 5, "1 x", "2 y"};

  // later and twin are the same orbit shifted by half a period: they rise after `up` sets.
  const auto shift = [](TleRecord r) {
    OrbitSpec o{r.norad, 51.6, 120.0, 0.0005, 90.0, 190.0, 15.5, 1.5};
    r.line1 = testing::tleLine1(o);
    r.line2 = testing::tleLine2(o);
    return r;
  };
  later = shift(later);
  twin = shift(twin);
  const std::vector<TleRecord> tles{later, twin, up, broken};
  const auto list = VelkorApi::nextPassesAcrossSatellites(tles, LAT, LON, ALT, during, 48, 300);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "UP");
  EXPECT_TRUE(list[0].pass.isCurrentlyVisible);
  EXPECT_EQ(list[1].name, "2");  // same AOS as TWIN: input order kept
  EXPECT_EQ(list[2].name, "TWIN");
  EXPECT_EQ(list[1].pass, list[2].pass);
  EXPECT_LE(list[1].pass.aosMs, list[2].pass.aosMs);

  EXPECT_EQ(VelkorApi::nextPassesAcrossSatellites(tles, LAT, LON, ALT, during, 48, 1).size(), 1u);
  EXPECT_TRUE(VelkorApi::nextPassesAcrossSatellites(tles, LAT, LON, ALT, during, 48, 0).empty());
  EXPECT_TRUE(VelkorApi::nextPassesAcrossSatellites({}, LAT, LON, ALT, during, 48, 10).empty());
  const std::vector<TleRecord> onlyEquatorial{equatorial};
  EXPECT_TRUE(VelkorApi::nextPassesAcrossSatellites(onlyEquatorial, 60.0, LON, ALT, EPOCH_MS, 48, 10).empty());
  EXPECT_FALSE(VelkorApi::nextPassesAcrossSatellites(onlyEquatorial, 0.0, LON, ALT, EPOCH_MS, 48, 10).empty());
}

TEST(VelkorApiOrbitTest, OrbitOperationsRunOnManyThreadsAtOnce) {
  std::vector<TleRecord> tles;
  for (std::int32_t i = 0; i < 40; ++i) {
    tles.push_back(
        testing::makeRecord(OrbitSpec{100 + i, 30.0 + i, i * 9.0, 0.001, 0, i * 17.0, 14.2 + 0.03 * i, 1.5}));
  }
  VelkorApi& api = VelkorApi::shared();
  const auto tle = linesOf(tles[7]);
  const auto expectedPasses = api.nextPasses(tle, LAT, LON, ALT, EPOCH_MS, 48, 20);
  const auto expectedTrack = api.satelliteTrack(tle, LAT, LON, ALT, EPOCH_MS, EPOCH_MS + 5'400'000, 10);
  const auto expectedAcross = api.nextPassesAcrossSatellites(tles, LAT, LON, ALT, EPOCH_MS, 48, 300);
  ASSERT_FALSE(expectedAcross.empty());

  std::vector<std::thread> workers;
  std::vector<int> mismatches(8, 0);
  for (int w = 0; w < 8; ++w) {
    workers.emplace_back([&, w] {
      for (int round = 0; round < 3; ++round) {
        if (api.nextPasses(tle, LAT, LON, ALT, EPOCH_MS, 48, 20) != expectedPasses) ++mismatches[w];
        if (api.satelliteTrack(tle, LAT, LON, ALT, EPOCH_MS, EPOCH_MS + 5'400'000, 10) != expectedTrack) {
          ++mismatches[w];
        }
        if (api.nextPassesAcrossSatellites(tles, LAT, LON, ALT, EPOCH_MS, 48, 300) != expectedAcross) {
          ++mismatches[w];
        }
      }
    });
  }
  for (auto& t : workers) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace velkor::facade
