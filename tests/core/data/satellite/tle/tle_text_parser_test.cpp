/*
 * Tests TleTextParser::parse, which turns downloaded text into TleRecords: two-line element sets,
 * each optionally preceded by a name line. The checks cover trimming, name fallback, line
 * separators, rejection of a malformed set without losing its neighbours, duplicate catalogue
 * numbers, and text that holds no set at all.
 */
#include "core/data/satellite/tle/tle_text_parser.h"

#include <string>

#include <gtest/gtest.h>

using velkor::data::satellite::tle::TleRecord;
using velkor::data::satellite::tle::TleTextParser;

namespace {

// Full-length reference element lines; the tests below shorten or alter copies of them.
const std::string ISS1 = "1 25544U 98067A   24001.50000000  .00016717  00000-0  10270-3 0  9005";
const std::string ISS2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579 12345";
const std::string AO7_1 = "1 07530U 74089B   24001.13411111 -.00000035  00000-0  10000-3 0  9993";
const std::string AO7_2 = "2 07530 101.9973 175.0547 0012283 316.7012 164.9318 12.53690327256543";
const std::string SAT5_1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
const std::string SAT5_2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";

// Puts the separator after every line, the last one included.
std::string join(std::initializer_list<std::string> lines, const std::string& sep = "\n") {
  std::string out;
  for (const auto& l : lines) out += l + sep;
  return out;
}

}  // namespace

TEST(TleTextParser, ThreeLineSetKeepsNameAndTrimmedLines) {
  // Blanks around the name and after an element line are trimmed; the record holds the stripped
  // lines.
  const auto records = TleTextParser::parse("  ISS (ZARYA)  \n" + ISS1 + "   \n" + ISS2 + "\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (TleRecord{"ISS (ZARYA)", 25544, ISS1, ISS2}));
  const auto lines = records[0].lines();
  EXPECT_EQ(lines[0], "ISS (ZARYA)");
  EXPECT_EQ(lines[1], ISS1);
  EXPECT_EQ(lines[2], ISS2);
}

TEST(TleTextParser, NamesFallBackToCatalogueColumns) {
  // Without a name line, and for sets that follow each other directly (the line before is an
  // element line), the name comes from the catalogue columns; leading zeros stay.
  const auto records = TleTextParser::parse(join({ISS1, ISS2, SAT5_1, SAT5_2}));
  // SAT5_1 follows ISS2 directly, so its line before is an element line and it gets no name.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "NORAD 25544");
  EXPECT_EQ(records[1].name, "NORAD 00005");
  EXPECT_EQ(records[1].norad, 5);
  // A blank line between name and line 1 also drops the name.
  const auto blank = TleTextParser::parse(join({"ISS", "", ISS1, ISS2}));
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_EQ(blank[0].name, "NORAD 25544");
  // A name line beginning with "0 " is taken whole.
  const auto zero = TleTextParser::parse(join({"0 ISS", ISS1, ISS2}));
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0].name, "0 ISS");
}

TEST(TleTextParser, LineSeparators) {
  // CRLF reads like LF. A lone CR is not a line break, so the whole text is one line and yields
  // nothing.
  EXPECT_EQ(TleTextParser::parse(join({"ISS", ISS1, ISS2}, "\r\n")), TleTextParser::parse(join({"ISS", ISS1, ISS2})));
  EXPECT_EQ(TleTextParser::parse(join({"ISS", ISS1, ISS2}, "\r\n")).size(), 1u);
  EXPECT_TRUE(TleTextParser::parse(join({"ISS", ISS1, ISS2}, "\r")).empty());
  // No trailing line feed on the last line.
  EXPECT_EQ(TleTextParser::parse("ISS\n" + ISS1 + "\n" + ISS2).size(), 1u);
}

