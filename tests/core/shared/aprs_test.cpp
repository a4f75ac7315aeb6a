/*
 * Tests the APRS text helpers. Formatters build login, message and position lines: uncompressed
 * ddmm.mm positions and compressed base-91 ones with a symbol and course/speed/type bytes. They
 * strip CR, LF and NUL, and clamp out-of-range coordinates. The parser turns a "source>path:info"
 * line into a packet: uncompressed position reports (with optional timestamp, altitude and
 * course/speed) and messages are read, and everything else becomes "unsupported" with only the
 * source kept. Expected packets are built with local helpers, cross-checked against a fixture of
 * lines decoded by an independent decoder, and stress-tested with long and random input.
 */
#include "core/shared/aprs.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/shared/text/text.h"
#include "tests/support/tsv.h"

using namespace velkor::shared;
namespace text = velkor::shared::text;

namespace velkor::shared {
// Lets GoogleTest print packets with toString when an EXPECT_EQ on two packets fails.
void PrintTo(const AprsParsedPacket& p, std::ostream* os) { *os << toString(p); }
}  // namespace velkor::shared

TEST(AprsFormatTest, LoginLines) {
  // The SSID is appended with a dash only when non-empty. Blank software text falls back to
  // "Velkor", and " 1.0" is added when no version is given.
  EXPECT_EQ(Aprs::formatLogin("N0CALL", "9", "-1", "Velkor"), "user N0CALL-9 pass -1 vers Velkor 1.0");
  EXPECT_EQ(Aprs::formatLogin("N0CALL", "", "-1", "   "), "user N0CALL pass -1 vers Velkor 1.0");
  EXPECT_EQ(Aprs::formatLogin("N0CALL", "", "12345", " Velkor 2.3\t"), "user N0CALL pass 12345 vers Velkor 2.3");
  EXPECT_EQ(Aprs::formatCallSsid("bg1abc", "10"), "bg1abc-10");
  EXPECT_EQ(Aprs::READ_ONLY_PASSCODE, "-1");
}

TEST(AprsFormatTest, MessageLines) {
  // The addressee is padded to nine characters, and a message number is appended in braces only
  // when non-empty.
  EXPECT_EQ(Aprs::formatMessage("BLN1", "hello", ""), ":BLN1     :hello");
  EXPECT_EQ(Aprs::formatMessage("N0CALL-10", "hi", "12"), ":N0CALL-10:hi{12}");
  // An addressee longer than nine characters is written whole.
  EXPECT_EQ(Aprs::formatMessage("N0CALL-100", "x", ""), ":N0CALL-100:x");  // never cut
}

// A CR or LF typed by the user must not start a second line (a forged packet) at the server.
TEST(AprsFormatTest, LineBreaksAndNulNeverReachTheServer) {
  // The text holds CR, LF and an embedded NUL. The std::string concatenation keeps the NUL, which
  // a C string literal would end at.
  const std::string evil = std::string("hi\r\nN0CALL>APRS:!fake\n") + '\0' + "x";
  EXPECT_EQ(Aprs::formatMessage("BLN1\r", evil, "1\n2"), ":BLN1     :hiN0CALL>APRS:!fakex{12}");
  // After stripping, "Velkor\n2" becomes "Velkor2", which has no version, so " 1.0" is appended.
  EXPECT_EQ(Aprs::formatLogin("N0CALL\n", "9\r", "-1\r\n", "Velkor\n2"), "user N0CALL-9 pass -1 vers Velkor2 1.0");
  for (bool compressed : {false, true}) {
    const std::string line = Aprs::formatPosition(1, 2, "/\n", ">\r", evil, compressed);
    // The three-character length makes NUL part of the searched set.
    EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << line;
  }
}

