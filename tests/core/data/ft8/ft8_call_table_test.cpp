// The table of heard calls: hashes as ft8code packs them (tests/fixtures/ft8/hashes.tsv, made by
// tools/ft8/make_fixtures.py), placeholders of unpacked messages resolved back to calls.
#include <gtest/gtest.h>

#include "core/data/ft8/call_table.h"
#include "core/data/ft8/ft8_protocol.h"
#include "ft8_test_support.h"

namespace velkor::data::ft8 {
namespace {

using testing::bytesFromBits;
using testing::loadOracleMessages;
using testing::readFixtureTable;

std::string unpackedAsSent(const std::string& text) {
  for (const auto& m : loadOracleMessages())
    if (m.text == text) return Ft8Protocol::unpackMessage(bytesFromBits(m.bits77, 10));
  ADD_FAILURE() << "not in messages.tsv: " << text;
  return {};
}

TEST(Ft8CallTable, HashesAgreeWithTheReferencePacker) {
  const auto rows = readFixtureTable("hashes.tsv");
  ASSERT_GE(rows.size(), 5u);
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 4u);
    const std::string& call = r[0];
    EXPECT_EQ(Ft8Protocol::hash22(call), std::stoi(r[1])) << call;
    EXPECT_EQ(Ft8CallTable::hashOf(call, 12), std::stoi(r[2])) << call;
    EXPECT_EQ(Ft8CallTable::hashOf(call, 10), std::stoi(r[3])) << call;
    Ft8CallTable table;
    table.remember(call);
    EXPECT_EQ(table.callFor(22, std::stoi(r[1])), call);
    EXPECT_EQ(table.callFor(12, std::stoi(r[2])), call);
    EXPECT_EQ(table.callFor(10, std::stoi(r[3])), call);
    for (const auto& [width, column] : {std::pair{"22", 1}, {"12", 2}, {"10", 3}}) {
      const std::string placeholder = std::string("<H") + width + ":" + r[std::size_t(column)] + ">";
      EXPECT_TRUE(Ft8CallTable::names(placeholder, call)) << placeholder;
    }
  }
}

TEST(Ft8CallTable, ResolvesHashesOfHeardAndOwnCalls) {
  Ft8CallTable table;
  // Nothing heard yet: the placeholders stay.
  const std::string report = unpackedAsSent("W9XYZ <PJ4/K1ABC> -11");
  EXPECT_EQ(report, "W9XYZ <H22:1420834> -11");
  EXPECT_EQ(table.resolve(report), report);
  // The compound call was heard in its CQ (type 4, the whole call as text).
  table.learnFrom(unpackedAsSent("CQ PJ4/K1ABC"));
  EXPECT_EQ(table.resolve(report), "W9XYZ <PJ4/K1ABC> -11");
  EXPECT_EQ(table.resolve(unpackedAsSent("<PJ4/K1ABC> W9XYZ R-09")), "<PJ4/K1ABC> W9XYZ R-09");
  // Our own call sent as a 12-bit hash by the compound station.
  const std::string roger = unpackedAsSent("<W9XYZ> PJ4/K1ABC RRR");
  EXPECT_EQ(roger, "<H12:3889> PJ4/K1ABC RRR");
  table.remember("w9xyz");
  EXPECT_EQ(table.resolve(roger), "<W9XYZ> PJ4/K1ABC RRR");
  // The 10-bit hash of the DXpedition message.
  EXPECT_EQ(table.resolve("W9XYZ <H10:346> -08"), "W9XYZ <PJ4/K1ABC> -08");
  // Malformed or unknown placeholders and other text pass through unchanged.
  for (const std::string s : {"<H22:17> X", "<H12:> A", "<H99:1> B", "<H12:+5>", "<H22", "a < b >", "<H10:4096>"})
    EXPECT_EQ(table.resolve(s), s);
}

TEST(Ft8CallTable, LearnsOnlyCallsAndStaysBounded) {
  Ft8CallTable table;
  table.learnFrom("CQ DX K1ABC FN42");
  table.learnFrom("CQ POTA W9XYZ/P");
  table.learnFrom("K1ABC W9XYZ R-09");
  table.learnFrom("W9XYZ K1ABC RR73");
  table.learnFrom("TNX BOB 73 GL");
  table.learnFrom("<H22:1420834> W9XYZ 73");
  table.learnFrom("W9XYZ K1ABC RR73 R+05 -10 FN42 AA00 RR99");
  EXPECT_EQ(table.size(), 3u);  // K1ABC, W9XYZ/P, W9XYZ
  EXPECT_EQ(table.callFor(22, Ft8Protocol::hash22("W9XYZ/P")), "W9XYZ/P");
  // 1 200 more calls: the oldest go.
  for (int i = 0; i < 1200; ++i)
    table.remember("W" + std::to_string(i % 10) + "A" + char('A' + i / 10 % 26) + char('A' + i / 260));
  EXPECT_EQ(table.size(), Ft8CallTable::MAX_CALLS);
  EXPECT_FALSE(table.callFor(22, Ft8Protocol::hash22("K1ABC")).has_value());

  EXPECT_TRUE(Ft8CallTable::names("<K1ABC>", "k1abc"));
  EXPECT_TRUE(Ft8CallTable::names("K1ABC", " K1ABC "));
  EXPECT_FALSE(Ft8CallTable::names("<H12:2852>", "K1ABC"));
  EXPECT_FALSE(Ft8CallTable::names("K1ABC", ""));
}

}  // namespace
}  // namespace velkor::data::ft8
