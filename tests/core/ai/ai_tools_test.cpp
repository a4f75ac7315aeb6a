/*
 * Drives AiToolbox through a FakeAiAppFacade and checks each tool's result: the text for the
 * model, the summary, the error flag and, for some tools, the card JSON. Each test sets the fake's
 * fields, calls run with a tool name and a raw JSON argument string, and compares either the whole
 * AiToolResult or a prefix of its text. The fake's call log is cleared at the start of every run,
 * so checks such as called("location") see only the calls of the latest tool run. The tests also
 * fix how arguments of the wrong kind, out-of-range numbers and hostile input are clamped or
 * ignored rather than failing.
 */
#include "core/ai/ai_tools.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/ai/ai_satellite_tag.h"
#include "core/data/satellite/predict/satellite_propagator.h"
#include "tests/core/ai/fake_ai_app_facade.h"

namespace velkor::ai {
namespace {

using testing::FakeAiAppFacade;
using testing::satellite;
using testing::withPass;

// A real two-line element set. The live-position test parses it with the same parser and
// propagator the tool uses, so it can compute the expected position itself and compare exactly.
const std::string TLE_NAME = "ISS (ZARYA)";
const std::string TLE1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
const std::string TLE2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";

// Fixture holding one fake facade and one toolbox built on it. The toolbox is declared after the
// facade, so by member order the facade already exists when the toolbox is constructed from it.
class AiToolsTest : public ::testing::Test {
 protected:
  FakeAiAppFacade facade;
  AiToolbox box{facade};

