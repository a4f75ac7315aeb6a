#include "core/data/satellite/predict/satellite_propagator.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/data/satellite/satellite_fixtures.h"

using namespace velkor::data::satellite::predict;

namespace {

using velkor::testing::loadSatelliteFixtures;

constexpr double DEG = M_PI / 180.0;

double angleDiffDeg(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

// Our figures agree with skyfield's to about 1e-5 degree and 0.1 m; the bounds below are the
// accuracy an operator needs (0.02 degree, 0.1 km) and, for the rest, a little above what we see.
TEST(SatellitePropagator, LookAnglesAgreeWithSkyfield) {
  const auto f = loadSatelliteFixtures();
  ASSERT_EQ(f.tles.size(), 5u);
  ASSERT_EQ(f.samples.size(), 5u * 4u * 16u);
  for (const auto& s : f.samples) {
    const auto& o = f.observers[s.observer];
    SatellitePropagator prop(f.tles[s.tle], o.lat, o.lon, o.altM);
    const auto p = prop.getPosition(s.timeMs);
    ASSERT_TRUE(p.has_value());
    const std::string where = f.tles[s.tle].name() + " at " + std::to_string(s.timeMs);
    EXPECT_NEAR(p->elevationRad / DEG, s.el, 0.02) << where;
    // Near the zenith the azimuth is ill-defined; compare it where the elevation allows.
    if (s.el < 85) {
      EXPECT_LT(angleDiffDeg(p->azimuthRad / DEG, s.az), 0.02) << where;
    }
    EXPECT_NEAR(p->rangeKm, s.range, 0.1) << where;
    EXPECT_NEAR(p->rangeRateKmPerSec, s.rangeRate, 1e-5) << where;
    EXPECT_NEAR(p->latitudeRad / DEG, s.subLat, 1e-4) << where;
    EXPECT_LT(angleDiffDeg(p->longitudeRad / DEG, s.subLon), 1e-4) << where;
    EXPECT_NEAR(p->altitudeKm, s.altKm, 1e-3) << where;
    EXPECT_EQ(p->isAboveHorizon, p->elevationRad > 0);
    EXPECT_GE(p->azimuthRad, 0.0);
    EXPECT_LE(p->azimuthRad, 2 * M_PI);
    EXPECT_GE(p->longitudeRad, -M_PI);
    EXPECT_LE(p->longitudeRad, M_PI);
  }
}

TEST(SatellitePropagator, Tracks) {
  const auto f = loadSatelliteFixtures();
  SatellitePropagator prop(f.tles[0], 39.9, 116.4, 0);
  const std::int64_t t0 = f.tles[0].epochMillis();
  EXPECT_TRUE(prop.getTrack(t0, 0, 10, 10).empty());
  EXPECT_TRUE(prop.getTrack(t0, -5, 10, 10).empty());
  const auto single = prop.getTrack(t0, 60, 0, 0);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0], *prop.getPosition(t0));
  // 10 minutes before to 11 after in 7-minute steps: -10, -3, +4, +11 minutes.
  const auto track = prop.getTrack(t0, 420, 10, 11);
  ASSERT_EQ(track.size(), 4u);
  EXPECT_EQ(track.front().timeMs, t0 - 600000);
  EXPECT_EQ(track.back().timeMs, t0 + 660000);
  // 10 before to 10 after: the last sample (+4 minutes) lies before the end.
  EXPECT_EQ(prop.getTrack(t0, 420, 10, 10).back().timeMs, t0 + 240000);
}

TEST(SatellitePropagator, DecayedTimesAreLeftOut) {
  // 22312 of the verification set decays about 494 minutes after its epoch.
  const auto e =
      TleElements::parse("SL-6 R/B(2)", "1 22312U 93002D   06094.46235912  .99999999  81888-5  49949-3 0  3953",
                         "2 22312  62.1486  77.4698 0308723 267.9229  88.7392 15.95744531 98783");
  SatellitePropagator prop(e, 0, 0, 0);
  const std::int64_t t0 = e.epochMillis();
  EXPECT_FALSE(prop.getPosition(t0 + 600 * 60000).has_value());
  EXPECT_TRUE(prop.getPosition(t0 + 60 * 60000).has_value());
  const auto track = prop.getTrack(t0, 3600, 0, 600);
  EXPECT_EQ(track.size(), 9u);  // 0 … 8 hours; 9 and 10 hours fail
  EXPECT_TRUE(toString(track[0]).rfind("PropagatedPosition(timeMs=" + std::to_string(t0) + ", azimuthRad=", 0) == 0);
}