TEST(TleTextParser, BadSetsAreDroppedOthersKept) {
  const std::string short1 = ISS1.substr(0, 68);
  // Trailing blanks are trimmed before the length check.
  const std::string padded = short1 + "   ";  // trailing blanks are trimmed before counting
  std::string letters = AO7_1;
  letters.replace(2, 5, "0A530");
  std::string zeroCatalog = AO7_1;
  zeroCatalog.replace(2, 5, "00000");
  std::string badInclination = AO7_2;
  badInclination[10] = 'x';
  const std::string nonAscii = "2 07530 1°1.9973 175.0547 0012283 316.7012 164.9318 12.53690327256543";

  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"68-character line 1", join({"A", short1, ISS2})},
      {"padded to 69 only by blanks", join({"A", padded, ISS2})},
      {"68-character line 2", join({"A", ISS1, ISS2.substr(0, 68)})},
      {"letters in the catalogue columns", join({"A", letters, AO7_2})},
      {"catalogue number 00000", join({"A", zeroCatalog, AO7_2})},
      {"letter in the inclination", join({"A", AO7_1, badInclination})},
      {"non-ASCII in a numeric column", join({"A", AO7_1, nonAscii})},
      {"blank line inside the set", join({"A", AO7_1, "", AO7_2})},
      {"indented line 1", join({"A", " " + AO7_1, AO7_2})},
      {"line 2 before line 1", join({"A", AO7_2, AO7_1})},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(TleTextParser::parse(c.text).empty()) << c.what;
    // The same bad set between two good ones costs only itself.
    const auto mixed = TleTextParser::parse(join({"ISS", ISS1, ISS2}) + c.text + join({"SAT 5", SAT5_1, SAT5_2}));
    ASSERT_EQ(mixed.size(), 2u) << c.what;
    EXPECT_EQ(mixed[0].norad, 25544) << c.what;
    EXPECT_EQ(mixed[1].norad, 5) << c.what;
  }
}

TEST(TleTextParser, DuplicateNumbersKeepFirstPositionLastValue) {
  const std::string later1 = "1 25544U 98067A   24002.50000000  .00016717  00000-0  10270-3 0  9005";
  // ISS appears twice, with AO-7 in between.
  const auto records =
      TleTextParser::parse(join({"ISS OLD", ISS1, ISS2, "AO-7", AO7_1, AO7_2, "ISS NEW", later1, ISS2}));
  ASSERT_EQ(records.size(), 2u);
  // The duplicate keeps the first one's position, index 0, but takes the later name and lines.
  EXPECT_EQ(records[0], (TleRecord{"ISS NEW", 25544, later1, ISS2}));
  EXPECT_EQ(records[1].name, "AO-7");
}

TEST(TleTextParser, UnusableTextGivesEmptyList) {
  EXPECT_TRUE(TleTextParser::parse("").empty());
  EXPECT_TRUE(TleTextParser::parse(ISS1).empty());
  EXPECT_TRUE(TleTextParser::parse("\n\n\n").empty());
  // Contains lines starting with "1 " and "2 ", but they are far too short to be element lines.
  const std::string html =
      "<!DOCTYPE html>\n<html><head><title>Maintenance</title></head>\n<body>\n"
      "<p>1 2 3</p>\n<p>2 3 4</p>\n</body></html>\n";
  EXPECT_TRUE(TleTextParser::parse(html).empty());
  EXPECT_TRUE(TleTextParser::parse("名称\n1 卫星\n2 卫星\n").empty());
  // The explicit length keeps the embedded zero byte in the string.
  EXPECT_TRUE(TleTextParser::parse(std::string("\xff\xfe\x00\x01\n1 \x80\n2 \xc3", 13)).empty());
}

TEST(TleTextParser, NonAsciiNameIsKept) {
  const auto records = TleTextParser::parse(join({"希望一号 HO-113", ISS1, ISS2}));
  ASSERT_EQ(records.size(), 1u);
  // A non-ASCII name line is kept byte for byte.
  EXPECT_EQ(records[0].name, "希望一号 HO-113");
}