TEST(AprsFormatTest, UncompressedPositions) {
  // 39.9042° gives 39° and 0.9042 × 60 = 54.252 minutes, written 54.25. Latitude uses two degree
  // digits and longitude three.
  EXPECT_EQ(Aprs::formatPosition(39.9042, 116.4074, "/", ">", "Velkor", false), "!3954.25N/11624.44E>Velkor");
  EXPECT_EQ(Aprs::formatPosition(-33.8688, -70.6693, "/", ">", "", false), "!3352.13S/07040.16W>");
  // Minutes that would round to 60.00 carry into the degrees.
  EXPECT_EQ(Aprs::formatPosition(10.99999, 0, "/", ">", "", false), "!1100.00N/00000.00E>");
  EXPECT_EQ(Aprs::formatPosition(89.99999, -179.999999, "/", ">", "", false), "!9000.00N/18000.00W>");
  // Negative zero is written as north and east.
  EXPECT_EQ(Aprs::formatPosition(-0.0, 0, "/", ">", "", false), "!0000.00N/00000.00E>");
  // Minutes are rounded half to even in hundredths: 5.5, 0.004 and 12.345 minutes.
  EXPECT_EQ(Aprs::formatPosition(5.5 / 60, 0.004 / 60, "/", ">", "", false), "!0005.50N/00000.00E>");
  EXPECT_EQ(Aprs::formatPosition(12.345 / 60, 0, "/", ">", "", false), "!0012.34N/00000.00E>");
}

// The compressed layout is '!', the table or overlay, four latitude characters, four longitude
// characters, the symbol code, two blank course/speed bytes and the type byte 'C'.
TEST(AprsFormatTest, CompressedPositionsCarryCourseSpeedTypeBytes) {
  // An overlay digit is written as a-j; letters and the two tables stay as they are.
  EXPECT_EQ(Aprs::formatPosition(0, 0, "0", "#", "", true), "!aNN!!NN!!#  C");
  EXPECT_EQ(Aprs::formatPosition(0, 0, "9", "#", "", true), "!jNN!!NN!!#  C");
  EXPECT_EQ(Aprs::formatPosition(0, 0, "A", "#", "", true), "!ANN!!NN!!#  C");
  EXPECT_EQ(Aprs::formatPosition(0, 0, "\\", "#", "", true), "!\\NN!!NN!!#  C");
  // In uncompressed form, the overlay digit stays a digit.
  EXPECT_EQ(Aprs::formatPosition(0, 0, "3", "#", "", false), "!0000.00N300000.00E#");
  EXPECT_EQ(Aprs::formatPosition(0, 0, "/", ">", "", true), "!/NN!!NN!!>  C");
  // -90 and -180 give the latitude "{{!!" and longitude "!!!!"; +90 and +180 give the reverse.
  EXPECT_EQ(Aprs::formatPosition(-90, -180, "/", ">", "", true), "!/{{!!!!!!>  C");
  EXPECT_EQ(Aprs::formatPosition(90, 180, "/", ">", "hi", true), "!/!!!!{{!!>  Chi");
  // Out-of-range and NaN coordinates are clamped instead of spilling past four digits.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Aprs::formatPosition(-1000, -1e300, "/", ">", "", true), "!/{{!!!!!!>  C");
  EXPECT_EQ(Aprs::formatPosition(1e9, 1e9, "/", ">", "", true), "!/!!!!{{!!>  C");
  // NaN is written like 0, matching the line for (0, 0) above.
  EXPECT_EQ(Aprs::formatPosition(nan, nan, "/", ">", "", true), "!/NN!!NN!!>  C");
}

// Lines checked with direwolf's decode_aprs (tools/gen_aprs_fixture.py): the same position
// within the format's resolution, the same symbol and the same comment.
TEST(AprsFormatTest, PositionsAsDirewolfReadsThem) {
  // The columns are 0 compressed flag, 1 latitude, 2 longitude, 3 table, 4 code, 5 comment, 6
  // expected line, 7 and 8 decoded latitude and longitude, and 10 decoded comment.
  const auto rows = velkor::testing::readTsv(VELKOR_FIXTURES_DIR "/aprs/positions_direwolf.tsv");
  ASSERT_EQ(rows.size(), 23u);
  for (const auto& f : rows) {
    ASSERT_EQ(f.size(), 11u) << f[0];
    const std::string& line = f[6];
    const bool compressed = f[0] == "1";
    const double lat = *text::parseDouble(f[1]);
    const double lon = *text::parseDouble(f[2]);
    EXPECT_EQ(Aprs::formatPosition(lat, lon, f[3], f[4], f[5], compressed), f[6]);
    // Uncompressed lines hold hundredths of a minute, 1/6000° ≈ 1.7e-4°, so rounding errs by at
    // most about 8.3e-5°. Compressed lines are finer.
    const double tolerance = compressed ? 1e-5 : 1e-4;
    EXPECT_NEAR(*text::parseDouble(f[7]), lat, tolerance) << line;
    EXPECT_NEAR(*text::parseDouble(f[8]), lon, tolerance) << line;
    EXPECT_EQ(f[10], f[5]);
    // Only uncompressed lines are parsed back, since the parser treats compressed positions as
    // unsupported.
    if (!compressed) {  // and our own reader agrees
      const auto p = Aprs::parsePacket("N0CALL>APRS:" + f[6]);
      EXPECT_NEAR(p.latitude, lat, 1e-4);
      EXPECT_EQ(p.symbolTable + p.symbolCode, f[3] + f[4]);
      EXPECT_EQ(p.comment, f[5]);
    }
  }
}

