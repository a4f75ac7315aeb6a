/*
 * Checks TleRecord, which holds a name, catalogue number and two raw element lines and parses
 * elements only when asked. Also checks the mapping between TleGroup values and their wire names.
 */
#include "core/data/satellite/tle/tle_record.h"

#include <gtest/gtest.h>

using namespace velkor::data::satellite::tle;

TEST(TleRecord, ElementsOrNullAndTextForm) {
  const TleRecord good{"ISS", 25544, "1 25544U 98067A   24001.50000000  .00016717  00000-0  10270-3 0  9005",
                       "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579 12345"};
  ASSERT_TRUE(good.elementsOrNull().has_value());
  EXPECT_EQ(good.elementsOrNull()->catalogNumber(), 25544);

  // The record keeps its raw text even though elementsOrNull cannot parse it. lines() puts the
  // name at index 0 and the element lines after it.
  const TleRecord bad{"name", 1, "not an element line", "neither"};
  EXPECT_FALSE(bad.elementsOrNull().has_value());
  EXPECT_EQ(bad.lines()[1], "not an element line");
  EXPECT_EQ(toString(bad), "TleRecord(name=name, norad=1, line1=not an element line, line2=neither)");

  TleRecord copy = good;
  copy.name = "ZARYA";
  // Equality includes the name.
  EXPECT_NE(copy, good);
}

TEST(TleGroup, WireNames) {
  // Wire names are trimmed and compared without regard to case; empty or unknown names fall back
  // to AMATEUR.
  EXPECT_EQ(tleGroupFromWireName("  AcTiVe \t"), TleGroup::ACTIVE);
  EXPECT_EQ(tleGroupFromWireName("satnogs"), TleGroup::SATNOGS);
  EXPECT_EQ(tleGroupFromWireName("weather"), TleGroup::WEATHER);
  EXPECT_EQ(tleGroupFromWireName(""), TleGroup::AMATEUR);
  EXPECT_EQ(tleGroupFromWireName("stations"), TleGroup::AMATEUR);
  // Four groups, with ACTIVE third.
  ASSERT_EQ(TLE_GROUP_ENTRIES.size(), 4u);
  EXPECT_EQ(wireName(TLE_GROUP_ENTRIES[2]), "active");
}
