// The facade's synchronous table, name, category and zone operations.
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/facade/velkor_api.h"
#include "core/shared/category_config_codec.h"

namespace velkor::facade {
namespace {

using shared::CategoryConfigCodec;
using shared::SatelliteCategoryConfig;

// This is the encoding of an empty configuration. Unreadable or wrong-shaped category text decodes
// to it.
constexpr const char* EMPTY_CONFIG = R"({"categories":[],"membership":{},"reminderFlags":[]})";

TEST(VelkorApiTablesTest, ModeListsAreJoinedWithABareComma) {
  EXPECT_EQ(VelkorApi::satelliteModes(99999), "");
  EXPECT_EQ(VelkorApi::satelliteModes(43017), "FM");
  EXPECT_EQ(VelkorApi::satelliteModes(7530), "CW,USB,LSB");
  const std::string all = VelkorApi::allSatelliteModes();
  EXPECT_TRUE(all.starts_with("4FSK,64-QAM,AFSK,AFSK TUBiX10,"));
  EXPECT_TRUE(all.ends_with(",UNKNOWN,USB,WSJT"));
  // 59 commas means 60 modes in the full list, sorted so that digits and upper case come first.
  EXPECT_EQ(std::count(all.begin(), all.end(), ','), 59);
}

TEST(VelkorApiTablesTest, EffectiveModesSplitTrimAndDropBlankPieces) {
  // A blank piece, " FM " and an empty piece, then SSTV: FM and SSTV reach the table.
  EXPECT_EQ(VelkorApi::effectiveModes(99999, "  , FM ,,SSTV"), "FM,SSTV");
  // With no user text, the result is the table's own modes for 25544.
  EXPECT_EQ(VelkorApi::effectiveModes(25544, ""), "FM,SSTV");
  // User pieces come first, in their given order. Table modes follow unless already present: the
  // duplicate SSTV is dropped and FM is appended.
  EXPECT_EQ(VelkorApi::effectiveModes(25544, "SSTV, ,APRS"), "SSTV,APRS,FM");
  // Duplicates are compared case-sensitively, so "usb" and the table's "USB" are both kept.
  EXPECT_EQ(VelkorApi::effectiveModes(7530, "usb"), "usb,CW,USB,LSB");
}

TEST(VelkorApiTablesTest, NamesAndReportNames) {
  // The tiers pinned here are 1 for a match at the start of the name, 3 for a match inside it, and
  // -1 for no match. A digit query gets -1 even when the digits appear in the name.
  EXPECT_EQ(VelkorApi::nameMatchTier("iss", "ISS (ZARYA)"), 1);
  EXPECT_EQ(VelkorApi::nameMatchTier("zarya", "ISS (ZARYA)"), 3);
  EXPECT_EQ(VelkorApi::nameMatchTier("xw-3", "XW-2A"), -1);
  EXPECT_EQ(VelkorApi::nameMatchTier("25544", "ISS 25544"), -1);
  EXPECT_EQ(VelkorApi::amsatStatusName(25544), "ISS_[FM]");
  EXPECT_EQ(VelkorApi::amsatStatusName(41909), "");
  EXPECT_EQ(VelkorApi::version(), "1.0.0");
}

// Blank ids (empty, spaces or a tab) get a generated "user-" id. Its last dash-separated piece is
// four base-36 characters whose value is at least 65536.
TEST(VelkorApiTablesTest, CategoryAddGeneratesAnIdOnlyWhenBlank) {
  for (const char* blank : {"", "   ", "\t"}) {
    const auto config = VelkorApi::parseCategoryConfig(VelkorApi::categoryAdd("", "FM", blank));
    ASSERT_EQ(config.categories.size(), 1u) << blank;
    const std::string& id = config.categories[0].id;
    ASSERT_TRUE(id.starts_with("user-")) << id;
    const std::string randomPart = id.substr(id.rfind('-') + 1);
    ASSERT_EQ(randomPart.size(), 4u) << id;
    for (char c : id.substr(5)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-') << id;
    EXPECT_GE(std::stoll(randomPart, nullptr, 36), 65536);
  }
  // Text that cannot be parsed starts from the empty configuration. A non-blank id is kept as
  // given, and the first category gets sortOrder 0.
  EXPECT_EQ(
      VelkorApi::categoryAdd("not json", "我的关注", "builtin:starred"),
      R"({"categories":[{"id":"builtin:starred","name":"我的关注","sortOrder":0}],"membership":{},"reminderFlags":[]})");
}

TEST(VelkorApiTablesTest, CategoryEditsRoundTripThroughTheJsonText) {
  std::string json = VelkorApi::categoryAdd("", "Linear", "user-a");
  json = VelkorApi::categoryToggleAssignment(json, 7530, "user-a");
  json = VelkorApi::categoryToggleReminder(json, 7530);
  EXPECT_EQ(
      json,
      R"({"categories":[{"id":"user-a","name":"Linear","sortOrder":0}],"membership":{"7530":["user-a"]},"reminderFlags":[7530]})");
  EXPECT_EQ(VelkorApi::categoryIdsOf(json, 7530), R"(["user-a"])");
  EXPECT_EQ(VelkorApi::categoryIdsOf(json, 25544), "[]");
  EXPECT_EQ(VelkorApi::categorySatelliteCount(json, "user-a"), 1);
  // Renaming trims the new name.
  json = VelkorApi::categoryRename(json, "user-a", " Linear birds ");
  EXPECT_EQ(VelkorApi::parseCategoryConfig(json).categories.at(0).name, "Linear birds");
  // Removing a category also removes its membership entries but leaves reminder flags untouched.
  json = VelkorApi::categoryRemove(json, "user-a");
  EXPECT_EQ(json, R"({"categories":[],"membership":{},"reminderFlags":[7530]})");
}

// Quotes and backslashes in an id come back escaped in the JSON array text.
TEST(VelkorApiTablesTest, CategoryIdsAreEscapedAsJsonStrings) {
  std::string json = VelkorApi::categoryAdd("", "Q", "a\"b\\c");
  json = VelkorApi::categoryToggleAssignment(json, 1, "a\"b\\c");
  EXPECT_EQ(VelkorApi::categoryIdsOf(json, 1), R"(["a\"b\\c"])");
}

TEST(VelkorApiTablesTest, UnreadableCategoryTextIsTheEmptyConfiguration) {
  EXPECT_EQ(VelkorApi::categoryConfigToJson(""), EMPTY_CONFIG);
  EXPECT_EQ(VelkorApi::categoryConfigToJson(""), CategoryConfigCodec::encode(SatelliteCategoryConfig{}));
  EXPECT_EQ(VelkorApi::categoryConfigToJson("{\"categories\":["), EMPTY_CONFIG);
  // Valid JSON of the wrong shape is treated like unreadable text.
  EXPECT_EQ(VelkorApi::categoryRemove("[1,2]", "x"), EMPTY_CONFIG);
  EXPECT_EQ(VelkorApi::categorySatelliteCount("{", "x"), 0);
}

TEST(VelkorApiTablesTest, ZoneAnswersOrRaisesTheLocatorsArgumentError) {
  const ZoneSnapshot beijing = VelkorApi::zone(39.9042, 116.4074);
  EXPECT_EQ(beijing.grid, "OM89ev");
  EXPECT_GT(beijing.cqZone, 0);
  EXPECT_GT(beijing.ituZone, 0);
  // The bounds are inclusive: 90 and 180 are accepted.
  EXPECT_NO_THROW(VelkorApi::zone(90, 180));
  struct Case {
    double lat, lon;
    const char* message;
  };
  // NaN fails the same range check and raises the same message as an out-of-range value.
  const Case cases[] = {
      {91, 0, "纬度必须在 -90 到 90 之间"},
      {NAN, 0, "纬度必须在 -90 到 90 之间"},
      {0, 181, "经度必须在 -180 到 180 之间"},
      {0, NAN, "经度必须在 -180 到 180 之间"},
  };
  for (const auto& c : cases) {
    try {
      VelkorApi::zone(c.lat, c.lon);
      ADD_FAILURE() << c.lat << "," << c.lon << " did not raise";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace velkor::facade