  // The result is read right after execute returns, so this relies on the callback firing before
  // execute returns. If it never fired, out would stay a default AiToolResult. Clearing calls
  // first lets each test inspect one run's facade calls on their own.
  AiToolResult run(const std::string& name, const std::string& args) {
    facade.calls.clear();
    AiToolResult out;
    box.execute(AiToolCall{"id", name, args}, [&](const AiToolResult& r) { out = r; });
    return out;
  }
  // The expected shape of a failure: the flag is set and the trailing card string is empty. The
  // error and answer helpers differ only in that flag.
  static AiToolResult error(const std::string& modelText, const std::string& summary) {
    return AiToolResult{modelText, summary, true, ""};
  }
  static AiToolResult answer(const std::string& modelText, const std::string& summary) {
    return AiToolResult{modelText, summary, false, ""};
  }
};

// ---- time and zone ------------------------------------------------------------------------

TEST_F(AiToolsTest, UtcTimeIgnoresArguments) {
  // 1700000000999 ms prints as 22:13:20Z: the ISO string drops the 999 ms, while epoch_ms keeps
  // them.
  facade.now = 1700000000999;
  const AiToolResult expected =
      answer(R"({"utc":"2023-11-14T22:13:20Z","epoch_ms":1700000000999})", "UTC 2023-11-14T22:13:20Z");
  EXPECT_EQ(run("get_utc_time", ""), expected);
  // An unknown time zone and extra keys leave the answer unchanged.
  EXPECT_EQ(run("get_utc_time", R"({"tz":"Asia/Shanghai","x":[1]})"), expected);
}

TEST_F(AiToolsTest, ZoneInfo) {
  // Coordinates count only as two numbers. An empty object, a lone latitude, or a latitude written
  // as a string all fall back to the facade location, which is unset by default, so each gives the
  // same error.
  const std::string missing = "没有定位结果，请先授权定位或直接给出经纬度";
  EXPECT_EQ(run("get_zone_info", "{}"), error(missing, "缺少定位"));
  EXPECT_EQ(run("get_zone_info", R"({"latitude":39.9})"), error(missing, "缺少定位"));
  EXPECT_EQ(run("get_zone_info", R"({"latitude":"39.9","longitude":116.4})"), error(missing, "缺少定位"));

  // With both numbers given, the zones come from the resolver and the facade location is never
  // asked for. rfind(prefix, 0) can match only at position 0, so it works as a starts-with check
  // that leaves the rest of the grid square open.
  AiToolResult r = run("get_zone_info", R"({"latitude":39,"longitude":116})");
  EXPECT_FALSE(r.isError);
  EXPECT_EQ(r.modelText.rfind(R"({"latitude":39,"longitude":116,"cq_zone":24,"itu_zone":44,"maidenhead":"OM)", 0), 0u)
      << r.modelText;
  EXPECT_EQ(r.summary.rfind("CQ 24 / ITU 44 · OM", 0), 0u) << r.summary;
  EXPECT_FALSE(facade.called("location"));

  // One coordinate alone is ignored in favour of the station.
  facade.station = AiLocationInfo{39.5, 116.25, 40};
  // The station's 39.5 and 116.25 appear in the answer; the -70 longitude given alone is dropped.
  r = run("get_zone_info", R"({"longitude":-70})");
  EXPECT_EQ(r.modelText.rfind(R"({"latitude":39.5,"longitude":116.25,"cq_zone":24,)", 0), 0u) << r.modelText;

  // Coordinates off the globe are the resolver's failure, caught by the toolbox.
  r = run("get_zone_info", R"({"latitude":1000,"longitude":0})");
  EXPECT_TRUE(r.isError);
  EXPECT_EQ(r.modelText.rfind("「分区定位」失败：", 0), 0u) << r.modelText;
}

// ---- satellite tools ----------------------------------------------------------------------

TEST_F(AiToolsTest, SatelliteArgumentMissingOrUnresolved) {
  // Both AO-91 and AO-92 begin with "AO", so that name cannot pick one of them. Each of the four
  // satellite tools must answer the same missing, not-found and ambiguous cases.
  facade.satelliteList = {satellite(25544, "ISS"), satellite(43017, "AO-91"), satellite(43137, "AO-92")};
  for (const char* tool :
       {"get_satellite_passes", "get_satellite_live", "get_satellite_transmitters", "get_amsat_status"}) {
    // The satellite value must be a non-blank string. A bare number such as 25544, blank spaces
    // and null all count as missing.
    for (const char* args : {"{}", R"({"satellite":25544})", R"({"satellite":"  "})", R"({"satellite":null})"}) {
      EXPECT_EQ(run(tool, args), error("缺少卫星名称或 NORAD 编号", "缺少参数")) << tool << args;
    }
    const std::string notFound = "没有找到卫星 \"XYZ\"，请给出名称或 NORAD 编号";
    // Spaces around the name are trimmed before the lookup, so the message quotes XYZ without
    // them. The same text serves as both model text and summary.
    EXPECT_EQ(run(tool, R"({"satellite":" XYZ "})"), error(notFound, notFound)) << tool;
    // An ambiguous name lists every candidate as "name (#NORAD)" so the model can retry with a
    // number.
    const std::string ambiguous = "卫星名称 \"AO\" 有歧义，请用 NORAD 编号指定：AO-91 (#43017)、AO-92 (#43137)";
    EXPECT_EQ(run(tool, R"({"satellite":"AO"})"), error(ambiguous, ambiguous)) << tool;
  }
  // An empty satellite list is reported before any name matching.
  facade.satelliteList.clear();
  EXPECT_EQ(run("get_satellite_passes", R"({"satellite":"ISS"})"),
            error("卫星列表为空，请先刷新卫星数据", "卫星列表为空，请先刷新卫星数据"));
}

TEST_F(AiToolsTest, SatellitePasses) {
  // Three cases at the default now of 1700000000000: no pass at all, a pass whose AOS equals now,
  // and a pass that began 10 s earlier and is in progress.
  facade.satelliteList = {satellite(1, "NOPASS"),
                          withPass(satellite(2, "NEXT", "FM"), 1700000000000, 1700000600000, 45.5),
                          withPass(satellite(3, "NOW"), 1699999990000, 1700000300000, 45.49, true)};
  EXPECT_EQ(run("get_satellite_passes", R"({"satellite":"NOPASS"})"),
            answer("NOPASS 在预测窗口内没有过境", "NOPASS 无过境"));

  // "next" finds NEXT, so the lookup ignores case. The hours and limit values leave this
  // single-pass answer unchanged.
  AiToolResult r = run("get_satellite_passes", R"({"satellite":"next","hours":72,"limit":5})");
  EXPECT_FALSE(r.isError);
  EXPECT_EQ(r.modelText,
            R"({"satellite":"NEXT","passes":[{"aos":"2023-11-14T22:13:20Z","los":"2023-11-14T22:23:20Z",)"
            R"("in_pass":false,"is_geo":false,"max_elevation":45.5,"aos_azimuth":10,"los_azimuth":200}]})");
  // The summary rounds 45.5 up to 46, while the model text keeps 45.5.
  EXPECT_EQ(r.summary, "下次过境 2023-11-14T22:13:20Z · 最大仰角 46°");
  EXPECT_EQ(r.cardJson.rfind(R"({"name":"NEXT","norad":2,"modes":["FM"],"pass":)", 0), 0u) << r.cardJson;
  // A NORAD number written as a string resolves to the same satellite and gives the identical
  // result.
  EXPECT_EQ(run("get_satellite_passes", R"({"satellite":"2"})"), r);

  r = run("get_satellite_passes", R"({"satellite":"NOW"})");
  EXPECT_EQ(
      r.modelText,
      R"({"satellite":"NOW","passes":[{"aos":"2023-11-14T22:13:10Z","los":"2023-11-14T22:18:20Z",)"
      R"("in_pass":true,"is_geo":false,"max_elevation":45.49,"aos_azimuth":10,"los_azimuth":200}],)"
      R"("note":"当前正在过境：aos 是本次过境开始时间（可能已过去），请用 los 判断剩余时间；下一次过境需在本次结束后重新查询"})");
  // 45.49 rounds down to 45. The in-pass answer adds a note that aos may already be in the past.
  EXPECT_EQ(r.summary, "正在过境 · 最大仰角 45°");

  // A non-number elevation cannot be rounded: the toolbox reports the failure.
  facade.satelliteList[1].maxElevationDeg = std::nan("");
  r = run("get_satellite_passes", R"({"satellite":"NEXT"})");
  EXPECT_TRUE(r.isError);
  // Only the prefix naming the failed tool is fixed; the failure text follows it.
  EXPECT_EQ(r.modelText.rfind("「卫星过境预测」失败：", 0), 0u);
}

TEST_F(AiToolsTest, SatelliteLiveFailuresStopEarly) {
  // The failures are hit in this order: location, TLE lookup, TLE parse, propagation. With no
  // location the TLE is never fetched.
  facade.satelliteList = {satellite(25544, "ISS")};
  EXPECT_EQ(run("get_satellite_live", R"({"satellite":"ISS"})"), error("没有定位结果，无法计算实时位置", "缺少定位"));
  EXPECT_FALSE(facade.called("tle"));
  facade.station = AiLocationInfo{39.9, 116.4, 50};
  EXPECT_EQ(run("get_satellite_live", R"({"satellite":"ISS"})"), error("缺少 ISS 的 TLE 数据", "缺少 TLE"));
  // Lines this short make the TLE present but unparseable.
  facade.tleByNorad[25544] = AiTleInfo{"ISS", "1 25544U", "2 25544"};
  EXPECT_EQ(run("get_satellite_live", R"({"satellite":"ISS"})"), error("TLE 解析失败（可能格式不符）", "TLE 解析失败"));
  // A decayed orbit: the model answers no position.
  facade.tleByNorad[25544] = AiTleInfo{TLE_NAME, TLE1, TLE2};
  facade.now = 4102444800000;  // 2100
  EXPECT_EQ(run("get_satellite_live", R"({"satellite":"ISS"})"),
            error("轨道计算失败（TLE 可能已过期）", "轨道计算失败"));
  // The propagation failure ends the run before any transmitter lookup.
  EXPECT_FALSE(facade.called("radios"));
}

// The expected values come from the same parser and propagator at epoch + 600000 ms (ten minutes
// after epoch), using the same station. That is why most fields can be compared with exact
// equality.
TEST_F(AiToolsTest, SatelliteLivePositionAndDoppler) {
  facade.satelliteList = {satellite(25544, "ISS", "FM")};
  facade.station = AiLocationInfo{39.9, 116.4, 50};
  facade.tleByNorad[25544] = AiTleInfo{TLE_NAME, TLE1, TLE2};
  const auto elements = data::satellite::predict::TleElements::parse(TLE_NAME, TLE1, TLE2);
  facade.now = elements.epochMillis() + 600000;
  data::satellite::predict::SatellitePropagator propagator(elements, 39.9, 116.4, 50);
  const auto p = propagator.getPosition(facade.now);
  ASSERT_TRUE(p);
  const double pi = 3.141592653589793;

  // A downlink is used only if its status is exactly "active" and its frequency is nonzero. The
  // Transmitters test shows "Active" is not counted. So the first usable entry is voice at
  // 145800000 Hz, ahead of later at 437000000 Hz.
  facade.radiosByNorad[25544] = {{"no downlink", 145990000, 0, "FM", "active"},
                                 {"inactive", 0, 437800000, "FM", "Active"},
                                 {"voice", 0, 145800000, "FM", "active"},
                                 {"later", 0, 437000000, "FM", "active"}};
  AiToolResult r = run("get_satellite_live", R"({"satellite":"25544"})");
  ASSERT_FALSE(r.isError) << r.modelText;
  const auto json = Json::parse(r.modelText);
  ASSERT_TRUE(json);
  const Json::Obj& obj = *json->asObj();
  // The key order itself is checked, relying on the JSON objects keeping insertion order.
  std::vector<std::string> keys;
  for (const auto& [k, v] : obj.entries()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"satellite", "utc", "azimuth", "elevation", "range_km", "altitude_km",
                                            "sub_lat", "sub_lon", "above_horizon", "doppler_downlink_hz"}));
  EXPECT_EQ(*obj.getStr("utc"), isoUtc(facade.now));
  EXPECT_EQ(obj.get("azimuth")->asNum(), p->azimuthRad * 180.0 / pi);
  EXPECT_EQ(obj.get("elevation")->asNum(), p->elevationRad * 180.0 / pi);
  EXPECT_EQ(obj.get("range_km")->asNum(), p->rangeKm);
  EXPECT_EQ(obj.get("sub_lon")->asNum(), p->longitudeRad * 180.0 / pi);
  EXPECT_EQ(obj.get("above_horizon")->asBool(), p->isAboveHorizon);
  // Shift = -rangeRate × 1000 / c × downlink. DOUBLE_EQ allows for a different order of
  // floating-point operations.
  EXPECT_DOUBLE_EQ(*obj.get("doppler_downlink_hz")->asNum(), -p->rangeRateKmPerSec * 1000.0 / 299792458.0 * 145800000);
  // The summary carries azimuth and elevation rounded half up to whole degrees.
  EXPECT_EQ(r.summary, "方位 " + std::to_string(roundHalfUp(p->azimuthRad * 180.0 / pi)) + "° 仰角 " +
                           std::to_string(roundHalfUp(p->elevationRad * 180.0 / pi)) + "°");
  EXPECT_NE(r.cardJson, "");

