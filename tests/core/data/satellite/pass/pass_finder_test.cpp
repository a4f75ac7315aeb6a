#include "core/data/satellite/pass/pass_finder.h"

#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/data/satellite/satellite_fixtures.h"

using velkor::data::satellite::pass::PassFinder;
using velkor::data::satellite::pass::SatellitePassWindow;
using velkor::data::satellite::predict::SatellitePropagator;
using velkor::data::satellite::predict::TleElements;
using velkor::testing::loadSatelliteFixtures;

namespace {

constexpr std::int64_t LOOKBACK = PassFinder::MAX_IN_PASS_LOOKBACK_MS;

// Every pass from fromMs to toMs, each search starting one minute after the previous setting.
std::vector<SatellitePassWindow> passesBetween(SatellitePropagator& p, std::int64_t fromMs, std::int64_t toMs) {
  std::vector<SatellitePassWindow> out;
  std::int64_t cursor = fromMs;
  while (const auto w = PassFinder::nextPass(p, cursor, toMs, LOOKBACK)) {
    out.push_back(*w);
    cursor = w->losMs + 60000;
  }
  return out;
}

double elevationDeg(SatellitePropagator& p, std::int64_t t) {
  const auto pos = p.getPosition(t);
  return pos ? pos->elevationRad * 180.0 / M_PI : -1.0;
}

// The highest elevation of a one-second scan over [aos, los] with the same propagator.
double scanMaximum(SatellitePropagator& p, const SatellitePassWindow& w) {
  double best = -90;
  for (std::int64_t t = w.aosMs; t <= w.losMs; t += 1000) best = std::max(best, elevationDeg(p, t));
  return best;
}

SatellitePropagator propagatorFor(const velkor::testing::SatelliteFixtures& f, int tle, int observer) {
  const auto& o = f.observers[observer];
  return SatellitePropagator(f.tles[tle], o.lat, o.lon, o.altM);
}

}  // namespace

// Passes of three low satellites over four observers for 48 hours against skyfield's rise and
// set times (refined to 1 ms) and culminations: AOS lies at most one bisection bracket (10 s)
// after the true rising, LOS at most 10 s before the true setting, and every pass longer than
// one coarse step is found (shorter ones can fall between two coarse samples).
TEST(PassFinder, PassesAgreeWithSkyfield) {
  const auto f = loadSatelliteFixtures();
  ASSERT_EQ(f.windows.size(), 12u);
  int matched = 0;
  for (const auto& win : f.windows) {
    auto p = propagatorFor(f, win.tle, win.observer);
    auto ours = passesBetween(p, win.fromMs, win.toMs);
    if (!ours.empty() && ours.front().isCurrentlyVisible) ours.erase(ours.begin());
    std::size_t next = 0;
    for (const auto& ref : win.passes) {
      const std::string where =
          f.tles[win.tle].name() + " observer " + std::to_string(win.observer) + " rise " + std::to_string(ref.riseMs);
      if (next < ours.size() && std::llabs(ours[next].aosMs - ref.riseMs) < 60000) {
        const auto& w = ours[next++];
        EXPECT_GE(w.aosMs - ref.riseMs, -5) << where;
        EXPECT_LE(w.aosMs - ref.riseMs, PassFinder::BISECTION_PRECISION_MS + 5) << where;
        EXPECT_GE(ref.setMs - w.losMs, -5) << where;
        EXPECT_LE(ref.setMs - w.losMs, PassFinder::BISECTION_PRECISION_MS + 5) << where;
        EXPECT_NEAR(w.maxElevationDeg, ref.culminationDeg, 0.1) << where;
        EXPECT_FALSE(w.isCurrentlyVisible);
        ++matched;
      } else {
        EXPECT_LT(ref.setMs - ref.riseMs, PassFinder::SAMPLE_STEP_MINUTES * 60000) << "missed " << where;
      }
    }
    EXPECT_EQ(next, ours.size()) << "a pass skyfield does not know";
  }
  EXPECT_GT(matched, 150);
}