TEST(AprsFormatTest, HostPortAndFrequency) {
  using HP = std::pair<std::string, std::int32_t>;
  // Input is trimmed and split at the first colon. A port that is not a number gives the default,
  // and anything after the port is ignored.
  EXPECT_EQ(Aprs::parseHostPort("  rotate.aprs2.net ", 14580), HP("rotate.aprs2.net", 14580));
  EXPECT_EQ(Aprs::parseHostPort("host:abc", 14580), HP("host", 14580));
  EXPECT_EQ(Aprs::parseHostPort("host:14580:x", 1), HP("host", 14580));
  EXPECT_EQ(Aprs::parseHostPort("host:-5", 1), HP("host", -5));
  // A lone colon gives an empty host with the default port.
  EXPECT_EQ(Aprs::parseHostPort(":", 7), HP("", 7));

  // The first match wins: two or three digits, a point or comma, then three or four digits. Longer
  // runs are cut to fit, for example "1234.5678" becomes "234.5678" and "12.34567" becomes
  // "12.3456".
  EXPECT_EQ(Aprs::parseQrg("QRG 145.800 MHz"), "145.800");
  EXPECT_EQ(Aprs::parseQrg("438,500"), "438,500");
  EXPECT_EQ(Aprs::parseQrg("7.050"), std::nullopt);
  EXPECT_EQ(Aprs::parseQrg("1234.5678"), "234.5678");
  EXPECT_EQ(Aprs::parseQrg("in 145.825 out 435.350"), "145.825");
  EXPECT_EQ(Aprs::parseQrg("12.34567"), "12.3456");
  EXPECT_EQ(Aprs::parseQrg("14.07"), std::nullopt);
  EXPECT_EQ(Aprs::parseQrg(""), std::nullopt);
}

namespace {

// Builds the packet the parser should return for a position report, with hasPosition set.
AprsParsedPacket position(std::string source, double lat, double lon, std::string table, std::string code,
                          std::string comment) {
  AprsParsedPacket p;
  p.type = "position";
  p.source = std::move(source);
  p.latitude = lat;
  p.longitude = lon;
  p.symbolTable = std::move(table);
  p.symbolCode = std::move(code);
  p.comment = std::move(comment);
  p.hasPosition = true;
  return p;
}

// isAck and isRej follow the body's lower-case prefix, as the parser sets them.
AprsParsedPacket message(std::string source, std::string dest, std::string body, std::string number) {
  AprsParsedPacket p;
  p.type = "message";
  p.source = std::move(source);
  p.destination = std::move(dest);
  p.body = std::move(body);
  p.msgNumber = std::move(number);
  p.isAck = p.body.starts_with("ack");
  p.isRej = p.body.starts_with("rej");
  return p;
}

// Builds an unsupported packet: only the source is set and every other field keeps its default.
// The text form at the end shows type "unsupported", table "/" and code ">".
AprsParsedPacket unsupported(std::string source) {
  AprsParsedPacket p;
  p.source = std::move(source);
  return p;
}

}  // namespace

