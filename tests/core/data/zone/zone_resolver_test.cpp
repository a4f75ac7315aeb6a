#include "core/data/zone/zone_resolver.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zr = velkor::data::zone::ZoneResolver;
using velkor::data::ZoneInfo;

namespace velkor::data {
void PrintTo(const ZoneInfo& z, std::ostream* os) { *os << toString(z); }
}  // namespace velkor::data

TEST(ZoneResolverTest, SmallestContainingBoxWins) {
  struct Case {
    double lat, lon;
    int cq, itu;
    const char* locator;
  };
  const Case cases[] = {
      {39.9042, 116.4074, 24, 44, "OM89ev"},
      {35.68, 139.69, 25, 45, "PM95uq"},
      {51.5, -0.1276, 14, 27, "IO91wm"},
      {-33.87, 151.21, 30, 55, "QF56od"},
      // In rows 6 and 8: the first-match rule would give 5/8 for most of North America.
      {40, -100, 4, 7, "EN00aa"},
      // Upper latitude edge and the −180 edge belong to row 1.
      {25, -180, 31, 61, "AL05aa"},
      // Lower edge of rows 1..4: row 47 holds it (the first-match rule gave row 42, 33/44).
      {-25, 0, 36, 46, "JG05aa"},
      {-24.999, 0, 36, 46, "JG05aa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zr::resolve(c.lat, c.lon), (ZoneInfo{c.cq, c.itu, c.locator})) << c.lat << "," << c.lon;
  }
}

TEST(ZoneResolverTest, OutsideEveryBoxEstimatesFromLongitude) {
  EXPECT_EQ(zr::resolve(-25, -180), (ZoneInfo{1, 1, "AG05aa"}));
  EXPECT_EQ(zr::resolve(80, 0), (ZoneInfo{21, 46, "JR00aa"}));
  EXPECT_EQ(zr::resolve(90, 180), (ZoneInfo{40, 90, "RR99xx"}));  // clamped from 41 and 91
  EXPECT_EQ(zr::resolve(-90, -180), (ZoneInfo{1, 1, "AA00aa"}));
}

TEST(ZoneResolverTest, InvalidPositionFailsWithLocatorMessage) {
  try {
    zr::resolve(91, 0);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "纬度必须在 -90 到 90 之间");
  }
  EXPECT_THROW(zr::resolve(0, 181), std::invalid_argument);
}

// Cities on several continents against their real zones. The table is coarse; where it still
// differs from the real zone the row says so, and the resolver's answer is pinned as it is:
// Los Angeles (real 3/6), Mexico City (6/10), Rio de Janeiro (11/15), Buenos Aires (13/14),
// Stockholm (14/18), Moscow (16/29), Cairo (34/38), Johannesburg (38/57), Delhi (22/41),
// Sydney (30/59).
TEST(ZoneResolverTest, CitiesAgainstTheirRealZones) {
  struct City {
    const char* name;
    double lat, lon;
    int cq, itu;          // what the table answers
    int realCq, realItu;  // the city's real zones
  };
  const City cities[] = {
      {"Beijing", 39.90, 116.41, 24, 44, 24, 44},   {"Tokyo", 35.68, 139.69, 25, 45, 25, 45},
      {"London", 51.51, -0.13, 14, 27, 14, 27},     {"Paris", 48.86, 2.35, 14, 27, 14, 27},
      {"Berlin", 52.52, 13.40, 14, 28, 14, 28},     {"Madrid", 40.42, -3.70, 14, 37, 14, 37},
      {"Rome", 41.90, 12.50, 15, 28, 15, 28},       {"New York", 40.71, -74.01, 5, 8, 5, 8},
      {"Denver", 39.74, -104.99, 4, 7, 4, 7},       {"Honolulu", 21.31, -157.86, 31, 61, 31, 61},
      {"Anchorage", 61.22, -149.90, 1, 1, 1, 1},    {"Singapore", 1.35, 103.82, 28, 54, 28, 54},
      {"Mumbai", 19.08, 72.88, 22, 41, 22, 41},
      {"Los Angeles", 34.05, -118.24, 4, 7, 3, 6},  {"Mexico City", 19.43, -99.13, 10, 10, 6, 10},
      {"Rio", -22.91, -43.17, 11, 13, 11, 15},      {"Buenos Aires", -34.60, -58.38, 12, 14, 13, 14},
      {"Stockholm", 59.33, 18.07, 16, 29, 14, 18},  {"Moscow", 55.76, 37.62, 14, 27, 16, 29},
      {"Cairo", 30.04, 31.24, 21, 39, 34, 38},      {"Johannesburg", -26.20, 28.05, 38, 53, 38, 57},
      {"Delhi", 28.61, 77.21, 21, 40, 22, 41},      {"Sydney", -33.87, 151.21, 30, 55, 30, 59},
  };
  int agreeing = 0;
  for (const auto& c : cities) {
    const ZoneInfo z = zr::resolve(c.lat, c.lon);
    EXPECT_EQ(z.cqZone, c.cq) << c.name;
    EXPECT_EQ(z.ituZone, c.itu) << c.name;
    agreeing += (c.cq == c.realCq && c.itu == c.realItu);
  }
  EXPECT_EQ(agreeing, 13);
}

TEST(ZoneResolverTest, TableAndTextForms) {
  ASSERT_EQ(zr::regions().size(), 60u);
  EXPECT_EQ(zr::toString(zr::regions()[18]),
            "ZoneRegion(minLat=-5.0, maxLat=7.5, minLon=-80.0, maxLon=-75.0, cqZone=9, ituZone=11)");
  EXPECT_EQ(toString(ZoneInfo{24, 44, "OM89ev"}), "ZoneInfo(cqZone=24, ituZone=44, maidenhead=OM89ev)");
  EXPECT_EQ(toString(ZoneInfo{std::nullopt, 3, ""}), "ZoneInfo(cqZone=null, ituZone=3, maidenhead=)");
}
