/*
 * Tests the Maidenhead calculator: encoding latitude and longitude into six-character locators at
 * known places and at the corners of the range, agreement with a 400-point fixture, range errors,
 * decoding to subsquare centres, and error texts that name the offending character. errorOf turns
 * a thrown std::invalid_argument into its message so each test can compare exact strings.
 */
#include "core/data/zone/maidenhead_calculator.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/shared/text/text.h"

namespace mh = velkor::data::zone::MaidenheadCalculator;

namespace {

// Only std::invalid_argument is caught, so any other exception still fails the test; when nothing
// is thrown the "<no error>" sentinel makes a comparison against an expected message fail visibly.
std::string errorOf(auto&& fn) {
  try {
    fn();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "<no error>";
}

}  // namespace

TEST(MaidenheadCalculatorTest, CalculatesKnownPlacesAndCorners) {
  struct Case {
    double lat, lon;
    const char* locator;
  };
  // The corner cases show the upper edges are kept inside the grid: (90, 180) gives RR99xx, the
  // last subsquare, and the mixed corners give AR09ax and RA90xa.
  const Case cases[] = {
      {0, 0, "JJ00aa"},
      {90, 180, "RR99xx"},
      {-90, -180, "AA00aa"},
      {39.9042, 116.4074, "OM89ev"},
      {51.5, -0.1276, "IO91wm"},
      {40.7128, -74.006, "FN20xr"},
      {-33.8688, 151.2093, "QF56od"},
      {90, -180, "AR09ax"},
      {-90, 180, "RA90xa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mh::calculate(c.lat, c.lon), c.locator) << c.lat << "," << c.lon;
  }
}

// Random interior points against Hamlib's longlat2locator (tools/gen_maidenhead_fixture.py).
TEST(MaidenheadCalculatorTest, AgreesWithHamlibOnRandomPoints) {
  std::ifstream in(VELKOR_FIXTURES_DIR "/zone/maidenhead_hamlib.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with '#' are skipped, so only data lines count toward the
    // total of 400.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string lat, lon, locator;
    fields >> lat >> lon >> locator;
    const double la = *velkor::shared::text::parseDouble(lat);
    const double lo = *velkor::shared::text::parseDouble(lon);
    EXPECT_EQ(mh::calculate(la, lo), locator) << line;
    // The decoded centre lies inside the same subsquare.
    const auto [cLat, cLon] = mh::decode(locator);
    EXPECT_EQ(mh::calculate(cLat, cLon), locator);
    ++checked;
  }
  // The exact count guards against a truncated fixture passing with fewer points.
  EXPECT_EQ(checked, 400);
}

TEST(MaidenheadCalculatorTest, RejectsOutOfRangeLatitudeFirst) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Latitude is checked before longitude: with latitude 90.0000001 and longitude 500 only the
  // latitude error is reported. NaN fails the range check for either coordinate.
  EXPECT_EQ(errorOf([] { mh::calculate(90.0000001, 500); }), "纬度必须在 -90 到 90 之间");
  EXPECT_EQ(errorOf([&] { mh::calculate(nan, 0); }), "纬度必须在 -90 到 90 之间");
  EXPECT_EQ(errorOf([] { mh::calculate(0, -180.0001); }), "经度必须在 -180 到 180 之间");
  EXPECT_EQ(errorOf([&] { mh::calculate(0, nan); }), "经度必须在 -180 到 180 之间");
}

// Letters are case-insensitive. A subsquare spans 1/24° of latitude by 1/12° of longitude, so the
// centre of JJ00aa lies 1/48° and 1/24° above (0, 0). For OM89ev the longitude is O=14 → 14·20−180
// = 100, plus 8·2 = 116, plus e=4 → 4/12, plus 1/24, which gives 116.375.
TEST(MaidenheadCalculatorTest, DecodesSubsquareCentreExactly) {
  for (const char* loc : {"JJ00aa", "jj00aa", "jJ00Aa"}) {
    const auto [lat, lon] = mh::decode(loc);
    EXPECT_EQ(lat, 0.020833333333333332) << loc;
    EXPECT_EQ(lon, 0.041666666666666664) << loc;
  }
  const auto [lat, lon] = mh::decode("OM89ev");
  EXPECT_EQ(lat, 39.895833333333336);
  EXPECT_EQ(lon, 116.375);
  // Characters after the sixth are ignored.
  EXPECT_EQ(mh::decode("OM89evXY"), mh::decode("OM89ev"));
  // Any Unicode decimal digit counts (fullwidth 8 and 9).
  EXPECT_EQ(mh::decode("OM\xEF\xBC\x98\xEF\xBC\x99"
                       "ev"),
            mh::decode("OM89ev"));
}

TEST(MaidenheadCalculatorTest, DecodeNamesTheOffendingCharacter) {
  // Within each pair the longitude character is checked before the latitude one ("OM89yy" reports
  // the longitude subsquare). Bad letters are echoed in upper case ("os" → S, "x" → X), and a
  // multi-byte UTF-8 first character is echoed whole rather than as a single byte.
  const std::pair<const char*, const char*> cases[] = {
      {"OM89", "至少需要 6 位 Maidenhead 字符串"},
      {"", "至少需要 6 位 Maidenhead 字符串"},
      {"OM89yy", "经度子方格字符非法: Y（应为 a-x）"},
      {"OM89ez", "纬度子方格字符非法: Z（应为 a-x）"},
      {"SM89ev", "经度场字符非法: S（应为 A-R）"},
      {"os89ev", "纬度场字符非法: S（应为 A-R）"},
      {"OMx9ev", "经度方格字符非法: X（应为 0-9）"},
      {"OM8-ev", "纬度方格字符非法: -（应为 0-9）"},
      {"\xE4\xB8\xAD"
       "M89ev",
       "经度场字符非法: 中（应为 A-R）"},
      {"\xF0\x9F\x98\x80"
       "M89ev",
       "经度场字符非法: \xF0\x9F\x98\x80（应为 A-R）"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf([&] { mh::decode(c.first); }), c.second) << c.first;
  }
}
