/*
 * Table-driven checks of SatelliteNameMatcher. They cover how a free-text query is tiered against
 * a satellite name, how numeric queries are matched only against the catalogue number, how rank
 * orders candidates, and how resolve turns that ranking into NotFound, Unique or Ambiguous.
 */
#include "core/data/satellite/satellite_name_matcher.h"

#include <gtest/gtest.h>

namespace velkor::data::satellite {
namespace {

using M = SatelliteNameMatcher;

TEST(SatelliteNameMatcherTest, NameTiers) {
  struct Case {
    std::string query;
    std::string name;
    // An empty tier means the query does not match the name.
    std::optional<int> tier;
  };
  // From these cases: letter case is ignored and runs of spaces compare as one space. Blank
  // queries, including ones made only of U+3000, match nothing, and so do blank names. Number-like
  // queries never match name text, while an 11-digit query is too large to be a number and falls
  // back to word matching.
  const std::vector<Case> cases = {
      {"iss", "ISS (ZARYA)", M::TIER_NAME_EXACT},
      {"zarya", "ISS (ZARYA)", M::TIER_WORD},
      {"iss (zarya)", "ISS (ZARYA)", M::TIER_NAME_EXACT},
      {"xw", "XW-2A", M::TIER_NAME_PREFIX},
      {"2a", "XW-2A", M::TIER_WORD},
      {"w-2", "XW-2A", M::TIER_SUBSTRING},
      {"xw-3", "XW-2A", std::nullopt},
      {"AO  91", "Ao 91", M::TIER_NAME_EXACT},
      {"  ao\t91 ", "AO-91 (FOX-1B)", std::nullopt},
      {"fox", "AO-91 (FOX-1B)", M::TIER_WORD},
      {"(fox", "(FOX-1B)", M::TIER_NAME_PREFIX},  // a name starting with "(" is its own base
      {"", "ISS", std::nullopt},
      {" \u3000 ", "ISS", std::nullopt},
      {"iss", " \t", std::nullopt},
      {"25544", "ISS 25544", std::nullopt},  // numbers are never compared with names
      {"+25544", "ISS +25544", std::nullopt},
      {"99999999999", "SAT 99999999999", M::TIER_WORD},  // beyond 32 bits: not a number
      {"sat", "卫星SAT", M::TIER_WORD},                  // non-ASCII letters separate words
      {"a.b", "XaXb a.b", M::TIER_WORD},                 // matched literally
      {"a.b", "XaXb", std::nullopt},
  };
  // The streamed pair names the failing case.
  for (const auto& c : cases) EXPECT_EQ(M::nameTier(c.query, c.name), c.tier) << c.query << " / " << c.name;
}

// Surrounding blanks, a plus sign and leading zeros all still read as 25544. A name that contains
// the digits does not help when the candidate's number differs, and a non-numeric query falls
// through to name tiers.
TEST(SatelliteNameMatcherTest, NumbersMatchTheCatalogueNumberOnly) {
  const Candidate iss{25544, "ISS 25544"};
  EXPECT_EQ(M::matchTier("25544", iss), M::TIER_NORAD);
  EXPECT_EQ(M::matchTier(" +25544 ", iss), M::TIER_NORAD);
  EXPECT_EQ(M::matchTier("025544", iss), M::TIER_NORAD);
  EXPECT_EQ(M::matchTier("25544", Candidate{1, "ISS 25544"}), std::nullopt);
  EXPECT_EQ(M::matchTier("iss", iss), M::TIER_NAME_PREFIX);
}

TEST(SatelliteNameMatcherTest, RankOrdersByTierLengthAndNumber) {
  // "FO" is exact; FO-31, FO-29 and FO-30 are prefixes of length 5; FOX-1A is a longer prefix;
  // "SAT FO" is a word match. NOMATCH is dropped.
  const std::vector<Candidate> candidates = {
      {5, "SAT FO"}, {4, "NOMATCH"}, {3, "FOX-1A"}, {2, "FO-29"}, {9, "FO-30"}, {1, "FO-31"}, {7, "FO"},
  };
  // Within the three length-5 prefixes the order is by catalogue number, 1, 2, 9. Shorter names
  // come before longer ones in the same tier.
  const std::vector<Candidate> expected = {{7, "FO"},    {1, "FO-31"},  {2, "FO-29"},
                                           {9, "FO-30"}, {3, "FOX-1A"}, {5, "SAT FO"}};
  EXPECT_EQ(M::rank("fo", candidates), expected);
  EXPECT_TRUE(M::rank("zz", candidates).empty());
}

TEST(SatelliteNameMatcherTest, Resolve) {
  const Candidate fo29{24278, "FO-29"};
  const Candidate fox{40967, "FOX-1A"};
  // Both names start with "fo", so the result is ambiguous, listed in rank order: FO-29 is shorter
  // than FOX-1A.
  EXPECT_EQ(M::resolve("fo", {fox, fo29}), Resolution(Ambiguous{{fo29, fox}}));
  // Only FO-29 matches "fo-29", so the result is unique.
  EXPECT_EQ(M::resolve("fo-29", {fox, fo29}), Resolution(Unique{fo29}));
  EXPECT_EQ(M::resolve("  ", {fox, fo29}), Resolution(NotFound{}));
  EXPECT_EQ(M::resolve("zz", {fox, fo29}), Resolution(NotFound{}));
  // Equal names of equal length are ordered by number, 3 before 9. The next line shows that
  // identical candidates are kept twice, not merged.
  EXPECT_EQ(M::resolve("ab", {{9, "AB-2"}, {3, "AB-1"}}), Resolution(Ambiguous{{{3, "AB-1"}, {9, "AB-2"}}}));
  EXPECT_EQ(M::resolve("ab", {{9, "AB-2"}, {9, "AB-2"}}), Resolution(Ambiguous{{{9, "AB-2"}, {9, "AB-2"}}}));
  EXPECT_EQ(toString(M::resolve("fo", {fox, fo29})),
            "Ambiguous(candidates=[Candidate(catalogNumber=24278, name=FO-29), "
            "Candidate(catalogNumber=40967, name=FOX-1A)])");
  EXPECT_EQ(toString(Resolution(NotFound{})), "NotFound");
}

}  // namespace
}  // namespace velkor::data::satellite
