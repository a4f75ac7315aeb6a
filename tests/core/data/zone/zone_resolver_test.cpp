#include "core/data/zone/zone_resolver.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/shared/text/text.h"
#include "tests/support/tsv.h"

namespace zr = velkor::data::zone::ZoneResolver;
using velkor::data::zone::ZoneInfo;
using zr::ZoneRegion;
namespace text = velkor::shared::text;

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
      {-33.87, 151.21, 30, 59, "QF56od"},
      {40, -100, 4, 7, "EN00aa"},
      // Munich lies in the boxes of Germany and of the central European block: Germany wins.
      {48.14, 11.58, 14, 28, "JN58sd"},
      // Ottawa lies in the boxes of Quebec and of eastern Ontario: Ontario wins.
      {45.42, -75.70, 4, 4, "FN25dk"},
      // An upper edge belongs to a box, and so does the −180 edge (Fiji east of the antimeridian).
      {22.5, -157, 31, 61, "BL12mm"},
      {-15, -180, 32, 56, "AH05aa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zr::resolve(c.lat, c.lon), (ZoneInfo{c.cq, c.itu, c.locator})) << c.lat << "," << c.lon;
  }
}

TEST(ZoneResolverTest, OutsideEveryBoxEstimatesFromLongitude) {
  // A lower edge does not belong to its box: south of Hawaii's box is open sea.
  EXPECT_EQ(zr::resolve(18.5, -157), (ZoneInfo{3, 6, "BK18mm"}));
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

// Large cities of every continent against their real zones (tools/zone/gen_city_zones.py:
// cty.dat for one-zone countries, the zone maps for split ones).
TEST(ZoneResolverTest, CitiesOfEveryContinentResolveToTheirRealZones) {
  const auto rows = velkor::testing::readTsv(VELKOR_FIXTURES_DIR "/zone/cities.tsv");
  ASSERT_GE(rows.size(), 200u);
  for (const auto& f : rows) {
    ASSERT_EQ(f.size(), 6u);
    const ZoneInfo z = zr::resolve(*text::parseDouble(f[1]), *text::parseDouble(f[2]));
    EXPECT_EQ(z.cqZone, text::parseInt32(f[3])) << f[0];
    EXPECT_EQ(z.ituZone, text::parseInt32(f[4])) << f[0];
  }
}

TEST(ZoneResolverTest, EveryBoxIsWellFormed) {
  for (const auto& r : zr::regions()) {
    SCOPED_TRACE(zr::toString(r));
    EXPECT_LT(r.minLat, r.maxLat);
    EXPECT_LT(r.minLon, r.maxLon);
    EXPECT_GE(r.minLat, -90);
    EXPECT_LE(r.maxLat, 90);
    EXPECT_GE(r.minLon, -180);
    EXPECT_LE(r.maxLon, 180);
    EXPECT_TRUE(r.cqZone >= 1 && r.cqZone <= 40);
    EXPECT_TRUE(r.ituZone >= 1 && r.ituZone <= 90);
  }
}

TEST(ZoneResolverTest, TableAndTextForms) {
  EXPECT_GT(zr::regions().size(), 60u);
  EXPECT_EQ(zr::toString(zr::regions()[0]),
            "ZoneRegion(minLat=51.0, maxLat=72.0, minLon=-170.0, maxLon=-141.0, cqZone=1, ituZone=1)");
  EXPECT_EQ(zr::toString(ZoneRegion{-5, 7.5, -80, -75, 9, 11}),
            "ZoneRegion(minLat=-5.0, maxLat=7.5, minLon=-80.0, maxLon=-75.0, cqZone=9, ituZone=11)");
  EXPECT_EQ(toString(ZoneInfo{24, 44, "OM89ev"}), "ZoneInfo(cqZone=24, ituZone=44, maidenhead=OM89ev)");
  EXPECT_EQ(toString(ZoneInfo{std::nullopt, 3, ""}), "ZoneInfo(cqZone=null, ituZone=3, maidenhead=)");
}