TEST(AprsParserTest, PositionReports) {
  // 4903.50N is 49 + 3.5/60 = 49.058333°, and 07201.75W is -(72 + 1.75/60) = -72.029167°.
  EXPECT_EQ(Aprs::parsePacket("N0CALL-9>APRS,TCPIP*:!4903.50N/07201.75W-Test"),
            position("N0CALL-9", 49.05833333333333, -72.02916666666667, "/", "-", "Test"));
  // Time stamps of all three kinds, with messaging "=" and "@".
  const auto expected = position("DB0XYZ", 49.05833333333333, -72.02916666666667, "/", ">", "mobile");
  // The zulu, local-hms and local-dhm timestamps with '@' or '/', and '=' with no timestamp, all
  // give the same packet.
  for (const char* info :
       {"@092345z4903.50N/07201.75W>mobile", "/092345z4903.50N/07201.75W>mobile", "@234517h4903.50N/07201.75W>mobile",
        "/092345/4903.50N/07201.75W>mobile", "=4903.50N/07201.75W>mobile"}) {
    EXPECT_EQ(Aprs::parsePacket(std::string("DB0XYZ>APDR16,TCPIP*,qAC,T2TOKYO:") + info), expected) << info;
  }
  // Southern and western hemispheres, alternate table, nothing after the symbol.
  EXPECT_EQ(Aprs::parsePacket("VK2XYZ-7>APRS:!3352.13S\\15112.56Ek"),
            position("VK2XYZ-7", -(33 + 52.13 / 60), 151 + 12.56 / 60, "\\", "k", ""));
  // 59.99 minutes is the largest that reads.
  EXPECT_EQ(Aprs::parsePacket("N0CALL>APRS:!4959.99N/07259.99W-"),
            position("N0CALL", 49 + 59.99 / 60, -(72 + 59.99 / 60), "/", "-", ""));
  // The position may stand later in the field once the first character says "position".
  EXPECT_EQ(Aprs::parsePacket("N0CALL>APRS:!!!4903.50N/07201.75Wn").type, "position");
}

TEST(AprsParserTest, AltitudeCourseAndSpeed) {
  // "/A=001234" is feet: 1234 × 0.3048 = 376.1232 m. Course 123 and speed 45 come from the data
  // right after the symbol but stay in the comment, while the altitude fields are taken out.
  const auto p = Aprs::parsePacket("N0CALL>APRS:!4903.50N/07201.75W>123/045/A=001234 hello /A=001234");
  EXPECT_DOUBLE_EQ(p.altitudeMeters, 376.1231994282927);
  EXPECT_EQ(p.course, 123);
  EXPECT_EQ(p.speedKnots, 45);
  EXPECT_EQ(p.comment, "123/045 hello");
  // A signed altitude is not read, and "12/345" later in the comment is not taken as course and
  // speed.
  const auto q = Aprs::parsePacket("N0CALL>APRS:!4903.50N/07201.75W>/A=-00012 no alt 12/345");
  EXPECT_EQ(q.altitudeMeters, 0);
  EXPECT_EQ(q.course, 0);
  EXPECT_EQ(q.comment, "/A=-00012 no alt 12/345");
}

TEST(AprsParserTest, MessagesAcksAndRejects) {
  // Addressee padding is trimmed, and "{12" without a closing brace still gives the number.
  EXPECT_EQ(Aprs::parsePacket("N0CALL>APRS::BLN1     :hello{12"), message("N0CALL", "BLN1", "hello", "12"));
  EXPECT_EQ(Aprs::parsePacket("N0CALL>APRS::N0CALL-10:ack12"), message("N0CALL", "N0CALL-10", "ack12", ""));
  // A brace group on an ack or rej line, or one longer than five characters, stays in the body
  // with no number.
  EXPECT_EQ(Aprs::parsePacket("N0CALL>APRS::N0CALL-10:rej7{AB}"), message("N0CALL", "N0CALL-10", "rej7{AB}", ""));
  EXPECT_EQ(Aprs::parsePacket("N0CALL>APRS::N0CALL-10:hi{ABCDEF"), message("N0CALL", "N0CALL-10", "hi{ABCDEF", ""));
  EXPECT_EQ(Aprs::parsePacket("N0CALL>APRS::N0CALL-10:"), message("N0CALL", "N0CALL-10", "", ""));
  // Without the colon after the addressee, the line is not a message.
  EXPECT_EQ(Aprs::parsePacket("N0CALL>APRS::N0CALL-10"), unsupported("N0CALL"));
  EXPECT_EQ(Aprs::parsePacket("BG1ABC-5>APRS,TCPIP*::BG2DEF   :你好{3"), message("BG1ABC-5", "BG2DEF", "你好", "3"));
  const auto ack = Aprs::parsePacket("KB2ICI-14>APRS::WU2Z     :ack003");
  EXPECT_TRUE(ack.isAck);
  EXPECT_FALSE(ack.isRej);
  EXPECT_FALSE(Aprs::parsePacket("N0CALL>APRS::N0CALL-10:ACK1").isAck);  // case matters
}

