/*
 * Tests satellite tags: their wire names and labels, and parsing raw lists, a mode and an
 * above-horizon flag into a tag set. It also tests filterAiSatellites, which keeps satellites
 * matching the query and every tag, then orders them. Satellites come from the fake facade's
 * satellite and withPass helpers, and a radios callback serves the repeater tag. DOC is the help
 * text appended to each parse failure.
 */
#include "core/ai/ai_satellite_tag.h"

#include <gtest/gtest.h>

#include "core/data/satellite/sun_position.h"
#include "tests/core/ai/fake_ai_app_facade.h"

namespace velkor::ai {
namespace {

using testing::satellite;
using testing::withPass;
using Tags = std::set<AiSatelliteTag>;
using T = AiSatelliteTag;

const std::string DOC(AI_SATELLITE_TAG_DOC);

TEST(AiSatelliteTagTest, WireNamesAndLabels) {
  ASSERT_EQ(aiSatelliteTags().size(), 14u);
  std::string wires;
  for (T tag : aiSatelliteTags()) wires += std::string(wire(tag)) + ",";
  EXPECT_EQ(wires, "amateur,visible,upcoming,fm,ssb,cw,sstv,aprs,ft8,dstar,geo,daylight,heard,repeater,");
  EXPECT_EQ(label(T::DSTAR), "D-STAR");
  EXPECT_EQ(label(T::GEO), "静止/深空");
  EXPECT_EQ(label(T::REPEATER), "有活跃转发器");
  // Lookup trims and ignores case but accepts only wire spellings, so the label form "d-star"
  // fails.
  EXPECT_EQ(aiSatelliteTagFromWire(" FM "), T::FM);
  EXPECT_EQ(aiSatelliteTagFromWire("Fm"), T::FM);
  EXPECT_EQ(aiSatelliteTagFromWire("d-star"), std::nullopt);
  EXPECT_EQ(aiSatelliteTagFromWire(""), std::nullopt);
}

TEST(AiSatelliteTagTest, Parse) {
  using Raw = std::optional<std::vector<std::string>>;
  // Raw entries are split on commas, trimmed and matched without case, with blanks skipped. Other
  // separators leave one unknown token, and the first unknown one, as written, fails the parse.
  // The mode is a single tag and is not split. A blank mode adds nothing, onlyAbove adds VISIBLE,
  // and duplicates merge in the set.
  const struct {
    Raw raw;
    std::optional<std::string> mode;
    bool onlyAbove;
    AiTagParseResult expected;
  } cases[] = {
      {Raw{{"fm,visible", " ", "SSB"}}, std::nullopt, false, AiTagParseSuccess{{T::FM, T::VISIBLE, T::SSB}}},
      {Raw{{"fm;ssb"}}, std::nullopt, false, AiTagParseFailure{"未知标签「fm;ssb」。" + DOC}},
      {Raw{{"usb"}}, std::nullopt, false, AiTagParseFailure{"未知标签「usb」。" + DOC}},
      {Raw{{"fm, Bogus ,ssb"}}, std::nullopt, false, AiTagParseFailure{"未知标签「Bogus」。" + DOC}},
      {std::nullopt, "fm,ssb", false, AiTagParseFailure{"未知标签「fm,ssb」。" + DOC}},
      {std::nullopt, "Fm", false, AiTagParseSuccess{{T::FM}}},
      {std::nullopt, "  ", false, AiTagParseSuccess{{}}},
      {std::nullopt, std::nullopt, true, AiTagParseSuccess{{T::VISIBLE}}},
      {std::nullopt, std::nullopt, false, AiTagParseSuccess{{}}},
      {Raw{{"fm,fm", ",,"}}, "FM", true, AiTagParseSuccess{{T::FM, T::VISIBLE}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseAiSatelliteTags(c.raw, c.mode, c.onlyAbove), c.expected) << toString(c.expected);
  }
}

std::vector<std::int32_t> norads(const std::vector<AiSatelliteInfo>& list) {
  std::vector<std::int32_t> out;
  for (const auto& s : list) out.push_back(s.norad);
  return out;
}

TEST(AiSatelliteTagTest, TagTests) {
  const std::int64_t now = 1700000000000;
  AiSatelliteInfo fmSsb = satellite(1, "A", "fm, ssb");
  // "FM/SSB" is one token, so this satellite matches neither FM nor SSB.
  AiSatelliteInfo slash = satellite(2, "B", "FM/SSB");
  AiSatelliteInfo lsb = withPass(satellite(3, "C", "LSB,CW"), now, now + 1, 10);
  AiSatelliteInfo inView = withPass(satellite(4, "D", "DSTAR,APRS,FT8,SSTV"), now - 1000, now + 1000, 30, true);
  AiSatelliteInfo future = withPass(satellite(5, "E"), now + 1, now + 2, 5);
  future.status = "Crew active";
  AiSatelliteInfo geo = satellite(6, "F");
  geo.isGeo = true;
  geo.status = "HEARD";
  const std::vector<AiSatelliteInfo> all = {fmSsb, slash, lsb, inView, future, geo};
  // No query, location or radios lookup is given; only the tags vary.
  auto run = [&](Tags tags) { return norads(filterAiSatellites(all, std::nullopt, tags, now, std::nullopt, {})); };
  EXPECT_EQ(run({T::FM}), (std::vector<std::int32_t>{1}));
  // SSB also matches the LSB of satellite 3.
  EXPECT_EQ(run({T::SSB}), (std::vector<std::int32_t>{3, 1}));  // the one with a pass first
  EXPECT_EQ(run({T::CW}), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(run({T::DSTAR, T::APRS, T::FT8, T::SSTV}), (std::vector<std::int32_t>{4}));
  EXPECT_EQ(run({T::VISIBLE}), (std::vector<std::int32_t>{4}));
  EXPECT_EQ(run({T::UPCOMING}), (std::vector<std::int32_t>{5}));  // AOS equal to now is not upcoming
  EXPECT_EQ(run({T::GEO}), (std::vector<std::int32_t>{6}));
  // Satellites 5 and 6, whose status is set, both count as heard despite different wording and
  // case.
  EXPECT_EQ(run({T::HEARD}), (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(run({T::DAYLIGHT}), (std::vector<std::int32_t>{}));  // no location
  // Without a radios lookup, no satellite is a repeater.
  EXPECT_EQ(run({T::REPEATER}), (std::vector<std::int32_t>{}));
}

TEST(AiSatelliteTagTest, RepeaterAskedOnlyWhenReached) {
  const std::vector<AiSatelliteInfo> all = {satellite(1, "A", "FM"), satellite(2, "B", "FM"), satellite(3, "C")};
  std::vector<std::int32_t> asked;
  auto radiosOf = [&](std::int32_t norad) {
    asked.push_back(norad);
    if (norad == 1) return std::vector<AiRadioInfo>{{"x", 0, 1, "FM", "Active"}};
    return std::vector<AiRadioInfo>{{"x", 0, 0, "FM", "inactive"}, {"y", 0, 0, "FM", "active"}};
  };
  // Satellite 3 fails FM and never reaches the lookup, as asked shows; of the two asked, only
  // satellite 2's radios qualify.
  const auto kept = filterAiSatellites(all, std::nullopt, {T::FM, T::REPEATER}, 0, std::nullopt, radiosOf);
  EXPECT_EQ(norads(kept), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(asked, (std::vector<std::int32_t>{1, 2}));
}

TEST(AiSatelliteTagTest, DaylightUsesSunAtAos) {
  const AiLocationInfo beijing{39.9, 116.4, 0};
  // Local noon and midnight in Beijing (UTC+8) on 2023-11-15.
  const std::int64_t noon = 1700020800000;
  const std::int64_t midnight = 1700064000000;
  // These asserts confirm that the fixtures lie on either side of the daylight threshold.
  ASSERT_GT(data::satellite::SunPosition::elevationDeg(39.9, 116.4, noon), 0);
  ASSERT_LT(data::satellite::SunPosition::elevationDeg(39.9, 116.4, midnight), -0.833);
  const std::vector<AiSatelliteInfo> all = {withPass(satellite(1, "DAY"), noon, noon + 1, 10),
                                            withPass(satellite(2, "NIGHT"), midnight, midnight + 1, 10),
                                            satellite(3, "NOPASS")};
  // The sun is judged at each pass's AOS, and satellite 3 with no pass is dropped.
  EXPECT_EQ(norads(filterAiSatellites(all, std::nullopt, {T::DAYLIGHT}, 0, beijing, {})),
            (std::vector<std::int32_t>{1}));
}

TEST(AiSatelliteTagTest, QueryAndOrder) {
  const std::int64_t now = 1000;
  const std::vector<AiSatelliteInfo> all = {
      satellite(99, "NOPASS"),
      withPass(satellite(98, "LATER"), 5000, 6000, 10),
      withPass(satellite(97, "SOON"), 2000, 3000, 10),
      withPass(satellite(43017, "AO-91"), 9000, 9900, 10),  // in the built-in AMSAT table
      withPass(satellite(96, "UP NOW"), 500, 1500, 10, true),
      satellite(25544, "ISS (ZARYA)"),
      satellite(25544, "ISS COPY 25544"),
  };
  // 43017 and both 25544 entries come first. Then comes 96, which is in view, then the passes by
  // AOS, then 99, which has none.
  EXPECT_EQ(norads(filterAiSatellites(all, std::nullopt, {}, now, std::nullopt, {})),
            (std::vector<std::int32_t>{43017, 25544, 25544, 96, 97, 98, 99}));
  EXPECT_EQ(norads(filterAiSatellites(all, std::string("25544"), {}, now, std::nullopt, {})),
            (std::vector<std::int32_t>{25544, 25544}));
  // A numeric query matches the NORAD number, with a leading plus accepted.
  EXPECT_EQ(norads(filterAiSatellites(all, std::string("+25544"), {}, now, std::nullopt, {})),
            (std::vector<std::int32_t>{25544, 25544}));
  // Exact name first, then by tier; within a tier the one in view, then the earlier AOS.
  const std::vector<AiSatelliteInfo> named = {
      withPass(satellite(1, "XSAT"), 3000, 4000, 1),   // substring
      withPass(satellite(2, "SAT B"), 3000, 4000, 1),  // prefix
      withPass(satellite(3, "SAT A"), 2000, 4000, 1),  // prefix, earlier
      satellite(4, "SAT"),                             // exact
      withPass(satellite(5, "SAT C"), 500, 4000, 1, true),
      satellite(6, "OTHER"),
  };
  // Traced: the query ignores case, so exact 4 comes first. Then the prefix tier gives 5, which is
  // in view, then 3 and 2 by AOS. Substring 1 comes last, and 6 does not match.
  EXPECT_EQ(norads(filterAiSatellites(named, std::string("sat"), {}, now, std::nullopt, {})),
            (std::vector<std::int32_t>{4, 5, 3, 2, 1}));
}

}  // namespace
}  // namespace velkor::ai
