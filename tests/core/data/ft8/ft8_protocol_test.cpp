/*
 * Compares Ft8Protocol's packing with the ft8code table in messages.tsv bit for bit, through the
 * CRC, LDPC parity and tones, and checks that the types only received unpack as the reference
 * reads them. Fixed cases cover standard, CQ, free-text and rejected texts, the report fold, and
 * the 28-bit and 58-bit call fields. Further cases cover the hashes and character tables, and the
 * unpacking of unknown types, short arrays and random payloads.
 */
#include "core/data/ft8/ft8_protocol.h"

#include <random>

#include <gtest/gtest.h>

#include "core/data/ft8/ft8_encoder.h"
#include "core/data/ft8/ft8_ldpc.h"
#include "tests/core/data/ft8/ft8_test_support.h"

namespace velkor::data::ft8 {
namespace {

using testing::bitString;

// Standard messages, free text, and type 4 when it is a CQ (bit 73, icq).
bool weSend(const testing::OracleMessage& m) {
  // For type 4, only rows whose bit 73 is '1' count as sent.
  return m.type == "1." || m.type == "2." || m.type == "0.0" || (m.type == "4." && m.bits77[73] == '1');
}

// Every message type we send is bit-exact with ft8code: payload, CRC, parity and tones.
TEST(Ft8ProtocolTest, PacksLikeTheReferenceForEveryTypeWeSend) {
  const auto table = testing::loadOracleMessages();
  ASSERT_GE(table.size(), 40u);
  int checked = 0;
  for (const auto& m : table) {
    if (!weSend(m)) continue;
    SCOPED_TRACE(m.text);
    const auto payload = Ft8Protocol::packMessage(m.text);
    ASSERT_TRUE(payload.has_value());
    // bitString reads bits most significant first, matching the '0'/'1' strings of the table.
    EXPECT_EQ(bitString(*payload, 0, 77), m.bits77);
    const Block91 a91 = Ft8Protocol::addCrc(*payload);
    EXPECT_EQ(bitString(a91, 77, 14), m.crc14);
    const auto cw = Ft8Ldpc::encode174(a91);
    EXPECT_EQ(bitString(cw, 91, 83), m.parity83);
    std::string tones;
    // Tones become digit characters '0'–'7' so they compare with the tones column as one string.
    for (int t : Ft8Encoder::tonesFromCodeword(cw)) tones += static_cast<char>('0' + t);
    EXPECT_EQ(tones, m.tones);
    const std::string expected = testing::hashedForm(m.decoded, "H22:", Ft8Protocol::hash22);
    EXPECT_EQ(Ft8Protocol::unpackMessage(*payload), expected);
    ++checked;
  }
  // At least 60 rows must have been packed and compared.
  EXPECT_GE(checked, 60);
}

// Types we only receive read as the reference reads them (hashes as placeholders), others
// by their type numbers.
TEST(Ft8ProtocolTest, UnpacksTheOtherTypesOfTheReference) {
  for (const auto& m : testing::loadOracleMessages()) {
    if (weSend(m)) continue;
    SCOPED_TRACE(m.text);
    // The 77 bits go into 10 bytes, leaving the last three bits zero.
    const auto payload = testing::bytesFromBits(m.bits77, 10);
    std::string expected;
    if (m.type == "4.") {
      expected = testing::hashedForm(m.decoded, "H12:", Ft8Protocol::hash12);
    } else {
      // n3 is bits 71–73 read as a number; for example, bits 1, 0, 1 give 5.
      const int n3 = (m.bits77[71] - '0') * 4 + (m.bits77[72] - '0') * 2 + (m.bits77[73] - '0');
      // The expected text is built from the first character of the type and n3, as for any type
      // the unpacker does not render.
      expected = "类型" + m.type.substr(0, 1) + "." + std::to_string(n3) + " 消息";
    }
    EXPECT_EQ(Ft8Protocol::unpackMessage(payload), expected);
  }
}

TEST(Ft8ProtocolTest, KnownPayloadAndCrc) {
  const auto p = Ft8Protocol::packMessage("CQ BH4XYZ OM44");
  ASSERT_TRUE(p);
  // (0x08 >> 3) & 7 = 1, so the payload is i3 = 1, a standard message.
  EXPECT_EQ(*p, (Payload77{0x00, 0x00, 0x00, 0x22, 0xD2, 0xBE, 0x73, 0x99, 0xD3, 0x08}));
  const Block91 a = Ft8Protocol::addCrc(*p);
  EXPECT_EQ(a, (Block91{0x00, 0x00, 0x00, 0x22, 0xD2, 0xBE, 0x73, 0x99, 0xD3, 0x0C, 0x89, 0x80}));
  // The CRC occupies bits 77–90: the low three bits of 0x0C (100), then 0x89 (10001001), then the
  // top three bits of 0x80 (100). Together they give 10010001001100 = 9292 = 0x244C.
  EXPECT_EQ(Ft8Protocol::extractCrc(a), 0x244C);
  const std::array<std::uint8_t, 12> zeros{};
  // All-zero bits give CRC 0, and a length of zero bits also gives 0.
  EXPECT_EQ(Ft8Protocol::computeCrc(zeros, 82), 0);
  EXPECT_EQ(Ft8Protocol::computeCrc(a, 0), 0);
}

TEST(Ft8ProtocolTest, StandardMessageForms) {
  const struct {
    const char* text;
    const char* unpacked;
    int i3;
  } cases[] = {
      {"CQ 005 BH4XYZ OM44", "CQ 005 BH4XYZ OM44", 1},
      {"K1ABC BH4XYZ R OM44", "K1ABC BH4XYZ R OM44", 1},
      {"BH4XYZ/P K1ABC R OM44", "BH4XYZ/P K1ABC R OM44", 2},
      {"BH4XYZ/P K1ABC OM44", "BH4XYZ/P K1ABC OM44", 2},
      {"K1ABC/P BH4XYZ/R -05", "K1ABC/P BH4XYZ/P -05", 2},
      {"  K1ABC   W9XYZ  RR73 ", "K1ABC W9XYZ RR73", 1},
      {"K1ABC W9XYZ -5", "K1ABC W9XYZ -05", 1},
      {"K1ABC W9XYZ fn42", "K1ABC W9XYZ FN42", 1},
      {"<pj4/k1abc> W9XYZ", "<H22:1420834> W9XYZ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto p = Ft8Protocol::packMessage(c.text);
    ASSERT_TRUE(p);
    // i3 lies in payload bits 74–76, which are bits 3–5 of byte 9.
    EXPECT_EQ(((*p)[9] >> 3) & 7, c.i3);
    // Under i3 = 2 a suffix reads back as /P, so BH4XYZ/R returns as BH4XYZ/P. Extra spaces
    // collapse, −5 becomes −05, lowercase goes upper, and a bracketed call returns as its H22
    // placeholder.
    EXPECT_EQ(Ft8Protocol::unpackMessage(*p), c.unpacked);
  }
}

// A CQ always carries the whole call: type 4 for a call the call field cannot hold (its
// locator dropped), free text for odd short words, nothing when neither fits. A CQ, QRZ or
// DE never goes out with a hash that no receiver could resolve.
TEST(Ft8ProtocolTest, CqFromNonstandardCalls) {
  const struct {
    const char* text;
    const char* unpacked;  // nullptr: cannot be sent
    int i3;
  } cases[] = {
      {"CQ PJ4/K1ABC FN42", "CQ PJ4/K1ABC", 4},
      {"CQ YW18FIFA FN42", "CQ YW18FIFA", 4},
      {"CQ HELLO", "CQ HELLO", 0},
      {"CQ AB/C", "CQ AB/C", 0},
      {"QRZ PJ4/K1ABC", "QRZ PJ4/K1ABC", 0},
      {"CQ DX PJ4/K1ABC", nullptr, 0},
      {"CQ PJ4/K1ABC -10", nullptr, 0},
      {"CQ PJ4/K1ABC FN42 X", nullptr, 0},
      {"CQ PJ4/K1ABC RR73", nullptr, 0},
      {"CQ ABCDEFGHIJKL", nullptr, 0},
      {"CQ K1ABC R FN42", nullptr, 0},
      {"K1ABC W9XYZ R -10", nullptr, 0},
      {"K1ABC W9XYZ R FN42 X", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto p = Ft8Protocol::packMessage(c.text);
    if (c.unpacked == nullptr) {
      EXPECT_FALSE(p.has_value());
      continue;
    }
    ASSERT_TRUE(p);
    // i3 = 4 carries the whole nonstandard call; i3 = 0 is free text.
    EXPECT_EQ(((*p)[9] >> 3) & 7, c.i3);
    EXPECT_EQ(Ft8Protocol::unpackMessage(*p), c.unpacked);
  }
  EXPECT_EQ(Ft8Protocol::pack58("PJ4/K1ABC"), 115348937549825ULL);
  EXPECT_EQ(Ft8Protocol::unpack58(*Ft8Protocol::pack58("K1ABC/QRP")), "K1ABC/QRP");
  // An empty call packs to 0, and unpack58(0) gives back the empty string.
  EXPECT_EQ(Ft8Protocol::pack58(""), 0ULL);
  // Twelve characters do not fit; 58 bits hold eleven base-38 characters, since 38^11 < 2^58.
  EXPECT_FALSE(Ft8Protocol::pack58("ABCDEFGHIJKL"));
  // Unlike packMessage, pack58 does not uppercase, so a lowercase call is refused.
  EXPECT_FALSE(Ft8Protocol::pack58("pj4/k1abc"));
}

// Ordinary words are not calls: they go as free text, never as hashes; a fourth word that
// is neither a locator, a report nor an acknowledgement makes the message free text.
TEST(Ft8ProtocolTest, NonCallWordsGoAsFreeText) {
  const char* cases[] = {"HELLO WORLD", "K1AB W9XY HI", "K1ABC W9XYZ R", "TNX 73 GL",
                         "K1ABC CQ",    "QSO K1ABC",    "K1AB W9XY 10",  "CQ"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    const auto p = Ft8Protocol::packMessage(c);
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[9], 0);  // i3 = 0, n3 = 0
    EXPECT_EQ(Ft8Protocol::unpackMessage(*p), c);
  }
}

TEST(Ft8ProtocolTest, UnsendableTextsAreRejected) {
  const char* cases[] = {"",
                         "   ",
                         "\t",
                         "K1ABC\tW9XYZ",
                         "你好",
                         "CQ 你好",
                         "HELLO, WORLD",
                         "ABCDEFGHIJKLMN",
                         "K1ABC BH4XYZ OM44 EXTRA",
                         "K1ABC W9XYZ +50",
                         "K1ABC W9XYZ -51",
                         "K1ABC W9XYZ R-99",
                         "K1ABC W9XYZ -100",
                         "K1ABC W9XYZ XYZ1",
                         "HELLO/, WORLD 1"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    // These fail for a tab, non-ASCII text, a comma, 14 characters, five words, a report outside
    // −50..+49, or a fourth word that is neither locator nor report.
    EXPECT_FALSE(Ft8Protocol::packMessage(c).has_value());
  }
}

// -50..+49 dB travel with the protocol's fold and come back unchanged; nothing else packs.
TEST(Ft8ProtocolTest, ReportRangeAndFold) {
  for (int r = -60; r <= 60; ++r) {
    // The text is the form the unpacker gives back, so a successful round trip compares text with
    // text directly.
    const std::string text = Ft8Protocol::intToDd(r, 2, true);
    const int g = Ft8Protocol::packGridOrReport(text);
    const int gr = Ft8Protocol::packGridOrReport("R" + text);
    if (r < -50 || r > 49) {
      EXPECT_EQ(g, -1) << text;
      EXPECT_EQ(gr, -1) << text;
      continue;
    }
    // The 0x7FFF mask drops the R flag. What remains must lie above MAXGRID4 + 4, so no report
    // overlaps the values at or below it.
    EXPECT_GT(g & 0x7FFF, Ft8Protocol::MAXGRID4 + 4) << text;
    EXPECT_EQ(Ft8Protocol::unpackGridOrReport(g), text);
    EXPECT_EQ(Ft8Protocol::unpackGridOrReport(gr), "R" + text);
  }
  // −31 packs to 32435 − 31 + 101 = 32505; the fold adds 101 to the 32404 that the offset alone
  // would give.
  EXPECT_EQ(Ft8Protocol::packGridOrReport("-31"), 32435 - 31 + 101);
  // Bit 0x8000 adds the R. With a locator it is written with a space ("R OM44"); with a report it
  // is written without one ("R-05").
  EXPECT_EQ(Ft8Protocol::unpackGridOrReport(Ft8Protocol::packGridOrReport("OM44") | 0x8000), "R OM44");
  EXPECT_EQ(Ft8Protocol::unpackGridOrReport(32400), "AA00");
  EXPECT_EQ(Ft8Protocol::unpackGridOrReport(32403), "RR73");
  EXPECT_EQ(Ft8Protocol::unpackGridOrReport(Ft8Protocol::packGridOrReport("RR73")), "RR73");
  // Lowercase locators are refused here, although packMessage uppercases the whole text first.
  EXPECT_EQ(Ft8Protocol::packGridOrReport("om44"), -1);
}

TEST(Ft8ProtocolTest, CallField) {
  // ip starts at 7, so each case proves pack28 writes 0 or 1 into it.
  int ip[1] = {7};
  const struct {
    const char* call;
    std::int32_t n28;
    int ip;
  } cases[] = {
      {"CQ", 2, 0},
      {"DE", 0, 0},
      {"QRZ", 1, 0},
      {"CQ DX", 1135, 0},
      {"CQ 123", 126, 0},
      {"CQ TEST", 398841, 0},
      {"K1ABC", 10214965, 0},
      {"G4ABC", 9486694, 0},
      {"AB1CDE", 86389689, 0},
      {"K1ABC/R", 10214965, 1},
      {"PJ4/K1ABC", 3484426, 0},
      {"<PJ4/K1ABC>", 3484426, 0},
      {"AB", -1, 0},
      {"de", -1, 0},
      {"HELLO", -1, 0},
      {"WORLD", -1, 0},
      {"K1ABC,", -1, 0},
      {"<K1ABC,>", -1, 0},
      {"<AB>", -1, 0},
      {"ABCDEFGHIJ/K", -1, 0},
      {"ABCDEFGHI/K", 2063592 + Ft8Protocol::hash22("ABCDEFGHI/K"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // A hashed call packs as 2063592 + hash22: PJ4/K1ABC gives 3484426 − 2063592 = 1420834, the
    // number in its H22 placeholder.
    EXPECT_EQ(Ft8Protocol::pack28(c.call, ip), c.n28);
    EXPECT_EQ(ip[0], c.ip);
  }
  // The 3DA0 and 3XA0 prefixes pack like 3D0 and QA0, and the unpack calls below restore the full
  // prefix.
  EXPECT_EQ(Ft8Protocol::pack28("3DA0XYZ", ip), Ft8Protocol::pack28("3D0XYZ", ip));
  EXPECT_EQ(Ft8Protocol::pack28("3XA0XYZ", ip), Ft8Protocol::pack28("QA0XYZ", ip));
  EXPECT_EQ(Ft8Protocol::unpack28(Ft8Protocol::pack28("3DA0XYZ", ip), 0, 1), "3DA0XYZ");
  EXPECT_EQ(Ft8Protocol::unpack28(Ft8Protocol::pack28("3XA0XYZ", ip), 0, 1), "3XA0XYZ");
  // The third argument selects the suffix: 1 gives /R and 2 gives /P.
  EXPECT_EQ(Ft8Protocol::unpack28(10214965, 1, 1), "K1ABC/R");
  EXPECT_EQ(Ft8Protocol::unpack28(10214965, 1, 2), "K1ABC/P");
  // Values 3 to 1002 are CQ with three digits: 8 − 3 = 5 gives "CQ 005", and 1002 gives "CQ 999".
  EXPECT_EQ(Ft8Protocol::unpack28(8, 0, 1), "CQ 005");
  EXPECT_EQ(Ft8Protocol::unpack28(3, 0, 1), "CQ 000");
  EXPECT_EQ(Ft8Protocol::unpack28(1002, 0, 1), "CQ 999");
  EXPECT_EQ(Ft8Protocol::unpack28(1135, 1, 1), "CQ DX");
  // A value that is neither a call nor a known hash unpacks as <?>.
  EXPECT_EQ(Ft8Protocol::unpack28(600000, 0, 1), "<?>");
  EXPECT_EQ(Ft8Protocol::unpack28(3484426, 0, 1), "<H22:1420834>");
  // (1 << 28) − 1 is the largest 28-bit value and unpacks as the last standard call.
  EXPECT_EQ(Ft8Protocol::unpack28((1 << 28) - 1, 0, 1), "ZZ9ZZZ");
  std::span<int> none;
  // pack28 writes its flag through the span, so an empty span throws.
  EXPECT_THROW(Ft8Protocol::pack28("K1ABC", none), std::out_of_range);
}

TEST(Ft8ProtocolTest, HashesAndCharacters) {
  EXPECT_EQ(Ft8Protocol::hash22("K1ABC"), 2920267);
  // Case and trailing spaces do not change the hash.
  EXPECT_EQ(Ft8Protocol::hash22("k1abc "), 2920267);
  // A character outside the call alphabet makes the hash 0.
  EXPECT_EQ(Ft8Protocol::hash22("K1ABC,"), 0);
  EXPECT_EQ(Ft8Protocol::hash22(""), 0);
  EXPECT_EQ(Ft8Protocol::hash12("PJ4/K1ABC"), 1387);
  EXPECT_EQ(Ft8Protocol::hash10("PJ4/K1ABC"), 346);
  EXPECT_EQ(Ft8Protocol::unpack58(0), "");
  std::uint64_t max58 = 1;
  for (int i = 0; i < 11; ++i) max58 *= 38;
  // 38^11 − 1 unpacks to eleven '/' characters, so '/' is the last of the 38 characters.
  EXPECT_EQ(Ft8Protocol::unpack58(max58 - 1), "///////////");
  // An index outside the table gives '_'.
  EXPECT_EQ(Ft8Protocol::charn(-1, "AB"), '_');
  EXPECT_EQ(Ft8Protocol::charn(1, "AB"), 'B');
  // nchar matches without regard to case, so 'b' finds 'B' at index 1.
  EXPECT_EQ(Ft8Protocol::nchar('b', "AB"), 1);
  EXPECT_EQ(Ft8Protocol::nchar('c', "AB"), -1);
  EXPECT_TRUE(Ft8Protocol::isStandardCallsign("k1abc/p"));
  EXPECT_TRUE(Ft8Protocol::isStandardCallsign("AB1CDE"));
  EXPECT_FALSE(Ft8Protocol::isStandardCallsign("PJ4/K1ABC"));
  EXPECT_FALSE(Ft8Protocol::isStandardCallsign("HELLO"));
}

TEST(Ft8ProtocolTest, FreeTextKeepsInnerSpacesOnly) {
  const auto p = Ft8Protocol::packFreeText(" A  B  ");
  ASSERT_TRUE(p);
  // Outer spaces are trimmed and inner ones kept.
  EXPECT_EQ(Ft8Protocol::unpackFreeText(*p), "A  B");
  EXPECT_EQ(Ft8Protocol::packFreeText("  ABCDEFGHIJKLM  "), Ft8Protocol::packFreeText("ABCDEFGHIJKLM"));
  // Fourteen characters are one too many; thirteen fit.
  EXPECT_FALSE(Ft8Protocol::packFreeText("ABCDEFGHIJKLMN"));
  EXPECT_TRUE(Ft8Protocol::packFreeText("ABCDEFGHIJKLM"));
}

TEST(Ft8ProtocolTest, UnknownTypesAndShortArrays) {
  Payload77 p{};
  p[9] = 0x40;  // n3 = 1 (low bit), i3 = 0
  p[8] = 0x01;  // n3 high bit: n3 = 5
  EXPECT_EQ(Ft8Protocol::unpackMessage(p), "类型0.5 消息");
  Payload77 t3{};
  t3[9] = 3 << 3;
  // 3 << 3 sets i3 = 3, which the unpacker does not render.
  EXPECT_EQ(Ft8Protocol::unpackMessage(t3), "类型3.0 消息");
  const std::array<std::uint8_t, 9> shortPayload{};
  // Nine bytes cannot hold 77 bits, so each of the three calls throws.
  EXPECT_THROW((void)Ft8Protocol::unpackMessage(shortPayload), std::out_of_range);
  EXPECT_THROW((void)Ft8Protocol::extractCrc(shortPayload), std::out_of_range);
  EXPECT_THROW((void)Ft8Protocol::computeCrc(shortPayload, 80), std::out_of_range);
}

TEST(Ft8ProtocolTest, AnyPayloadUnpacksWithoutThrowing) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    Payload77 p{};
    // Random bytes also set bits 77–79 and every unused field value.
    for (auto& b : p) b = static_cast<std::uint8_t>(rng());
    EXPECT_NO_THROW((void)Ft8Protocol::unpackMessage(p));
  }
}

}  // namespace
}  // namespace velkor::data::ft8
