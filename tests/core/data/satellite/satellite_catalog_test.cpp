/*
 * Checks the built-in satellite tables: the count, order and uniqueness of the catalogue numbers,
 * the lookup of status report names, how user-given modes are merged with built-in ones, and how
 * mode labels are normalized by case alone.
 */
#include "core/data/satellite/satellite_catalog.h"

#include <set>

#include <gtest/gtest.h>

#include "core/data/satellite/satellite_modes.h"

namespace velkor::data::satellite {
namespace {

using Labels = std::vector<std::string>;

TEST(SatelliteCatalogTest, TablesHaveTheirSizesAndOrder) {
  const auto numbers = SatelliteCatalog::catalogNumbers();
  ASSERT_EQ(numbers.size(), 23u);
  EXPECT_EQ(numbers.front(), 25544);
  EXPECT_EQ(numbers.back(), 43879);
  // Copying into a set shows that no catalogue number appears twice.
  EXPECT_EQ(std::set<std::int32_t>(numbers.begin(), numbers.end()).size(), 23u);
  EXPECT_EQ(std::size(SatelliteCatalog::AMSAT_STATUS_NAME_BY_CATALOG_NUMBER), 21u);
  EXPECT_EQ(SatelliteCatalog::amsatStatusNameOf(25544), "ISS_[FM]");
  EXPECT_EQ(SatelliteCatalog::amsatStatusNameOf(43879), "D-Star_ONE_[DStar]");
  // Numbers with no report name answer nullopt instead of an empty string.
  EXPECT_EQ(SatelliteCatalog::amsatStatusNameOf(41909), std::nullopt);
  EXPECT_EQ(SatelliteCatalog::amsatStatusNameOf(42684), std::nullopt);
  // Every report name belongs to a satellite with built-in modes.
  for (const auto& entry : SatelliteCatalog::AMSAT_STATUS_NAME_BY_CATALOG_NUMBER) {
    EXPECT_FALSE(SatelliteCatalog::modesOf(entry.catalogNumber).empty()) << entry.catalogNumber;
  }
  EXPECT_EQ(std::size(SatelliteModes::ALL), 60u);
}

TEST(SatelliteCatalogTest, EffectiveModes) {
  struct Case {
    std::int32_t norad;
    Labels given;
    Labels expected;
  };
  // Given labels come first in their own order, with blank ones (including the ideographic space
  // U+3000) dropped and exact repeats removed; built-in modes follow. The duplicate check is
  // case-sensitive: "usb" does not stop "USB" from being added.
  const std::vector<Case> cases = {
      {25544, {}, {"FM", "SSTV"}},
      {25544, {"SSTV", " ", "APRS"}, {"SSTV", "APRS", "FM"}},
      {99999, {"FM", "FM"}, {"FM"}},
      {7530, {"usb"}, {"usb", "CW", "USB", "LSB"}},
      {43879, {"", "\u3000", " FM"}, {" FM", "DSTAR"}},  // kept as given, not trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(SatelliteCatalog::effectiveModes(c.norad, c.given), c.expected) << c.norad;
}

TEST(SatelliteModesTest, NormalizeIgnoresCaseOnly) {
  // A label is rewritten to a known mode's spelling only when it matches ignoring case;
  // surrounding spaces are kept and block the match, and unknown or empty text comes back
  // unchanged. The long s upper-cases to S, so it matches SSDV.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fm", "FM"},
      {"lora", "LoRa"},
      {"fsk ax.25 g3ruh", "FSK AX.25 G3RUH"},
      {"Gfsk/bPsk", "GFSK/BPSK"},
      {"\u017Fsdv", "SSDV"},  // long s upper-cases to S
      {"FM ", "FM "},
      {" FM", " FM"},
      {"notamode", "notamode"},
      {"", ""},
  };
  for (const auto& [mode, expected] : cases) EXPECT_EQ(SatelliteModes::normalize(mode), expected) << mode;
}

}  // namespace
}  // namespace velkor::data::satellite