// The reported maximum is within 0.1 degree of a one-second scan. The table holds overhead
// passes of a 400 km orbit (where the best one-minute sample alone falls up to tens of degrees
// short), grazing passes, passes shorter than one coarse step, a low-perigee orbit and passes
// in progress at the search start.
TEST(PassFinder, MaximumElevationMatchesOneSecondScan) {
  auto f = loadSatelliteFixtures();
  struct Row {
    SatellitePropagator propagator;
    std::int64_t fromMs, toMs;
  };
  std::vector<Row> rows;
  for (const auto& win : f.windows) rows.push_back({propagatorFor(f, win.tle, win.observer), win.fromMs, win.toMs});
  // Perigee 212 km (catalogue 29238 of the verification set), over Beijing for a day.
  const auto lowPerigee =
      TleElements::parse("SL-12 DEB", "1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101",
                         "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061");
  rows.push_back({SatellitePropagator(lowPerigee, 39.9042, 116.4074, 50.0), lowPerigee.epochMillis(),
                  lowPerigee.epochMillis() + 86400000});

  int overhead = 0, grazing = 0, shortPasses = 0, inProgress = 0, lowPerigeePasses = 0;
  for (auto& row : rows) {
    for (const auto& w : passesBetween(row.propagator, row.fromMs, row.toMs)) {
      const double scan = scanMaximum(row.propagator, w);
      EXPECT_NEAR(w.maxElevationDeg, scan, 0.1) << toString(w);
      EXPECT_GE(w.maxElevationMs, w.aosMs);
      EXPECT_LE(w.maxElevationMs, w.losMs);
      EXPECT_DOUBLE_EQ(elevationDeg(row.propagator, w.maxElevationMs), w.maxElevationDeg);
      overhead += w.maxElevationDeg > 80;
      grazing += w.maxElevationDeg < 3;
      shortPasses += w.losMs - w.aosMs < 300000;
      lowPerigeePasses += row.propagator.catalogNumber() == 29238;

      // The same pass found from its middle: in progress, the same maximum.
      const std::int64_t middle = w.aosMs + (w.losMs - w.aosMs) / 2;
      if (w.losMs - w.aosMs > 120000) {
        const auto again = PassFinder::nextPass(row.propagator, middle, row.toMs, LOOKBACK);
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(again->isCurrentlyVisible);
        EXPECT_NEAR(again->maxElevationDeg, scanMaximum(row.propagator, *again), 0.1) << toString(*again);
        EXPECT_LE(std::llabs(again->aosMs - w.aosMs), PassFinder::BISECTION_PRECISION_MS);
        EXPECT_LE(std::llabs(again->losMs - w.losMs), PassFinder::BISECTION_PRECISION_MS);
        ++inProgress;
      }
    }
  }
  EXPECT_GE(overhead, 3);
  EXPECT_GE(grazing, 5);
  EXPECT_GE(shortPasses, 2);
  EXPECT_GE(inProgress, 100);
  EXPECT_GE(lowPerigeePasses, 3);
}

TEST(PassFinder, LookBackLimits) {
  const auto f = loadSatelliteFixtures();
  const auto& win = f.windows[0];
  auto p = propagatorFor(f, win.tle, win.observer);
  const auto& ref = win.passes.at(2);                // a 55-degree pass of about ten minutes
  const std::int64_t from = ref.riseMs + 7 * 60000;  // after the culmination

  const auto full = PassFinder::nextPass(p, from, win.toMs, LOOKBACK);
  ASSERT_TRUE(full.has_value());
  EXPECT_TRUE(full->isCurrentlyVisible);
  EXPECT_NEAR(static_cast<double>(full->aosMs), static_cast<double>(ref.riseMs), 10005);
  EXPECT_LT(full->maxElevationMs, from);  // the maximum lies before the search start
  EXPECT_NEAR(full->maxElevationDeg, ref.culminationDeg, 0.1);

  // Below one coarse step the rising is not searched: AOS is the start, and the window is
  // answered only when the rest of the pass fits in the look-back.
  const auto shortLook = PassFinder::nextPass(p, from, win.toMs, 299999);
  ASSERT_TRUE(shortLook.has_value());
  EXPECT_EQ(shortLook->aosMs, from);
  EXPECT_EQ(shortLook->losMs, full->losMs);
  EXPECT_FALSE(PassFinder::nextPass(p, from, win.toMs, 60000).has_value());
  EXPECT_FALSE(PassFinder::nextPass(p, from, win.toMs, 0).has_value());

  // Times no search can reach are refused instead of overflowing.
  EXPECT_FALSE(PassFinder::nextPass(p, INT64_MAX - 1, INT64_MAX, INT64_MAX).has_value());
  EXPECT_FALSE(PassFinder::nextPass(p, INT64_MIN, INT64_MIN + 1, INT64_MAX).has_value());

  // Setting or rising after toMs.
  EXPECT_FALSE(PassFinder::nextPass(p, from, ref.setMs - 60000, LOOKBACK).has_value());
  EXPECT_FALSE(PassFinder::nextPass(p, ref.riseMs - 20 * 60000, ref.riseMs - 60000, LOOKBACK).has_value());
  const auto ahead = PassFinder::nextPass(p, ref.riseMs - 12 * 60000, win.toMs, LOOKBACK);
  ASSERT_TRUE(ahead.has_value());
  EXPECT_FALSE(ahead->isCurrentlyVisible);
  EXPECT_EQ(ahead->durationSeconds(), (ahead->losMs - ahead->aosMs) / 1000);
}