  // Without an active downlink the key is left out.
  facade.radiosByNorad[25544] = {{"no downlink", 145990000, 0, "FM", "active"}};
  r = run("get_satellite_live", R"({"satellite":"ISS"})");
  EXPECT_EQ(r.modelText.find("doppler"), std::string::npos);
}

TEST(AiDopplerTest, SevenKilometresPerSecondAt145_8MHz) {
  // The formula of the live tool, approaching (range shrinking) and receding.
  auto shift = [](double rangeRateKmPerSec) { return rangeRateKmPerSec * -1000.0 / 299792458.0 * 145800000.0; };
  // 7000 / 299792458 × 145800000 ≈ 3404.36 Hz. The sign is opposite to the range rate, so an
  // approaching satellite gives a positive shift.
  EXPECT_NEAR(shift(-7), 3404.36, 0.01);
  EXPECT_NEAR(shift(7), -3404.36, 0.01);
}

TEST_F(AiToolsTest, Transmitters) {
  facade.satelliteList = {satellite(25544, "ISS")};
  // A satellite with no radios is an error result, not an empty answer.
  EXPECT_EQ(run("get_satellite_transmitters", R"({"satellite":"ISS"})"), error("ISS 暂无转发器数据", "无转发器数据"));
  facade.radiosByNorad[25544] = {{"FM voice", 145990000, 145800000, "FM", "active"},
                                 {"APRS", 0, 145825000, "AFSK", "ACTIVE"},
                                 {"SSTV", 0, 145800000, "FM", "Active"}};
  // Radios keep their order and their status text as given, and an uplink of 0 is written as 0
  // rather than left out.
  const AiToolResult r = run("get_satellite_transmitters", R"({"satellite":"ISS"})");
  EXPECT_FALSE(r.isError);
  EXPECT_EQ(r.modelText,
            R"({"satellite":"ISS","transmitters":[)"
            R"({"name":"FM voice","uplink_hz":145990000,"downlink_hz":145800000,"mode":"FM","status":"active"},)"
            R"({"name":"APRS","uplink_hz":0,"downlink_hz":145825000,"mode":"AFSK","status":"ACTIVE"},)"
            R"({"name":"SSTV","uplink_hz":0,"downlink_hz":145800000,"mode":"FM","status":"Active"}]})");
  // Only the exact "active" counts, so "ACTIVE" and "Active" make it 1 active of 3.
  EXPECT_EQ(r.summary, "3 个转发器（1 个活跃）");
  // modes is empty because this satellite was built without a modes string.
  EXPECT_EQ(r.cardJson.rfind(R"({"name":"ISS","norad":25544,"modes":[],"radios":[)", 0), 0u) << r.cardJson;
  facade.radiosByNorad[25544] = {{"x", 0, 1, "FM", "inactive"}};
  EXPECT_EQ(run("get_satellite_transmitters", R"({"satellite":"ISS"})").summary, "1 个转发器（0 个活跃）");
}

TEST_F(AiToolsTest, AmsatStatus) {
  facade.satelliteList = {satellite(25544, "ISS")};
  // A missing report is an answer with status null, not an error.
  EXPECT_EQ(run("get_amsat_status", R"({"satellite":"ISS"})"),
            answer(R"({"satellite":"ISS","status":null})", "ISS 没有状态报告"));
  facade.amsatByNorad[25544] = "Heard";
  EXPECT_EQ(run("get_amsat_status", R"({"satellite":"25544"})"),
            answer(R"({"satellite":"ISS","status":"Heard"})", "Heard"));
}

// ---- search_satellites --------------------------------------------------------------------

TEST_F(AiToolsTest, SearchEmptyListAndBadTags) {
  // An empty list stops the tool before any other facade call, so "satellites" is the only logged
  // call.
  EXPECT_EQ(run("search_satellites", "{}"), error("卫星列表为空，请先在首页刷新卫星数据", "列表为空"));
  EXPECT_EQ(facade.calls, (std::vector<std::string>{"satellites"}));
  facade.satelliteList = {satellite(1, "A", "FM")};
  const AiToolResult r = run("search_satellites", R"({"tags":["fm","usb"]})");
  // One unknown tag fails the whole call, even though fm is accepted elsewhere. The error text
  // appends the tag documentation string.
  EXPECT_EQ(r, error("未知标签「usb」。" + std::string(AI_SATELLITE_TAG_DOC), "标签无效"));
  // The daylight tag needs a location, and the fake has none by default.
  EXPECT_EQ(run("search_satellites", R"({"tags":["daylight"]})"),
            error("没有定位结果，无法判断白天过境；请先授权定位", "缺少定位"));
}

// Page-size rules as the cases show: default 20; clamped to 1..100; 2.7 truncates to 2; a numeric
// string is read as a number; limit is used when max is not a usable number; a boolean falls back
// to the default.
TEST_F(AiToolsTest, SearchPageSize) {
  for (int i = 0; i < 150; ++i) facade.satelliteList.push_back(satellite(1000 + i, "S" + std::to_string(i)));
  const struct {
    const char* args;
    int returned;
  } cases[] = {
      {"{}", 20},
      {R"({"max":0})", 1},
      {R"({"max":-5})", 1},
      {R"({"max":500})", 100},
      {R"({"max":2.7})", 2},
      {R"({"limit":5})", 5},
      {R"({"max":"30"})", 30},
      {R"({"max":"x","limit":3})", 3},
      {R"({"max":true})", 20},
  };
  for (const auto& c : cases) {
    const AiToolResult r = run("search_satellites", c.args);
    const auto json = Json::parse(r.modelText);
    ASSERT_TRUE(json) << c.args;
    EXPECT_EQ(json->asObj()->get("returned")->asNum(), c.returned) << c.args;
    EXPECT_EQ(json->asObj()->get("total")->asNum(), 150) << c.args;
    // With 150 satellites, every case here returns fewer than the total, so the summary always has
    // the truncated suffix.
    EXPECT_EQ(r.summary, "找到 " + std::to_string(c.returned) + " 颗（共 150，已截断）") << c.args;
  }
}

TEST_F(AiToolsTest, SearchResultShape) {
  // now is fixed so the ISO strings are predictable: now - 1000 prints as 22:13:19Z and now +
  // 60000 as 22:14:20Z.
  facade.now = 1700000000000;
  AiSatelliteInfo past = withPass(satellite(3, "PAST"), facade.now - 5000, facade.now - 1000, 12);
  AiSatelliteInfo inView =
      withPass(satellite(2, "VIEW", "FM, ,SSB"), facade.now - 1000, facade.now + 60000, 30.5, true);
  inView.status = "Heard";
  AiSatelliteInfo next = withPass(satellite(1, "NEXT"), facade.now + 1000, facade.now + 60000, 10);
  facade.satelliteList = {past, inView, next};
  // With max 2, the in-pass VIEW comes first, then PAST, and NEXT is cut. The modes string "FM,
  // ,SSB" yields only the non-blank entries FM and SSB. amsat_status and in_pass_since appear only
  // for VIEW, which has a status and is in pass.
  AiToolResult r = run("search_satellites", R"({"max":2})");
  EXPECT_EQ(r.modelText,
            R"({"total":3,"returned":2,"truncated":true,"tags":[],"in_pass_count":1,"satellites":[)"
            R"({"name":"VIEW","norad":2,"modes":["FM","SSB"],"visible":true,"is_geo":false,"amsat_status":"Heard",)"
            R"("los":"2023-11-14T22:14:20Z","max_elevation":30.5,"in_pass_since":"2023-11-14T22:13:19Z"},)"
            R"({"name":"PAST","norad":3,"modes":[],"visible":false,"is_geo":false,"los":"2023-11-14T22:13:19Z",)"
            R"("max_elevation":12}]})");
  EXPECT_EQ(r.summary, "找到 2 颗（共 3，已截断）");
  EXPECT_EQ(r.cardJson.rfind(R"({"name":"VIEW",)", 0), 0u);

  // PAST, whose AOS is behind now, has no next_aos field. NEXT, with AOS at now + 1000, gets one
  // at 22:13:21Z.
  r = run("search_satellites", R"({"query":"NEXT"})");
  EXPECT_NE(r.modelText.find(R"("next_aos":"2023-11-14T22:13:21Z")"), std::string::npos) << r.modelText;
  EXPECT_EQ(r.summary, "找到 1 颗");

  // Tags as one string, an array with a number in it, the older parameters.
  for (const char* args : {R"({"tags":"fm, visible"})", R"({"tags":["fm",7,"visible"]})",
                           R"({"mode":"FM","only_above":true})", R"({"mode":"fm","only_above":"true"})"}) {
    r = run("search_satellites", args);
    EXPECT_NE(r.modelText.find(R"("tags":["visible","fm"],"in_pass_count":1,"satellites":[{"name":"VIEW")"),
              std::string::npos)
        << args << r.modelText;
  }
  // Wrong kinds are ignored.
  r = run("search_satellites", R"({"query":5,"mode":[1],"tags":{},"only_above":"yes"})");
  // With every filter dropped, all three satellites match.
  EXPECT_EQ(r.summary, "找到 3 颗");
}

TEST_F(AiToolsTest, SearchNothingFound) {
  // The only radio has status "Active", which is not "active", so the repeater tag finds nothing.
  // The answer adds a note about the transmitter store.
  facade.satelliteList = {satellite(1, "A", "FM")};
  facade.radiosByNorad[1] = {{"x", 0, 1, "FM", "Active"}};
  EXPECT_EQ(run("search_satellites", R"({"tags":["repeater"]})"),
            answer(R"({"total":0,"returned":0,"truncated":false,"tags":["repeater"],"in_pass_count":0,"satellites":[],)"
                   R"("note":"转发器库为空或没有匹配的活跃转发器，可先到卫星页刷新转发器数据"})",
                   "找到 0 颗"));
  // A query with no match gives an empty answer and no note.
  EXPECT_EQ(
      run("search_satellites", R"({"query":"zzz"})"),
      answer(R"({"total":0,"returned":0,"truncated":false,"tags":[],"in_pass_count":0,"satellites":[]})", "找到 0 颗"));
  // With a station set, the daylight filter runs; A has no pass, so nothing is found.
  facade.station = AiLocationInfo{0, 0, 0};
  EXPECT_EQ(run("search_satellites", R"({"tags":["daylight"]})").summary, "找到 0 颗");
}

// ---- screens and reminders ----------------------------------------------------------------

TEST_F(AiToolsTest, OpenScreen) {
  // A number, an empty string and a blank string all count as a missing screen, and none of them
  // reach the facade.
  for (const char* args : {"{}", R"({"screen":3})", R"({"screen":""})", R"({"screen":"   "})"}) {
    EXPECT_EQ(run("open_screen", args), error("缺少 screen 参数", "缺少参数")) << args;
  }
  EXPECT_TRUE(facade.actions.empty());
  facade.actionAnswer = "已打开 FT8";
  // The screen name is trimmed but keeps its case when passed on. The facade's reply becomes both
  // texts, even for an unknown page, and is never an error.
  EXPECT_EQ(run("open_screen", R"({"screen":" ft8 "})"), answer("已打开 FT8", "已打开 FT8"));
  facade.actionAnswer = "未知页面：Moon";
  EXPECT_EQ(run("open_screen", R"({"screen":"Moon"})"), answer("未知页面：Moon", "未知页面：Moon"));
  ASSERT_EQ(facade.actions.size(), 2u);
  EXPECT_EQ(facade.actions[0].action, "open_screen");
  // Screen actions carry NORAD 0.
  EXPECT_EQ(facade.actions[0].norad, 0);
  EXPECT_EQ(facade.actions[0].screen, "ft8");
  EXPECT_EQ(facade.actions[1].screen, "Moon");
}

TEST_F(AiToolsTest, PassReminder) {
  // Only a pass whose AOS is after now qualifies. NOWAOS starts exactly at now = 1000, INPASS is
  // already running, and NOPASS has an aosMs but no hasPass.
  facade.now = 1000;
  AiSatelliteInfo noPass = satellite(1, "NOPASS");
  noPass.aosMs = 5000;  // not a pass without hasPass
  facade.satelliteList = {noPass, withPass(satellite(2, "NOWAOS"), 1000, 2000, 5),
                          withPass(satellite(3, "INPASS"), 500, 2000, 5, true),
                          withPass(satellite(4, "FUTURE"), 1001, 2000, 5), satellite(5, "FUTURE B")};
  // A number is rejected with this tool's own missing-parameter message.
  EXPECT_EQ(run("add_pass_reminder", R"({"satellite":1})"), error("缺少 satellite 参数", "缺少参数"));
  for (const char* name : {"NOPASS", "NOWAOS", "INPASS"}) {
    EXPECT_EQ(run("add_pass_reminder", std::string(R"({"satellite":")") + name + "\"}"),
              error(std::string(name) + " 没有 AOS 在未来的过境，无法设置提醒", "没有可提醒的过境"));
  }
  EXPECT_TRUE(facade.actions.empty());
  // FUTURE B has no pass yet still makes "FUT" ambiguous, so ambiguity is decided over all names,
  // not only those with a usable pass.
  const std::string ambiguous = "卫星名称 \"FUT\" 有歧义，请用 NORAD 编号指定：FUTURE (#4)、FUTURE B (#5)";
  EXPECT_EQ(run("add_pass_reminder", R"({"satellite":"FUT"})"), error(ambiguous, ambiguous));
  facade.actionAnswer = "已开启 FUTURE 的过境提醒";
  // Resolved from a NORAD string. The action carries NORAD 4 and an empty screen.
  EXPECT_EQ(run("add_pass_reminder", R"({"satellite":"4"})"),
            answer("已开启 FUTURE 的过境提醒", "已开启 FUTURE 的过境提醒"));
  ASSERT_EQ(facade.actions.size(), 1u);
  EXPECT_EQ(facade.actions[0].action, "add_pass_reminder");
  EXPECT_EQ(facade.actions[0].norad, 4);
  EXPECT_EQ(facade.actions[0].screen, "");
}

// ---- FT8, QSO log, APRS -------------------------------------------------------------------

TEST_F(AiToolsTest, Ft8Activity) {
  // A snapshot of nullopt means the FT8 module is unavailable.
  EXPECT_EQ(run("get_ft8_activity", "{}"), error("FT8 模块不可用", "FT8 不可用"));
  AiFt8Snapshot snap;
  snap.decoding = true;
  snap.decoded = {
      {100, "CQ BH1ABC OM89", -12, 1500.5}, {300, "CQ JA1XYZ PM95", 3, 800}, {300, "BH1ABC K1ABC R-05", -1, 900}};
  snap.qso = {{"BH1ABC", "OM89", "20m", "FT8", 50, true}, {"K1ABC", "", "20m", "ft8", 70, false}};
  facade.ft8 = snap;
  // " bh1 " is trimmed and matched without regard to case against decoded messages and QSO
  // callsigns. This keeps both BH1ABC decodes, newest first, and drops JA1XYZ and K1ABC.
  AiToolResult r = run("get_ft8_activity", R"({"callsign":" bh1 "})");
  EXPECT_EQ(
      r, answer(R"({"decoding":true,"decoded":[{"time":300,"message":"BH1ABC K1ABC R-05","snr":-1,"freq_hz":900},)"
                R"({"time":100,"message":"CQ BH1ABC OM89","snr":-12,"freq_hz":1500.5}],)"
                R"("qso":[{"callsign":"BH1ABC","grid":"OM89","band":"20m","mode":"FT8","time":50,"complete":true}]})",
                "FT8 解码 2 条，QSO 1 条"));
  // Equal times keep the snapshot's order; the cap applies to each list.
  r = run("get_ft8_activity", R"({"max":0})");
  // max 0 is raised to 1. Of the two decodes at time 300, the first in the snapshot wins, and the
  // newest QSO is K1ABC at 70.
  EXPECT_EQ(r.modelText,
            R"({"decoding":true,"decoded":[{"time":300,"message":"CQ JA1XYZ PM95","snr":3,"freq_hz":800}],)"
            R"("qso":[{"callsign":"K1ABC","grid":"","band":"20m","mode":"ft8","time":70,"complete":false}]})");
  // The numeric string "15" caps above both list sizes, so nothing is cut.
  EXPECT_EQ(run("get_ft8_activity", R"({"max":"15"})").summary, "FT8 解码 3 条，QSO 2 条");
  // No match gives empty lists plus a note, not an error.
  EXPECT_EQ(run("get_ft8_activity", R"({"callsign":"zz9"})"),
            answer(R"({"decoding":true,"decoded":[],"qso":[],"note":"本次会话还没有 FT8 解码或 QSO 记录"})",
                   "FT8 解码 0 条，QSO 0 条"));
  snap.decoded.clear();
  for (int i = 0; i < 80; ++i) snap.decoded.push_back({i, "CQ", 0, 0});
  facade.ft8 = snap;
  // 500 is clamped to 50 of the 80 decodes.
  EXPECT_EQ(run("get_ft8_activity", R"({"max":500})").summary, "FT8 解码 50 条，QSO 2 条");
  // "15x" is not a whole-number string and true is not a number, so both use the default 10.
  EXPECT_EQ(run("get_ft8_activity", R"({"max":"15x"})").summary, "FT8 解码 10 条，QSO 2 条");
  EXPECT_EQ(run("get_ft8_activity", R"({"max":true})").summary, "FT8 解码 10 条，QSO 2 条");
}

TEST_F(AiToolsTest, QsoLog) {
  // An empty log is an error even when days is unusable.
  EXPECT_EQ(run("search_qso_log", R"({"days":"x"})"), error("QSO 日志为空", "日志为空"));
  const std::int64_t day = 86400000;
  facade.now = 400 * day;
  facade.qsos = {{"BH1ABC", "OM89", "20m", "FT8", 400 * day - 30 * day, true},  // exactly at the window start
                 {"K1ABC", "", "40m", "SSB", 400 * day - 30 * day - 1, true},
                 {"bh1xyz", "", "20m", "FT8", 401 * day, false},  // in the future
                 {"JA1AAA", "", "20m", "CW", 399 * day, true}};
  // The default 30-day window starts at day 370 and includes that start. This keeps BH1ABC, drops
  // K1ABC at 1 ms before, and also keeps the future record. Records are listed newest first, so
  // bh1xyz leads.
  AiToolResult r = run("search_qso_log", "{}");
  EXPECT_FALSE(r.isError);
  EXPECT_EQ(
      r.modelText.rfind(R"({"total":3,"returned":3,"days":30,"truncated":false,"records":[{"callsign":"bh1xyz")", 0),
      0u)
      << r.modelText;
  EXPECT_EQ(r.summary, "QSO 3 条（共 3）");
  // "BH1" matches BH1ABC and bh1xyz regardless of case. max 1 keeps only the newest of the two.
  r = run("search_qso_log", R"({"callsign":"BH1","max":1})");
  EXPECT_EQ(r.modelText,
            R"({"total":2,"returned":1,"days":30,"truncated":true,"records":[)"
            R"({"callsign":"bh1xyz","grid":"","band":"20m","mode":"FT8","time":34646400000,"complete":false}]})");
  EXPECT_EQ(r.summary, "QSO 1 条（共 2）");
  // days 0 is raised to 1, so the window starts at day 399. It keeps JA1AAA, exactly at the start,
  // and the future record: total 2.
  EXPECT_EQ(run("search_qso_log", R"({"days":0})").modelText.substr(0, 50),
            std::string(R"({"total":2,"returned":2,"days":1,"truncated":false,)").substr(0, 50));
  // days above the range is clamped to 365.
  EXPECT_NE(run("search_qso_log", R"({"days":1000})").modelText.find(R"("days":365,)"), std::string::npos);
  EXPECT_EQ(run("search_qso_log", R"({"callsign":"nobody"})"),
            answer(R"({"total":0,"returned":0,"days":30,"truncated":false,"records":[]})", "QSO 0 条（共 0）"));
  // A clock at the far past does not wrap the window around.
  facade.now = std::numeric_limits<std::int64_t>::min();
  // now minus 30 days would go below the int64 minimum. Instead the window starts at the far past,
  // so even the record 1 ms too old for the usual window counts.
  EXPECT_EQ(run("search_qso_log", "{}").summary, "QSO 4 条（共 4）");
}

TEST_F(AiToolsTest, AprsStations) {
  // A snapshot of nullopt means the APRS module is unavailable.
  EXPECT_EQ(run("get_aprs_stations", "{}"), error("APRS 模块不可用", "APRS 不可用"));
  AiAprsSnapshot snap;
  snap.connected = false;
  snap.stations = {{"OLD", 0, 0, 1, ""}};
  facade.aprs = snap;
  // A disconnected snapshot fails before the location is read, and the tool does not connect on
  // its own.
  EXPECT_EQ(run("get_aprs_stations", "{}"), error("APRS 未连接，工具不会自动连接；请先在 APRS 页连接", "APRS 未连接"));
  EXPECT_FALSE(facade.called("location"));

  snap.connected = true;
  snap.stations = {
      {"WEST", 0, -1, 10, "  "}, {"HERE", 0, 0, 20, "home"}, {"EAST", 0, 1, 30, ""}, {"FAR", 0, 50, 40, ""}};
  facade.aprs = snap;
  facade.station = AiLocationInfo{0, 0, 0};
  // Only after a connected snapshot is the location read; the log shows both calls in that order.
  AiToolResult r = run("get_aprs_stations", R"({"radius_km":200})");
  EXPECT_EQ(facade.calls, (std::vector<std::string>{"aprsSnapshot", "location"}));
  const auto json = Json::parse(r.modelText);
  ASSERT_TRUE(json);
  const Json::Arr& stations = *json->asObj()->getArr("stations");
  ASSERT_EQ(stations.list.size(), 3u);
  const Json::Obj& here = *stations.list[0].asObj();
  EXPECT_EQ(*here.getStr("callsign"), "HERE");
  EXPECT_EQ(here.get("distance_km")->asNum(), 0.0);
  EXPECT_EQ(here.get("bearing")->asNum(), 0.0);
  EXPECT_EQ(*here.getStr("comment"), "home");
  const Json::Obj& west = *stations.list[1].asObj();  // equal distances keep the snapshot's order
  EXPECT_EQ(*west.getStr("callsign"), "WEST");
  // One degree along the equator from 0,0 is about 111.19 km.
  EXPECT_NEAR(*west.get("distance_km")->asNum(), 111.19, 0.01);
  EXPECT_NEAR(*west.get("bearing")->asNum(), 270, 1e-9);
  // A blank comment is left out rather than written empty.
  EXPECT_EQ(west.get("comment"), nullptr);
  const Json::Obj& east = *stations.list[2].asObj();
  EXPECT_NEAR(*east.get("bearing")->asNum(), 90, 1e-9);
  // total counts all four received stations; returned counts the three inside the radius, sorted
  // by distance.
  EXPECT_EQ(
      r.modelText.rfind(
          R"({"connected":true,"scope":"session","filter_note":"当前为固定范围接收（非以你为中心），仅含本次会话已收到的台站","total":4,"returned":3,"stations":[{"callsign":"HERE","last_report":20,"distance_km":0,"bearing":0,"comment":"home"})",
          0),
      0u)
      << r.modelText;
  EXPECT_EQ(r.summary, "APRS 台站 3 个");

  // A station exactly at the radius passes; the radius is clamped and must be a number.
  const double eastKm = *east.get("distance_km")->asNum();
  snap.stations = {{"EAST", 0, 1, 30, ""}};
  facade.aprs = snap;
  EXPECT_EQ(run("get_aprs_stations", R"({"radius_km":)" + Json::num(eastKm).stringify() + "}").summary,
            "APRS 台站 1 个");
  EXPECT_EQ(run("get_aprs_stations", R"({"radius_km":0.2})").summary, "APRS 台站 0 个");
  EXPECT_EQ(run("get_aprs_stations", R"({"radius_km":"500"})").summary, "APRS 台站 0 个");  // default 100
  snap.stations = {{"FAR", 0, 50, 40, ""}};
  facade.aprs = snap;
  // FAR lies about 50 × 111.19 ≈ 5560 km away, beyond the largest radius the tool allows, so it
  // stays out.
  EXPECT_EQ(run("get_aprs_stations", R"({"radius_km":5000})").summary, "APRS 台站 0 个");
  // An empty filtered list is still an answer: total keeps the one received station, and a note
  // explains the emptiness.
  r = run("get_aprs_stations", R"({"radius_km":50})");
  EXPECT_EQ(
      r.modelText,
      R"({"connected":true,"scope":"session","filter_note":"当前为固定范围接收（非以你为中心），仅含本次会话已收到的台站",)"
      R"("total":1,"returned":0,"stations":[],"note":"本次会话还没有收到符合范围的 APRS 台站"})");
  EXPECT_FALSE(r.isError);

  // Without a location: no distances, no filter, snapshot order, default cap.
  facade.station.reset();
  snap.stations.clear();
  // Stations at latitude 80 - i, longitude 170. With no location the radius of 1 km is ignored,
  // the first 10 come in snapshot order, and no distance is written.
  for (int i = 0; i < 80; ++i) snap.stations.push_back({"S" + std::to_string(i), 80.0 - i, 170, i, ""});
  facade.aprs = snap;
  r = run("get_aprs_stations", R"({"radius_km":1})");
  EXPECT_EQ(r.summary, "APRS 台站 10 个");
  EXPECT_EQ(r.modelText.find("distance_km"), std::string::npos);
  EXPECT_NE(r.modelText.find(R"("total":80,"returned":10,"stations":[{"callsign":"S0","last_report":0},)"),
            std::string::npos);
}

// Every registered tool is run with each hostile argument string: overflowing and infinite
// numbers, NUL and lone-surrogate escapes, invalid UTF-8 bytes, and nesting 600 levels deep. A
// non-empty summary shows every call still produced a result.
TEST_F(AiToolsTest, HostileArgumentsNeverCrash) {
  facade.satelliteList = {satellite(25544, "ISS")};
  facade.station = AiLocationInfo{0, 0, 0};
  facade.ft8 = AiFt8Snapshot{};
  facade.aprs = AiAprsSnapshot{true, {{"A", 1, 1, 1, ""}}};
  facade.qsos = {{"A", "", "", "", 0, false}};
  const std::string nested = std::string(600, '[') + std::string(600, ']');
  const std::vector<std::string> args = {
      R"({"satellite":{"a":[1,2]},"max":1e308,"days":-1e308,"latitude":1e999,"longitude":-1e999})",
      R"({"screen":"\u0000ft8","query":"\ud800","tags":[null,{},[]],"radius_km":-0.0,"callsign":"\u0000"})",
      R"({"satellite":"\u0000","max":"-2147483649","limit":"99999999999","only_above":null})",
      R"({"tags":",,,,","mode":"  ","max":"NaN","radius_km":1e999})",
      "{\"query\":\"\xff\xfe\",\"callsign\":\"\xc3\"}",
      nested,
      "{\"a\":" + nested + "}",
  };
  for (const AiToolSpec& toolSpec : box.specs()) {
    for (const std::string& a : args) {
      const AiToolResult r = run(toolSpec.name, a);
      EXPECT_FALSE(r.summary.empty()) << toolSpec.name << " " << a.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace velkor::ai
