/*
 * Tests QsoExporter's two log formats, ADI (length-prefixed ASCII tags) and ADX (XML), along with
 * frequency text, date fields, file-name suggestion and format selection. Helpers build a baseline
 * record and strip the ADI header. Two independent readers check the output: expectWellFormedAdx
 * walks the fixed, indented ADX layout element by element, and readAdiBack follows each declared
 * byte count the way a length-driven reader would. Hostile and random records are run through both
 * readers. The hostile output is also compared byte for byte with stored fixture files, which
 * setting an environment variable rewrites first.
 */
#include "core/shared/qso_exporter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/shared/text/text.h"

using namespace velkor::shared;
namespace text = velkor::shared::text;

namespace {

// Milliseconds since the Unix epoch; the name gives the UTC date and time the exporter is expected
// to print.
constexpr std::int64_t T_2024_01_02_030405 = 1704164645000;

// Baseline record used by most tests; its received report of -99 is left out of the expected ADI,
// as a sent report of -99 is later.
QsoRecord sample() {
  QsoRecord r;
  r.callsign = "N0CALL";
  r.grid = "OM89";
  r.reportSent = "-10";
  r.reportReceived = "-99";
  r.bandName = "20m";
  r.freqHz = 14074000;
  // An empty mode is exported as FT8 in the expected output.
  r.mode = "";
  r.qsoTime = T_2024_01_02_030405;
  r.isComplete = true;
  return r;
}

std::string adiBody(const std::vector<QsoRecord>& records) {
  const std::string all = QsoExporter::exportAdif(records);
  // Adding 6, the length of "<EOH>\n", makes the result start at the first record.
  return all.substr(all.find("<EOH>\n") + 6);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Records whose every text field is hostile: markup, entities, control characters, invalid
// UTF-8, non-characters, CJK and emoji.
std::vector<QsoRecord> hostileRecords() {
  // Each string targets a different hazard: tag look-alikes, entities, control bytes, code points
  // XML forbids, invalid UTF-8 and multi-byte text.
  const std::string nasty[] = {
      "a<b & c>d",
      "<EOR><call:3>BAD",
      std::string("x\0y\x01\x1F\x7F", 6) + "\r\n\t",
      "\xEF\xBF\xBE\xEF\xBF\xBF\xC2\x85\xED\xA0\x80",  // U+FFFE, U+FFFF, U+0085, a surrogate
      "\xFF\xC3(&amp;\"'",
      "中文 😀 ]]> <!-- -->",
  };
  std::vector<QsoRecord> out;
  for (const auto& s : nasty) {
    QsoRecord r = sample();
    // The leading letter keeps the callsign non-blank, so no hostile record is skipped as a
    // blank-callsign record would be.
    r.callsign = "B" + s;
    r.grid = s;
    r.reportSent = s;
    r.reportReceived = s;
    r.bandName = s;
    r.mode = s;
    r.operator_ = s;
    r.myGrid = s;
    r.comment = s;
    out.push_back(r);
  }
  return out;
}

// A minimal check of the ADX layout: every record element is <NAME>text</NAME> whose text
// holds only XML characters, no markup and only the entities the exporter writes.
void expectWellFormedAdx(const std::string& xml) {
  // The records block must exist; adding 12 skips exactly "  <RECORDS>\n".
  std::size_t pos = xml.find("  <RECORDS>\n");
  ASSERT_NE(pos, std::string::npos);
  pos += 12;
  // Each record opens with a 13-byte line; the loop stops at the first line that is not a record
  // opener.
  while (xml.compare(pos, 13, "    <RECORD>\n") == 0) {
    pos += 13;
    // Field lines start with six spaces and "<", so the name runs from byte 7 of the line up to
    // the first ">".
    while (xml.compare(pos, 7, "      <") == 0) {
      const std::size_t nameEnd = xml.find('>', pos);
      const std::string name = xml.substr(pos + 7, nameEnd - pos - 7);
      // The body ends at the next "<", so a raw "<" left in field text makes the closing-tag check
      // below fail.
      const std::size_t bodyEnd = xml.find('<', nameEnd);
      const std::string body = xml.substr(nameEnd + 1, bodyEnd - nameEnd - 1);
      const std::string close = "</" + name + ">\n";
      ASSERT_EQ(xml.compare(bodyEnd, close.size(), close), 0) << name << ": " << body;
      // A raw ">" is rejected too, even though XML would allow it in text.
      ASSERT_EQ(body.find('>'), std::string::npos) << body;
      for (auto amp = body.find('&'); amp != std::string::npos; amp = body.find('&', amp + 1)) {
        const std::string_view rest = std::string_view(body).substr(amp);
        // Only these four references may appear; "&#xD;" is a carriage return written as a
        // character reference, which XML parsers keep instead of normalising it away as they do a
        // raw one.
        ASSERT_TRUE(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
                    rest.starts_with("&#xD;"))
            << body;
      }
      ASSERT_TRUE(text::isValidUtf8(body));
      for (std::size_t at = 0; at < body.size();) {
        const char32_t cp = text::decodeUtf8(body, at);
        // The accepted set is XML 1.0's Char range minus a raw carriage return: surrogates,
        // U+FFFE, U+FFFF and the C0 controls other than tab and newline are all rejected.
        ASSERT_TRUE(cp == 0x9 || cp == 0xA || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
                    cp >= 0x10000)
            << body;
      }
      // Moves past the closing tag and its newline to the next field line.
      pos = bodyEnd + close.size();
    }
    ASSERT_EQ(xml.compare(pos, 14, "    </RECORD>\n"), 0);
    pos += 14;
  }
  // After the last record, only the closing lines of the document may remain.
  EXPECT_EQ(xml.substr(pos), "  </RECORDS>\n</ADX>\n");
}

// Reads the ADI back as a byte-counting reader does and checks that every value is printable
// ASCII without tag brackets. Returns the number of records.
int readAdiBack(const std::string& s) {
  // Adding 5 skips "<EOH>"; header fields before it are not checked.
  std::size_t pos = s.find("<EOH>") + 5;
  int records = 0;
  while ((pos = s.find('<', pos)) != std::string::npos) {
    const std::size_t close = s.find('>', pos);
    const std::string tag = s.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    // End-of-record markers carry no length and no value.
    if (tag == "EOR") {
      ++records;
      continue;
    }
    const auto colon = tag.find(':');
    EXPECT_NE(colon, std::string::npos);
    // The number after the colon is the value's length in bytes; a missing colon or a non-numeric
    // length fails the test.
    const auto len = text::parseInt32(tag.substr(colon + 1));
    EXPECT_TRUE(len.has_value());
    // The value is taken by byte count rather than by searching for the next "<", so a wrong
    // declared length shows up as a misplaced newline.
    const std::string value = s.substr(pos, static_cast<std::size_t>(*len));
    for (char c : value) EXPECT_TRUE(c >= 0x20 && c <= 0x7E && c != '<' && c != '>') << tag << ": " << value;
    // The declared length ends exactly at the line end.
    EXPECT_EQ(s[pos + static_cast<std::size_t>(*len)], '\n');
    // Skipping by the declared length keeps any "<" inside a value from being read as a tag.
    pos += *len;
  }
  return records;
}

}  // namespace

TEST(QsoExporterTest, AdiOfOneRecord) {
  // Field order is fixed, and the frequency is printed in MHz with trailing zeros dropped
  // (14074000 Hz becomes 14.074).
  EXPECT_EQ(adiBody({sample()}),
            "<call:6>N0CALL\n<gridsquare:4>OM89\n<rst_sent:3>-10\n<band:3>20m\n<freq:6>14.074\n"
            "<mode:3>FT8\n<qso_date:8>20240102\n<time_on:6>030405\n<qso_complete:1>Y\n<EOR>\n");
  // An empty record list still yields the full header and nothing after it.
  EXPECT_EQ(QsoExporter::exportAdif({}),
            "Velkor QSO log export (ADIF 3.1.4)\n<adif_ver:5>3.1.4\n<programid:6>Velkor\n<EOH>\n");
}

TEST(QsoExporterTest, AdiOptionalFieldsAndSanitising) {
  QsoRecord r = sample();
  r.grid = " ";  // blank: left out
  r.reportSent = "-99";
  r.reportReceived = "+05";
  r.mode = "FT4";
  r.isComplete = false;
  // The operator is trimmed, then written both as operator and as station_callsign.
  r.operator_ = " bg1abc ";
  r.myGrid = "中";  // present, sanitised to nothing: written with length 0
  // ADI removes "<" and ">" but keeps "&", so the comment becomes "ab & cd", 7 bytes.
  r.comment = "a<b & c>d";
  // A sent report of -99 is left out, while "+05" is kept as rst_rcvd.
  EXPECT_EQ(adiBody({r}),
            "<call:6>N0CALL\n<rst_rcvd:3>+05\n<band:3>20m\n<freq:6>14.074\n<mode:3>FT4\n"
            "<qso_date:8>20240102\n<time_on:6>030405\n<operator:6>bg1abc\n"
            "<station_callsign:6>bg1abc\n<my_gridsquare:0>\n<comment:7>ab & cd\n<EOR>\n");
  // Only non-ASCII: the callsign is not blank (written empty), the comment is dropped.
  r.callsign = "测试";
  r.comment = "你好";
  const std::string body = adiBody({r});
  EXPECT_TRUE(body.starts_with("<call:0>\n")) << body;
  EXPECT_EQ(body.find("<comment"), std::string::npos);
  // Blank callsigns are skipped.
  r.callsign = " \t";
  // The whole record is left out, so nothing follows the header.
  EXPECT_EQ(adiBody({r}), "");
}

// ADI is ASCII: band and mode are cleaned like every other field, so a reader that counts
// bytes keeps its place.
TEST(QsoExporterTest, AdiBandAndModeAreAscii) {
  QsoRecord r = sample();
  // Trimming and dropping non-ASCII leave only "2", so the tag declares length 1.
  r.bandName = " 2米😀 ";
  // Brackets and the newline are removed, leaving FT8.
  r.mode = "<FT8>\n";
  const std::string body = adiBody({r});
  EXPECT_NE(body.find("<band:1>2\n"), std::string::npos) << body;
  EXPECT_NE(body.find("<mode:3>FT8\n"), std::string::npos) << body;
  // After the non-ASCII part is dropped, the space left at the end is trimmed away too.
  r.mode = "FT8 数字";
  EXPECT_NE(adiBody({r}).find("<mode:3>FT8\n"), std::string::npos);
  // A mode that cleans to nothing falls back to FT8, as an empty mode does.
  r.mode = "<>";
  EXPECT_NE(adiBody({r}).find("<mode:3>FT8\n"), std::string::npos);
}

TEST(QsoExporterTest, AdxOfOneRecord) {
  QsoRecord r = sample();
  r.operator_ = "BG1ABC";
  r.myGrid = "OM89ev";
  r.comment = "a<b & c>d \"q\"";
  r.reportReceived = "-12";
  // ADX uses its own field order: station callsign before operator, both reports after the grids,
  // and the comment written as COMMENT_INTL with "<", "&" and ">" escaped and quotes left as they
  // are.
  EXPECT_EQ(QsoExporter::exportXml({r}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n  <HEADER>\n"
            "    <ADIF_VER>3.1.4</ADIF_VER>\n    <PROGRAMID>Velkor</PROGRAMID>\n  </HEADER>\n"
            "  <RECORDS>\n    <RECORD>\n"
            "      <CALL>N0CALL</CALL>\n      <GRIDSQUARE>OM89</GRIDSQUARE>\n      <BAND>20m</BAND>\n"
            "      <FREQ>14.074</FREQ>\n      <MODE>FT8</MODE>\n      <QSO_DATE>20240102</QSO_DATE>\n"
            "      <TIME_ON>030405</TIME_ON>\n      <STATION_CALLSIGN>BG1ABC</STATION_CALLSIGN>\n"
            "      <OPERATOR>BG1ABC</OPERATOR>\n      <MY_GRIDSQUARE>OM89ev</MY_GRIDSQUARE>\n"
            "      <RST_SENT>-10</RST_SENT>\n      <RST_RCVD>-12</RST_RCVD>\n"
            "      <COMMENT_INTL>a&lt;b &amp; c&gt;d \"q\"</COMMENT_INTL>\n"
            "      <QSO_COMPLETE>Y</QSO_COMPLETE>\n    </RECORD>\n  </RECORDS>\n</ADX>\n");
  EXPECT_EQ(QsoExporter::exportXml({}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n  <HEADER>\n"
            "    <ADIF_VER>3.1.4</ADIF_VER>\n    <PROGRAMID>Velkor</PROGRAMID>\n  </HEADER>\n"
            "  <RECORDS>\n  </RECORDS>\n</ADX>\n");
  // Unlike ADI, ADX keeps non-ASCII callsign and comment text unchanged.
  r.callsign = "测试";
  r.comment = "你好";
  const std::string xml = QsoExporter::exportXml({r});
  EXPECT_NE(xml.find("<CALL>测试</CALL>"), std::string::npos);
  EXPECT_NE(xml.find("<COMMENT_INTL>你好</COMMENT_INTL>"), std::string::npos);
}

// Pinned output for hostile text, checked with xmllint by tools/gen_qso_fixture.sh (which
// runs this test with VELKOR_UPDATE_FIXTURES=1 to rewrite the files).
TEST(QsoExporterTest, HostileTextStaysWellFormed) {
  const auto records = hostileRecords();
  const std::string adx = QsoExporter::exportXml(records);
  const std::string adi = QsoExporter::exportAdif(records);
  const std::string dir = VELKOR_FIXTURES_DIR "/qso/";
  // With the variable set, the fixtures are rewritten before the comparisons, so those comparisons
  // check against what was just written; the layout and read-back checks still run.
  if (std::getenv("VELKOR_UPDATE_FIXTURES") != nullptr) {
    std::ofstream(dir + "hostile.adx", std::ios::binary) << adx;
    std::ofstream(dir + "hostile.adi", std::ios::binary) << adi;
  }
  EXPECT_EQ(adx, readFile(dir + "hostile.adx"));
  EXPECT_EQ(adi, readFile(dir + "hostile.adi"));
  expectWellFormedAdx(adx);
  // All six hostile records survive, since each has a non-blank callsign.
  EXPECT_EQ(readAdiBack(adi), 6);
}

TEST(QsoExporterTest, RandomTextStaysWellFormed) {
  // The fixed seed makes the 300 random records the same on every run.
  std::mt19937 rng(11);
  std::vector<QsoRecord> records;
  for (int i = 0; i < 300; ++i) {
    auto junk = [&] {
      std::string s(rng() % 12, '\0');
      // Two characters in three are picked from the literal's 14 bytes, its terminating NUL
      // included; the rest are arbitrary byte values.
      for (char& c : s) c = static_cast<char>(rng() % 3 ? "<>&;\"'\r\n\t\x01 A9"[rng() % 14] : rng());
      return s;
    };
    // Positional order: callsign, grid, both reports, band, frequency, mode, time, complete flag,
    // operator, my grid, comment; the "K" prefix keeps every callsign non-blank, so all 300
    // records are exported.
    QsoRecord r{"K" + junk(),     junk(),
                junk(),           junk(),
                junk(),           static_cast<std::int64_t>(rng()),
                junk(),           static_cast<std::int64_t>(rng()) * 1000,
                (rng() & 1) != 0, junk(),
                junk(),           junk()};
    records.push_back(r);
  }
  const std::string adx = QsoExporter::exportXml(records);
  expectWellFormedAdx(adx);
  EXPECT_EQ(readAdiBack(QsoExporter::exportAdif(records)), 300);

  // With xmllint at hand, the real parser agrees.
  if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint not installed";
  const std::string path = ::testing::TempDir() + "velkor_random.adx";
  std::ofstream(path, std::ios::binary) << adx;
  // xmllint with --noout exits with status 0 only when the file parses.
  EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
  std::remove(path.c_str());
}

TEST(QsoExporterTest, FrequencyText) {
  // Hertz are printed as MHz with six fixed decimals, trailing zeros trimmed and the point dropped
  // when nothing is left after it, as 10489750500 becomes 10489.7505; the int64 extremes show the
  // sign is handled without overflow.
  const std::pair<std::int64_t, const char*> cases[] = {
      {14074000, "14.074"},
      {7000000, "7"},
      {144390000, "144.39"},
      {1, "0.000001"},
      {0, "0"},
      {-1, "-0.000001"},
      {-7074000, "-7.074"},
      {10489750500, "10489.7505"},
      {INT64_MIN, "-9223372036854.775808"},
      {INT64_MAX, "9223372036854.775807"},
  };
  for (const auto& [hz, textMhz] : cases) EXPECT_EQ(QsoExporter::formatMhz(hz), textMhz) << hz;
}

TEST(QsoExporterTest, DatesFormatsAndFileNames) {
  QsoRecord r = sample();
  // One millisecond before the epoch prints as the last second before it, so times are floored
  // rather than truncated toward zero.
  r.qsoTime = -1;
  EXPECT_NE(adiBody({r}).find("<qso_date:8>19691231\n<time_on:6>235959\n"), std::string::npos);
  r.qsoTime = 951782400000;  // 2000-02-29
  EXPECT_NE(adiBody({r}).find("<qso_date:8>20000229\n<time_on:6>000000\n"), std::string::npos);
  r.qsoTime = INT64_MIN;  // far outside any log, but no crash
  EXPECT_FALSE(adiBody({r}).empty());

  const std::int64_t t = 1740816309000;  // 2025-03-01 08:05:09 UTC
  // Only the exact lowercase "xml" selects ADX; every other format string, including "XML" and
  // "adx", selects ADI, both for the file name and for exportRecords.
  EXPECT_EQ(QsoExporter::suggestFilename("adi", t), "Velkor_QSO_20250301_080509.adi");
  EXPECT_EQ(QsoExporter::suggestFilename("xml", t), "Velkor_QSO_20250301_080509.xml");
  EXPECT_EQ(QsoExporter::suggestFilename("XML", t), "Velkor_QSO_20250301_080509.adi");
  EXPECT_EQ(QsoExporter::exportRecords({sample()}, "XML"), QsoExporter::exportAdif({sample()}));
  EXPECT_EQ(QsoExporter::exportRecords({sample()}, "adx"), QsoExporter::exportAdif({sample()}));
  EXPECT_EQ(QsoExporter::exportRecords({sample()}, "xml"), QsoExporter::exportXml({sample()}));
}

TEST(QsoExporterTest, RecordTextForm) {
  EXPECT_EQ(toString(sample()),
            "QsoRecord(callsign=N0CALL, grid=OM89, reportSent=-10, reportReceived=-99, bandName=20m, "
            "freqHz=14074000, mode=, qsoTime=1704164645000, isComplete=true, operator=null, "
            "myGrid=null, comment=null)");
}
