#include "core/data/satellite/sun_position.h"

#include <gtest/gtest.h>

#include "core/data/satellite/doppler_calculator.h"
#include "tests/core/data/satellite/satellite_fixtures.h"

using velkor::data::satellite::DopplerCalculator;
using velkor::data::satellite::SunPosition;

namespace {
constexpr std::int64_t JUNE_21_2024_NOON = 1718971200000;
constexpr std::int64_t MARCH_20_2024_NOON = 1710936000000;
}  // namespace

TEST(SunPosition, PolesAndEquinox) {
  // At the poles the elevation is the declination, whatever the longitude.
  for (double lon : {-120.0, 0.0, 45.0, 179.0}) {
    EXPECT_NEAR(SunPosition::elevationDeg(90, lon, JUNE_21_2024_NOON), 23.43, 0.01);
    EXPECT_NEAR(SunPosition::elevationDeg(-90, lon, JUNE_21_2024_NOON), -23.43, 0.01);
  }
  EXPECT_NEAR(SunPosition::elevationDeg(0, 0, MARCH_20_2024_NOON), 88.16, 0.01);
  EXPECT_NEAR(SunPosition::elevationDeg(0, 180, MARCH_20_2024_NOON), -88.16, 0.01);
}

// The almanac is good to about 0.01 degree; ephem's Sun (apparent place, no refraction)
// agrees within 0.02 degree over a year of places and times.
TEST(SunPosition, AgreesWithEphem) {
  int rows = 0;
  for (const auto& line : velkor::testing::fixtureLines("sun.txt")) {
    const auto p = velkor::testing::splitFields(line, ' ');
    if (p[0] != "sun") continue;
    using velkor::testing::fixtureNumber;
    EXPECT_NEAR(SunPosition::elevationDeg(fixtureNumber(p[1]), fixtureNumber(p[2]), velkor::testing::fixtureInt(p[3])),
                fixtureNumber(p[4]), 0.02)
        << line;
    ++rows;
  }
  EXPECT_EQ(rows, 40);
}

TEST(SunPosition, DaylightThreshold) {
  // Find a moment whose elevation sits just either side of -0.833 at sunset over Beijing.
  std::int64_t t = 1704090000000;  // 14:20 local time, 1 January 2024
  ASSERT_TRUE(SunPosition::isDaylightAt(39.9, 116.4, t));
  while (SunPosition::elevationDeg(39.9, 116.4, t) > SunPosition::CIVIL_DAWN_ELEVATION_DEG) t += 1000;
  EXPECT_FALSE(SunPosition::isDaylightAt(39.9, 116.4, t));
  EXPECT_TRUE(SunPosition::isDaylightAt(39.9, 116.4, t - 1000));
}

TEST(DopplerCalculator, ShiftsAndFrequencies) {
  EXPECT_NEAR(DopplerCalculator::dopplerShiftHz(435e6, 7000), -10157.03, 0.01);
  EXPECT_EQ(DopplerCalculator::dopplerShiftHz(435e6, 0), 0.0);
  const auto [down, up] = DopplerCalculator::dopplerFrequencies(435e6, 145e6, 7000);
  EXPECT_LT(down, 435e6);
  EXPECT_LT(up, 145e6);
  EXPECT_NEAR(down / 435e6, up / 145e6, 1e-15);
  const auto same = DopplerCalculator::dopplerFrequencies(435e6, 145e6, 0);
  EXPECT_EQ(same.first, 435e6);
  EXPECT_EQ(same.second, 145e6);
  EXPECT_GT(DopplerCalculator::dopplerFrequencies(435e6, 145e6, -7000).first, 435e6);
}