TEST(PassFinder, GeostationaryInViewHasNoPass) {
  const auto f = loadSatelliteFixtures();
  // The GEO element set (index 4) over Quito, which sees it high in the sky all day.
  SatellitePropagator p(f.tles[4], -0.1807, -78.4678, 2850.0);
  const std::int64_t t0 = f.tles[4].epochMillis();
  ASSERT_GT(elevationDeg(p, t0), 0.0);
  EXPECT_FALSE(PassFinder::nextPass(p, t0, t0 + 2 * 86400000, LOOKBACK).has_value());
}

TEST(PassFinder, OrbitScreens) {
  EXPECT_TRUE(PassFinder::isGeoPeriod(1.0027));
  EXPECT_FALSE(PassFinder::isGeoPeriod(1.2));
  EXPECT_FALSE(PassFinder::isGeoPeriod(0));
  EXPECT_EQ(PassFinder::maxPassDurationMs(15.5), 8361290);
  EXPECT_EQ(PassFinder::maxPassDurationMs(0), 10800000);
  EXPECT_EQ(PassFinder::maxPassDurationMs(-1), 10800000);
  // ISS from Beijing yes, from 80 degrees north no; polar orbits reach everywhere.
  EXPECT_TRUE(PassFinder::willBeSeenAt(15.5, 0.0007, 51.6, 39.9));
  EXPECT_FALSE(PassFinder::willBeSeenAt(15.5, 0.0007, 51.6, 80.0));
  EXPECT_TRUE(PassFinder::willBeSeenAt(14.2, 0.001, 98.7, -89.0));
  // Apogee below the surface (about 20 revolutions per day), or no motion.
  EXPECT_FALSE(PassFinder::willBeSeenAt(20.0, 0.0, 51.6, 0.0));
  EXPECT_FALSE(PassFinder::willBeSeenAt(0.0, 0.0, 51.6, 0.0));
}

TEST(SatellitePassWindow, TextForm) {
  const SatellitePassWindow w{1000, 601500, 45.5, 300000, 359, 12, true};
  EXPECT_EQ(w.durationSeconds(), 600);
  EXPECT_EQ(toString(w),
            "SatellitePassWindow(aosMs=1000, losMs=601500, maxElevationDeg=45.5, maxElevationMs=300000, "
            "aosAzimuthDeg=359, losAzimuthDeg=12, isCurrentlyVisible=true)");
}

// The app searches passes of many satellites on several worker threads at once, each with its
// own propagator; the answers must be those of a single thread.
TEST(PassFinder, ConcurrentSearchesMatchSequentialOnes) {
  const auto f = loadSatelliteFixtures();
  std::vector<std::vector<SatellitePassWindow>> expected;
  for (const auto& win : f.windows) {
    auto p = propagatorFor(f, win.tle, win.observer);
    expected.push_back(passesBetween(p, win.fromMs, win.toMs));
  }
  std::vector<std::vector<SatellitePassWindow>> got(f.windows.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < f.windows.size(); ++i) {
    threads.emplace_back([&, i] {
      const auto& win = f.windows[i];
      auto p = propagatorFor(f, win.tle, win.observer);
      got[i] = passesBetween(p, win.fromMs, win.toMs);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(got, expected);
}
