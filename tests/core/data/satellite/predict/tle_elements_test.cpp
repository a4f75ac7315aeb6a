#include "core/data/satellite/predict/tle_elements.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data/satellite/predict/orbit_math.h"

using velkor::data::satellite::predict::OrbitMath;
using velkor::data::satellite::predict::TleElements;

namespace {

const std::string L1 = "1 25544U 98067A   24001.00000000  .00016717  00000-0  10270-3 0  9005";
const std::string L2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579 12345";

// Line 1 with columns [first, first + text.size()) (counted from 1) replaced.
std::string with(std::string line, std::size_t first, const std::string& text) {
  line.replace(first - 1, text.size(), text);
  return line;
}

std::string messageOf(const std::string& name, const std::string& l1, const std::string& l2) {
  // A successful parse returns "(parsed)", so an expected failure that does not throw shows up as
  // a message mismatch; other exception types are not caught.
  try {
    TleElements::parse(name, l1, l2);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(parsed)";
}

}  // namespace

TEST(TleElements, ReadsEveryColumn) {
  const auto e = TleElements::parse("  ISS (ZARYA)  ", L1, L2);
  // name() is trimmed while rawLines() keeps the name line exactly as given.
  EXPECT_EQ(e.name(), "ISS (ZARYA)");
  EXPECT_EQ(e.rawLines()[0], "  ISS (ZARYA)  ");
  EXPECT_EQ(e.catalogNumber(), 25544);
  EXPECT_EQ(e.epochYear(), 2024);
  EXPECT_DOUBLE_EQ(e.epochDays(), 1.0);
  EXPECT_EQ(e.epochMillis(), 1704067200000);
  // Epoch day 1.0 is the start of the year's first day; Julian days begin at noon, hence the .5.
  EXPECT_DOUBLE_EQ(e.jdsatepoch(), 2460310.5);
  EXPECT_DOUBLE_EQ(e.ndot(), 0.00016717);
  EXPECT_DOUBLE_EQ(e.nddot(), 0.0);
  EXPECT_DOUBLE_EQ(e.bstar(), 0.10270e-3);
  EXPECT_DOUBLE_EQ(e.inclinationDeg(), 51.6416);
  EXPECT_DOUBLE_EQ(e.raanDeg(), 247.4627);
  EXPECT_DOUBLE_EQ(e.eccentricity(), 0.0006703);
  EXPECT_DOUBLE_EQ(e.argPerigeeDeg(), 130.536);
  EXPECT_DOUBLE_EQ(e.meanAnomalyDeg(), 325.0288);
  EXPECT_DOUBLE_EQ(e.meanMotion(), 15.50377579);
  EXPECT_FALSE(e.isDeepSpace());
  EXPECT_EQ(toString(e), "TleElements(ISS (ZARYA) #25544)");

  const auto p = e.toParsedElements();
  EXPECT_DOUBLE_EQ(p.inclinationRad, 51.6416 * M_PI / 180);
  // 229.1831180523293 is 1440 / 2π, so dividing rev/day by it gives rad/min; ndot is divided by a
  // further 1440 for rad/min².
  EXPECT_DOUBLE_EQ(p.meanMotionRadMin, 15.50377579 / 229.1831180523293);
  EXPECT_DOUBLE_EQ(p.meanMotionRevPerDay(), 15.50377579);
  EXPECT_DOUBLE_EQ(p.ndotRadMin2, 0.00016717 / (229.1831180523293 * 1440));
  EXPECT_EQ(toString(p).rfind("ParsedTleElements(catalogNumber=25544, epochYear=2024, epochDays=1.0, ", 0), 0u);
}

TEST(TleElements, EpochYearsAndDays) {
  // The two-digit year changes century between 56 and 57.
  EXPECT_EQ(TleElements::parse("", with(L1, 19, "56"), L2).epochYear(), 2056);
  EXPECT_EQ(TleElements::parse("", with(L1, 19, "57"), L2).epochYear(), 1957);
  // 2000 June 27 18:50:19.733571 (the 00005 verification epoch).
  const auto e = TleElements::parse("", with(L1, 19, "00179.78495062"), L2);
  EXPECT_NEAR(e.jdsatepoch(), 2451723.28495062, 1e-8);
  EXPECT_EQ(e.epochMillis(), 962131819733);
  const auto mdhms = OrbitMath::days2mdhms(2000, 179.78495062);
  EXPECT_EQ(mdhms[0], 6);
  EXPECT_EQ(mdhms[1], 27);
  EXPECT_EQ(mdhms[2], 18);
  EXPECT_EQ(mdhms[3], 50);
  EXPECT_NEAR(mdhms[4], 19.733571, 1e-5);
  // Day 366 of a leap year is 31 December; beyond the year it stays in December.
  EXPECT_EQ(OrbitMath::days2mdhms(2024, 366.5)[1], 31);
  // Days past the year's end are not carried into January: day 367 of 2023 gives month 12, day 33,
  // and day 0.5 gives day 0.
  EXPECT_EQ(OrbitMath::days2mdhms(2023, 367.0)[0], 12);
  EXPECT_EQ(OrbitMath::days2mdhms(2023, 367.0)[1], 33);
  EXPECT_EQ(OrbitMath::days2mdhms(2023, 0.5)[1], 0);
}

TEST(TleElements, ExponentFields) {
  struct Case {
    const char* field;
    double bstar;
  };
  // The exponent's sign is honoured: "+3" raises, "-3" lowers.
  const Case cases[] = {
      {" 00000-0", 0.0},        {" 00000+0", 0.0},       {"        ", 0.0},        {"-11606-4", -0.11606e-4},
      {" 12345-3", 0.12345e-3}, {" 12345+3", 0.12345e3}, {"+12345 3", 0.12345e-3}, {" 5     0", 0.00005},
  };
  for (const auto& c : cases) {
    // Each field is written both at column 54 (bstar) and at column 45 (nddot), so one table
    // checks that both decode the same way; " 12345+3" reads as 0.12345 × 10³.
    const auto e = TleElements::parse("", with(L1, 54, c.field), L2);
    EXPECT_DOUBLE_EQ(e.bstar(), c.bstar) << c.field;
    EXPECT_DOUBLE_EQ(TleElements::parse("", with(L1, 45, c.field), L2).nddot(), c.bstar) << c.field;
  }
}

TEST(TleElements, FailureMessages) {
  struct Case {
    std::string l1, l2, message;
  };
  const Case cases[] = {
      {L1.substr(0, 68), L2.substr(0, 10), "TLE line1 长度不足：68"},
      {L1, L2.substr(0, 68), "TLE line2 长度不足：68"},
      {with(L1, 3, "A0001"), L2, "TLE catalog number 解析失败：'A0001'"},
      {with(L1, 3, "     "), L2, "TLE catalog number 解析失败：''"},
      {with(L1, 19, "2x"), L2, "TLE epoch year 解析失败：'2x'"},
      {with(L1, 21, "001.0000O000"), L2, "TLE epoch day 解析失败：'001.0000O000'"},
      {with(L1, 34, " .0001-717"), L2, "TLE ndot 解析失败：'.0001-717'"},
      {with(L1, 54, " 1O270-3"), L2, "For input string: \"1O270\""},
      {with(L1, 45, " 00000-x"), L2, "For input string: \"x\""},
      {L1, with(L2, 9, " 51.64l6"), "TLE inclination 解析失败：'51.64l6'"},
      {L1, with(L2, 18, "nan     "), "TLE raan 解析失败：'nan'"},
      {L1, with(L2, 27, "-------"), "TLE eccentricity 解析失败：'-------'"},
      {L1, with(L2, 35, "1e      "), "TLE arg perigee 解析失败：'1e'"},
      {L1, with(L2, 44, "   ..   "), "TLE mean anomaly 解析失败：'..'"},
      {L1, with(L2 + " ", 53, "15.503775°7"), "TLE mean motion 解析失败：'15.503775°7'"},
  };
  for (const auto& c : cases) EXPECT_EQ(messageOf("X", c.l1, c.l2), c.message) << c.l1 << "\n" << c.l2;

  const std::vector<std::string> two = {"X", L1};
  // The inner catch checks the message, which gives the actual number of entries, and rethrows so
  // that EXPECT_THROW still sees std::invalid_argument.
  EXPECT_THROW(
      {
        try {
          TleElements::fromThreeLines(two);
        } catch (const std::invalid_argument& e) {
          EXPECT_STREQ(e.what(), "TLE 需要三行（名称 + line1 + line2），实际 2 行");
          throw;
        }
      },
      std::invalid_argument);
}

TEST(TleElements, LenientWhereTheFormatAllows) {
  // Line numbers, checksums and trailing text are not read; a fourth entry is ignored.
  const std::string l1 = "9" + L1.substr(1, 67) + "7 trailing";
  const std::string l2 = "8" + L2.substr(1, 67) + "0";
  const std::vector<std::string> four = {"ISS", l1, l2, "extra"};
  const auto e = TleElements::fromThreeLines(four);
  EXPECT_EQ(e.catalogNumber(), 25544);
  EXPECT_EQ(e, TleElements::parse("ISS", l1, l2));
  EXPECT_EQ(std::hash<TleElements>{}(e), std::hash<TleElements>{}(TleElements::parse("ISS", l1, l2)));
  // e has the same parsed fields as the unchanged pair yet compares unequal, so equality depends
  // on more than those fields.
  EXPECT_NE(e, TleElements::parse("ISS", L1, L2));
}

TEST(TleElements, DeepSpaceThreshold) {
  const auto withMotion = [](const char* motion) { return TleElements::parse("", L1, with(L2, 53, motion)); };
  // 6.4 rev/day, a 225-minute period, still counts as deep space, while 6.41 does not.
  EXPECT_TRUE(withMotion(" 1.00270000").isDeepSpace());
  EXPECT_TRUE(withMotion(" 6.40000000").isDeepSpace());
  EXPECT_FALSE(withMotion(" 6.41000000").isDeepSpace());
}