TEST(AprsParserTest, EverythingElseIsUnsupported) {
  // Compressed, Mic-E, object and status formats, malformed coordinates, a missing symbol, and
  // lines with no source are all unsupported. The source is kept as found before '>' or the first
  // ':' or, with neither, the whole line.
  const std::pair<const char*, const char*> cases[] = {
      {"N0CALL>APRS", "N0CALL"},
      {"N0CALL-1 no header at all", "N0CALL-1 no header at all"},
      {"N0CALL>APRS:", "N0CALL"},
      {"N0CALL>APRS:!/5L!!<*e7>7P[", "N0CALL"},                         // compressed
      {"N0CALL>APRS:`(_fn\"Oj/]", "N0CALL"},                            // Mic-E
      {"N0CALL>APRS:;LEADER   *092345z4903.50N/07201.75W>", "N0CALL"},  // object
      {"N0CALL>APRS:>status text", "N0CALL"},
      {"N0CALL>APRS:!4903.5N/07201.75W-", "N0CALL"},
      {"N0CALL>APRS:!4903.50N/07201.75W", "N0CALL"},    // no symbol code
      {"N0CALL>APRS:!4903.50N\n07201.75W-", "N0CALL"},  // line end as symbol
      {"NOHEADER:!", "NOHEADER"},
      {"N0CALL>APRS:TheNet X-1J4  (BFLD)!4903.50N/07201.75Wn", "N0CALL"},  // first character
      // Minutes of 60 or more are no coordinate, as direwolf's decode_aprs refuses them.
      {"N0CALL>APRS:!4963.50N/07201.75W-", "N0CALL"},
      {"N0CALL>APRS:!4903.50N/07260.00W-", "N0CALL"},
      {"N0CALL>APRS:@092345z4960.00N/07201.75W>", "N0CALL"},
      // No sender: nobody to show or answer.
      {">APRS:!4903.50N/07201.75W-Test", ""},
      {">APRS::N0CALL   :hello{1", ""},
      {":!4903.50N/07201.75W-", ""},
  };
  for (const auto& [line, source] : cases) {
    EXPECT_EQ(Aprs::parsePacket(line), unsupported(source)) << line;
  }
}

TEST(AprsParserTest, HostileLinesNeverCrash) {
  // 64 KiB lines of repeated near-matches, invalid UTF-8 and random bytes.
  const std::string big(65536, '!');
  // 64 KiB of '!' and of repeated almost-positions must still finish as unsupported.
  EXPECT_EQ(Aprs::parsePacket("A>B:" + big).type, "unsupported");
  std::string nearMiss = "A>B:!";
  while (nearMiss.size() < 65536) nearMiss += "4903.50N/07201.75";
  EXPECT_EQ(Aprs::parsePacket(nearMiss).type, "unsupported");
  std::string longMessage = "A>B::N0CALL-10:" + std::string(65536, 'x') + "{1";
  // A 64 KiB body still yields its trailing message number.
  EXPECT_EQ(Aprs::parsePacket(longMessage).msgNumber, "1");
  const auto latin1 = Aprs::parsePacket("A>B:!4903.50N/07201.75W-caf\xE9");
  // The invalid byte 0xE9 becomes the UTF-8 replacement character U+FFFD in the comment.
  EXPECT_EQ(latin1.comment, "caf\xEF\xBF\xBD");
  // The fixed seed makes the 2000 random lines the same on every run.
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::string s(rng() % 200, '\0');
    // Half the bytes come from characters that steer the parser and half are arbitrary. The text
    // form of every result must be valid UTF-8.
    for (char& c : s) c = static_cast<char>(rng() % 2 ? "!:=/@>0123456789.NSEW{a"[rng() % 23] : rng());
    const auto p = Aprs::parsePacket(s);
    EXPECT_TRUE(text::isValidUtf8(toString(p)));
  }
}

TEST(AprsRecordsTest, TextForms) {
  // Doubles print with a ".0" when whole, booleans print as false or true, and empty strings print
  // as nothing.
  EXPECT_EQ(toString(unsupported("N0CALL")),
            "AprsParsedPacket(type=unsupported, source=N0CALL, destination=, body=, msgNumber=, "
            "isAck=false, isRej=false, latitude=0.0, longitude=0.0, symbolTable=/, symbolCode=>, "
            "comment=, altitudeMeters=0.0, course=0, speedKnots=0, hasPosition=false)");
  EXPECT_EQ(toString(AprsStationInfo{"N0CALL", 1.5, -2, "/", ">", "hi", 10, 90, 5}),
            "AprsStationInfo(callsign=N0CALL, latitude=1.5, longitude=-2.0, symbolTable=/, "
            "symbolCode=>, comment=hi, altitudeMeters=10.0, course=90, speedKnots=5)");
}
