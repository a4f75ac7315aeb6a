/*
 * Tests SatelliteCategoryConfig and its JSON codec. Each operation returns a new config value
 * rather than changing the old one. A config holds categories (id, name, sort order), a membership
 * map from catalog number to category ids, and an ordered list of reminder flags. The tests cover
 * entry order after toggles, removal spreading to memberships, a one-time migration of legacy
 * favourites into a builtin starred category, and decoding that keeps what fits and yields an
 * empty config for malformed text.
 */
#include "core/shared/satellite_category.h"

#include <limits>

#include <gtest/gtest.h>

#include "core/shared/category_config_codec.h"

namespace velkor::shared {
namespace {

using Config = SatelliteCategoryConfig;

// Two categories with orders 0 and 1; 25544 belongs to both and 7530 to user-b only; only 25544
// has a reminder.
Config sample() {
  Config c;
  c = c.addCategory("FM", "user-a").first;
  c = c.addCategory("Linear", "user-b").first;
  c = c.toggleAssignment(25544, "user-a");
  c = c.toggleAssignment(7530, "user-b");
  c = c.toggleAssignment(25544, "user-b");
  c = c.toggleReminder(25544);
  return c;
}

TEST(SatelliteCategoryTest, AddCategory) {
  // The name is trimmed, including the ideographic space U+3000, and the first category gets
  // sortOrder 0.
  const auto [one, added] = Config{}.addCategory("  FM \u3000", "user-1");
  EXPECT_EQ(added, (SatelliteCategory{"user-1", "FM", 0}));
  EXPECT_EQ(one.categories, std::vector<SatelliteCategory>{added});

  // An existing id returns the config unchanged together with the stored category; the new name is
  // ignored.
  const auto [same, found] = one.addCategory("Other", "user-1");
  EXPECT_EQ(same, one);
  EXPECT_EQ(found, added);

  // A blank name leaves the config unchanged but still returns a category with an empty name and
  // order 0.
  const auto [blank, detached] = one.addCategory(" \t", "user-2");
  EXPECT_EQ(blank, one);
  EXPECT_EQ(detached, (SatelliteCategory{"user-2", "", 0}));

  Config negative;
  negative.categories = {{"x", "X", -5}};
  // A new category gets one more than the highest stored order: -5 gives -4.
  EXPECT_EQ(negative.addCategory("Y", "y").second.sortOrder, -4);
  // The highest stored order does not wrap round to the lowest.
  Config top;
  top.categories = {{"x", "X", std::numeric_limits<std::int32_t>::max()}};
  EXPECT_EQ(top.addCategory("Y", "y").second.sortOrder, std::numeric_limits<std::int32_t>::max());
}

TEST(SatelliteCategoryTest, RenameAndRemove) {
  Config c = sample().migrateLegacyFavorites({43017});
  // Renaming trims the new name, and works on the builtin category too.
  const Config renamed = c.renameCategory("builtin:starred", " 关注 ");
  EXPECT_EQ(renamed.categoryById("builtin:starred")->name, "关注");
  // A blank name or an unknown id returns the config unchanged.
  EXPECT_EQ(c.renameCategory("builtin:starred", "  "), c);
  EXPECT_EQ(c.renameCategory("nope", "X"), c);

  // The builtin starred category cannot be removed.
  EXPECT_EQ(c.removeCategory("builtin:starred"), c);
  EXPECT_EQ(c.removeCategory("nope"), c);
  const Config removed = c.removeCategory("user-b");
  ASSERT_EQ(removed.categories.size(), 2u);
  EXPECT_EQ(removed.categoryIdsOf(25544), (Config::IdSet{"user-a"}));
  // A satellite left with no category loses its membership entry entirely, while reminder flags
  // are untouched.
  EXPECT_FALSE(removed.membership.contains(7530));  // held only the removed category
  EXPECT_EQ(removed.reminderFlags, c.reminderFlags);
  EXPECT_EQ(removed.satelliteCountOf("user-b"), 0);
}

TEST(SatelliteCategoryTest, ToggleAssignmentRestoresContentAndMovesReAddedEntryLast) {
  const Config c = sample();
  EXPECT_EQ(c.satelliteCountOf("user-b"), 2);
  EXPECT_EQ(c.toggleAssignment(1, "unknown"), c);
  const Config off = c.toggleAssignment(25544, "user-a").toggleAssignment(25544, "user-b");
  EXPECT_FALSE(off.membership.contains(25544));
  const Config back = off.toggleAssignment(25544, "user-a").toggleAssignment(25544, "user-b");
  // Equality compares content only: back has 7530 first and c has 25544 first, yet they are equal.
  EXPECT_EQ(back, c);
  EXPECT_EQ(back.membership.begin()->first, 7530);
  EXPECT_EQ(c.membership.begin()->first, 25544);
  // Removing 7530's only category drops its entry, and re-adding it puts it at the end, which is
  // where it already was.
  EXPECT_EQ(c.toggleAssignment(7530, "user-b").toggleAssignment(7530, "user-b").categorizedCatalogNumbers().items(),
            (std::vector<std::int32_t>{25544, 7530}));
  // clearAssignments removes every category of one satellite at once.
  EXPECT_EQ(c.clearAssignments(25544).categorizedCatalogNumbers().items(), std::vector<std::int32_t>{7530});
}

TEST(SatelliteCategoryTest, RemindersAndLegacyFavorites) {
  const Config c = sample();
  // toggleReminder removes a flag that is present and appends one that is absent.
  EXPECT_TRUE(c.toggleReminder(25544).reminderFlags.empty());
  EXPECT_EQ(c.toggleReminder(1).reminderFlags.items(), (std::vector<std::int32_t>{25544, 1}));

  // Zero and negative catalog numbers are ignored, and with nothing valid left no starred category
  // is created.
  EXPECT_EQ(c.migrateLegacyFavorites({0, -3}), c);
  const Config migrated = c.migrateLegacyFavorites({43017, 25544, -1});
  // The starred category goes first, with an order one below the current lowest (0 gives -1).
  EXPECT_EQ(migrated.categories.front(), (SatelliteCategory{"builtin:starred", "我的关注", -1}));
  EXPECT_EQ(migrated.categoryIdsOf(25544), (Config::IdSet{"user-a", "user-b", "builtin:starred"}));
  EXPECT_EQ(migrated.categoryIdsOf(43017), (Config::IdSet{"builtin:starred"}));
  // An existing flag stays where it is, and new numbers are appended without duplicates.
  EXPECT_EQ(migrated.reminderFlags.items(), (std::vector<std::int32_t>{25544, 43017}));
  EXPECT_EQ(migrated.sortedCategories().front().id, "builtin:starred");
  // Migrating again adds no second starred category.
  EXPECT_EQ(migrated.migrateLegacyFavorites({43017}).categories.size(), 3u);
}

TEST(CategoryConfigCodecTest, EncodesTheStoredForm) {
  // Even an empty config writes all three keys, with empty containers.
  EXPECT_EQ(CategoryConfigCodec::encode(Config{}), R"({"categories":[],"membership":{},"reminderFlags":[]})");
  Config starred;
  starred.categories = {{"builtin:starred", "我的关注", 0}};
  starred = starred.toggleAssignment(25544, "builtin:starred").toggleReminder(25544);
  EXPECT_EQ(CategoryConfigCodec::encode(starred),
            R"({"categories":[{"id":"builtin:starred","name":"我的关注","sortOrder":0}],)"
            R"("membership":{"25544":["builtin:starred"]},"reminderFlags":[25544]})");
}

TEST(CategoryConfigCodecTest, RoundTripsEveryName) {
  // Names and ids containing quotes, backslashes, control characters and emoji must survive encode
  // then decode.
  for (const std::string name : {"a \"quoted\" \\ name", "two\nlines", "tab\there", "😀 中文"}) {
    Config c = Config{}.addCategory(name, "id \"x\"").first.toggleAssignment(5, "id \"x\"");
    // Set directly, because addCategory would trim the name.
    c.categories[0].name = name;  // untrimmed, as stored names may be
    const std::string text = CategoryConfigCodec::encode(c);
    EXPECT_EQ(CategoryConfigCodec::decode(text), c) << text;
    // Encoding the decoded value reproduces the same text, so the encoded form is canonical.
    EXPECT_EQ(CategoryConfigCodec::encode(CategoryConfigCodec::decode(text)), text);
  }
  EXPECT_NE(CategoryConfigCodec::encode(Config{}.addCategory("a\"b\\c", "i").first).find(R"("a\"b\\c")"),
            std::string::npos);
}

TEST(CategoryConfigCodecTest, DecodeKeepsWhatFitsAndDropsTheRest) {
  const Config c = CategoryConfigCodec::decode(
      R"({"categories":[{"id":" a ","name":" N "}],"membership":{"0":["a"],"7":["a","zz"],"x":["a"]},)"
      R"("reminderFlags":[25544,"43017",-1,0,25544.9]})");
  ASSERT_EQ(c.categories.size(), 1u);
  EXPECT_EQ(c.categories[0], (SatelliteCategory{"a", " N ", 0}));
  ASSERT_EQ(c.membership.size(), 1u);
  EXPECT_EQ(c.categoryIdsOf(7), (Config::IdSet{"a"}));
  EXPECT_EQ(c.reminderFlags.items(), std::vector<std::int32_t>{25544});

  // When no categories are given, membership ids are not filtered out.
  EXPECT_EQ(CategoryConfigCodec::decode(R"({"membership":{"7":["zz"]}})").categoryIdsOf(7), (Config::IdSet{"zz"}));
  EXPECT_EQ(CategoryConfigCodec::decode(R"({"categories":[{"id":"a","sortOrder":-1}]})").categories[0].sortOrder, -1);
  // An out-of-range sortOrder saturates at the int32 maximum.
  EXPECT_EQ(CategoryConfigCodec::decode(R"({"categories":[{"id":"a","sortOrder":1e99}]})").categories[0].sortOrder,
            std::numeric_limits<std::int32_t>::max());

  // Same id twice stays twice; keys that read as one number give one entry in the first place.
  const Config merged =
      CategoryConfigCodec::decode(R"({"categories":[{"id":"a"},{"id":"a"},{"id":5},{"id":"  "},7,{"id":"b"}],)"
                                  R"("membership":{"9":["a"],"25544":["a"],"025544":["b","b"," ",3],"+9":[]}})");
  EXPECT_EQ(merged.categories.size(), 3u);
  EXPECT_EQ(merged.categorizedCatalogNumbers().items(), (std::vector<std::int32_t>{9, 25544}));
  EXPECT_EQ(merged.categoryIdsOf(25544), (Config::IdSet{"b"}));

  // Empty, truncated, non-object or null input decodes to an empty config.
  for (const std::string bad : {"", " \n", R"({"categories":[)", "[1,2]", "null", "{\"a\":"}) {
    EXPECT_EQ(CategoryConfigCodec::decode(bad), Config{}) << bad;
  }
  // Wrong container types, or text after the object, also give an empty config rather than a
  // partial one.
  EXPECT_EQ(CategoryConfigCodec::decode(R"({"categories":{},"membership":[],"reminderFlags":{}} tail)"), Config{});
}

TEST(SatelliteCategoryTest, TextForm) {
  EXPECT_EQ(toString(sample()),
            "SatelliteCategoryConfig(categories=[SatelliteCategory(id=user-a, name=FM, sortOrder=0), "
            "SatelliteCategory(id=user-b, name=Linear, sortOrder=1)], membership={25544=[user-a, user-b], "
            "7530=[user-b]}, reminderFlags=[25544])");
}

}  // namespace
}  // namespace velkor::shared
