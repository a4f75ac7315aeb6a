/*
 * Checks AiToolbox against FakeAiAppFacade and the helpers in ai_tools. It covers the spec list
 * and exact parameter schemas, rejection of unknown names and malformed arguments before any
 * facade call, and the wrapping of exceptions into failure results. It also covers argument
 * readers, the schema writer, UTC formatting, satellite lookup messages, satellite card JSON and
 * rounding. The call helper runs one tool and requires its callback to fire exactly once before
 * execute returns.
 */
#include "core/ai/ai_toolbox.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/ai/ai_tools.h"
#include "tests/core/ai/fake_ai_app_facade.h"

namespace velkor::ai {
namespace {

using testing::FakeAiAppFacade;
using testing::satellite;
using testing::withPass;

AiToolResult call(AiToolbox& box, const std::string& name, const std::string& args) {
  int answers = 0;
  AiToolResult out;
  box.execute(AiToolCall{"c1", name, args}, [&](const AiToolResult& r) {
    ++answers;
    out = r;
  });
  // Zero answers or repeated answers would both break the caller's one-result-per-call contract.
  EXPECT_EQ(answers, 1);
  return out;
}

TEST(AiToolboxTest, SpecsAreTheTwelveToolsInOrder) {
  FakeAiAppFacade facade;
  AiToolbox box(facade);
  const std::vector<std::string> expected = {
      "get_zone_info",     "get_satellite_passes", "get_satellite_live", "get_satellite_transmitters",
      "search_satellites", "get_amsat_status",     "get_ft8_activity",   "get_aprs_stations",
      "search_qso_log",    "get_utc_time",         "open_screen",        "add_pass_reminder"};
  const std::vector<std::string> titles = {"分区定位",     "卫星过境预测",  "卫星实时位置", "转发器频率",
                                           "搜索卫星",     "AMSAT 状态",    "FT8 活动",     "APRS 台站",
                                           "QSO 日志检索", "当前 UTC 时间", "打开页面",     "设置过境提醒"};
  const auto specs = box.specs();
  ASSERT_EQ(specs.size(), expected.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    EXPECT_EQ(specs[i].name, expected[i]);
    EXPECT_EQ(specs[i].title, titles[i]);
    EXPECT_FALSE(specs[i].longRunning);
    // Only open_screen (index 10) is navigation and only add_pass_reminder (index 11) has side
    // effects; every other tool is read-only.
    const AiToolRisk risk = i == 10   ? AiToolRisk::NAVIGATION
                            : i == 11 ? AiToolRisk::SIDE_EFFECT
                                      : AiToolRisk::READ_ONLY;
    EXPECT_EQ(specs[i].risk, risk) << specs[i].name;
    // Every schema is a JSON object of type "object".
    const auto schemaJson = Json::parse(specs[i].parametersJson);
    ASSERT_TRUE(schemaJson && schemaJson->asObj()) << specs[i].name;
    EXPECT_EQ(*schemaJson->asObj()->getStr("type"), "object");
  }
  // specs must be identical on every call, since the same list is sent with each request.
  EXPECT_EQ(box.specs(), specs);
}

TEST(AiToolboxTest, ParameterSchemasAsSentToTheProvider) {
  FakeAiAppFacade facade;
  AiToolbox box(facade);
  const std::vector<std::string> expected = {
      R"json({"type":"object","properties":{"latitude":{"type":"number","description":"纬度（度），可省略"},"longitude":{"type":"number","description":"经度（度），可省略"}}})json",
      R"json({"type":"object","properties":{"satellite":{"type":"string","description":"卫星名称或 NORAD 编号，如 ISS、25544"},"hours":{"type":"integer","description":"预测时长（小时），默认 24，最大 72"},"limit":{"type":"integer","description":"最多返回几次过境，默认 5"}}})json",
      R"json({"type":"object","properties":{"satellite":{"type":"string","description":"卫星名称或 NORAD 编号，如 ISS、25544"}}})json",
      R"json({"type":"object","properties":{"satellite":{"type":"string","description":"卫星名称或 NORAD 编号，如 ISS、25544"}}})json",
      R"json({"type":"object","properties":{"query":{"type":"string","description":"名称关键词或 NORAD 编号，如 ISS、25544；可省略"},"tags":{"type":"array","description":"可用 tag（AND 组合）：amateur(业余卫星)、visible(当前在境)、upcoming(有未来过境)、fm/ssb/cw/sstv/aprs/ft8/dstar(模式)、geo(静止/深空)、daylight(白天过境)、heard(AMSAT 听到)、repeater(有活跃转发器)","items":{"type":"string"}},"max":{"type":"integer","description":"返回上限，默认 20","minimum":1,"maximum":100},"mode":{"type":"string","description":"（兼容旧参数）工作模式，等价 tags 里的模式"},"only_above":{"type":"boolean","description":"（兼容旧参数）只返回当前在境卫星"}}})json",
      R"json({"type":"object","properties":{"satellite":{"type":"string","description":"卫星名称或 NORAD 编号"}}})json",
      R"json({"type":"object","properties":{"max":{"type":"integer","description":"最多返回条数，默认 10，最大 50"},"callsign":{"type":"string","description":"按呼号过滤，可省略"}}})json",
      R"json({"type":"object","properties":{"radius_km":{"type":"number","description":"在已接收台站里按距离过滤，默认 100","minimum":1,"maximum":1000},"max":{"type":"integer","description":"最多返回条数，默认 10，最大 50","minimum":1,"maximum":50}}})json",
      R"json({"type":"object","properties":{"callsign":{"type":"string","description":"按呼号过滤，可省略"},"days":{"type":"integer","description":"最近多少天，默认 30，最大 365"},"max":{"type":"integer","description":"最多返回条数，默认 20，最大 100"}}})json",
      R"json({"type":"object","properties":{}})json",
      R"json({"type":"object","properties":{"screen":{"type":"string","description":"页面 id"}}})json",
      R"json({"type":"object","properties":{"satellite":{"type":"string","description":"卫星名称或 NORAD 编号"}}})json",
  };
  const auto specs = box.specs();
  ASSERT_EQ(specs.size(), expected.size());
  // Schemas are compared byte for byte, so key order and escaping are part of the contract.
  for (std::size_t i = 0; i < specs.size(); ++i) EXPECT_EQ(specs[i].parametersJson, expected[i]) << specs[i].name;
  EXPECT_EQ(
      specs[4].description,
      "按名称关键词、标签（tag）或是否在境检索当前卫星列表，返回名称、NORAD、模式与状态。可用 tag（AND 组合）：amateur("
      "业余卫星)、visible(当前在境)、upcoming(有未来过境)、fm/ssb/cw/sstv/aprs/ft8/dstar(模式)、geo(静止/"
      "深空)、daylight("
      "白天过境)、heard(AMSAT 听到)、repeater(有活跃转发器)。max 控制返回条数，默认 20、最大 100；被截断时返回 "
      "truncated=true 与 total。在境卫星的 AOS 可能已过去，用 visible 与 los 判断；next_aos 仅在未来有值时返回。");
}

TEST(AiToolboxTest, UnknownToolAndMalformedArgumentsAreErrorResults) {
  FakeAiAppFacade facade;
  AiToolbox box(facade);
  const std::string long500(500, 'x');
  const struct {
    std::string name;
    std::string args;
    std::string expected;
  } cases[] = {
      {"GET_UTC_TIME", "{}", "未知工具：GET_UTC_TIME"},
      {"", "{}", "未知工具："},
      {"get_utc_time", "[1,2]", "工具参数不是合法 JSON：[1,2]"},
      {"get_utc_time", "42", "工具参数不是合法 JSON：42"},
      {"get_utc_time", "\"x\"", "工具参数不是合法 JSON：\"x\""},
      {"get_utc_time", "null", "工具参数不是合法 JSON：null"},
      {"get_utc_time", "{} {}", "工具参数不是合法 JSON：{} {}"},
      {"get_utc_time", "{\"a\":", "工具参数不是合法 JSON：{\"a\":"},
      {"get_utc_time", long500, "工具参数不是合法 JSON：" + std::string(120, 'x')},
      // 130 Chinese characters: cut after 120 UTF-16 units, never inside a character.
      {"get_utc_time",
       [] {
         std::string s;
         for (int i = 0; i < 130; ++i) s += "卫";
         return s;
       }(),
       [] {
         std::string s = "工具参数不是合法 JSON：";
         for (int i = 0; i < 120; ++i) s += "卫";
         return s;
       }()},
      {"get_utc_time", std::string(100000, '['), "工具参数不是合法 JSON：" + std::string(120, '[')},
  };
  for (const auto& c : cases) {
    const AiToolResult r = call(box, c.name, c.args);
    EXPECT_TRUE(r.isError) << c.args.substr(0, 20);
    EXPECT_EQ(r.modelText, c.expected);
    EXPECT_EQ(r.summary, c.expected);
    EXPECT_EQ(r.cardJson, "");
  }
  // Rejected calls never reach the facade.
  EXPECT_TRUE(facade.calls.empty());
}

TEST(AiToolboxTest, BlankArgumentsRunTheToolWithAnEmptyObject) {
  FakeAiAppFacade facade;
  AiToolbox box(facade);
  // Empty or whitespace-only arguments are treated as {}. The UTC text comes from the fake's
  // clock, epoch_ms 1700000000000.
  for (const std::string args : {"", "   ", " \n\t\r\n", "{}"}) {
    const AiToolResult r = call(box, "get_utc_time", args);
    EXPECT_FALSE(r.isError);
    EXPECT_EQ(r.modelText, "{\"utc\":\"2023-11-14T22:13:20Z\",\"epoch_ms\":1700000000000}");
  }
}

TEST(AiToolboxTest, AnExceptionInsideAToolBecomesItsFailureResult) {
  FakeAiAppFacade facade;
  facade.throwOnSatellites = true;
  AiToolbox box(facade);
  AiToolResult r = call(box, "search_satellites", "{}");
  EXPECT_TRUE(r.isError);
  // The failure text wraps the tool's title and the exception message.
  EXPECT_EQ(r.modelText, "「搜索卫星」失败：boom");
  EXPECT_EQ(r.summary, r.modelText);
  // An empty exception message is replaced by a fixed fallback text.
  facade.throwMessage = "";
  r = call(box, "get_satellite_passes", "{\"satellite\":\"ISS\"}");
  EXPECT_EQ(r.modelText, "「卫星过境预测」失败：未知错误");
}

TEST(AiToolboxTest, ArgumentReaders) {
  const auto args = Json::parse(
      R"({"name":"  ISS  ","blank":"   ","num":12.9,"neg":-12.9,"digits":"30","spaced":" 30","letters":"30x",)"
      R"("big":1e12,"flag":true,"nul":null,"obj":{},"arr":[1]})");
  ASSERT_TRUE(args);
  const Json::Obj& a = *args->asObj();
  // argStr trims spaces and treats whitespace-only strings and non-strings as absent.
  EXPECT_EQ(argStr(a, "name"), "ISS");
  for (const char* key : {"blank", "num", "flag", "nul", "obj", "arr", "missing"}) {
    EXPECT_EQ(argStr(a, key), std::nullopt) << key;
  }
  // Numbers are truncated toward zero (12.9 to 12, -12.9 to -12), and an all-digit string parses.
  EXPECT_EQ(argInt(a, "num"), 12);
  EXPECT_EQ(argInt(a, "neg"), -12);
  EXPECT_EQ(argInt(a, "digits"), 30);
  // 1e12 clamps to the int32 maximum; strings with spaces or letters, booleans, null, objects,
  // arrays and non-numeric strings give nullopt.
  EXPECT_EQ(argInt(a, "big"), 2147483647);
  for (const char* key : {"spaced", "letters", "flag", "nul", "obj", "arr", "missing", "name"}) {
    EXPECT_EQ(argInt(a, key), std::nullopt) << key;
  }
}

TEST(AiToolboxTest, SchemaWriter) {
  EXPECT_EQ(schema({}), R"({"type":"object","properties":{}})");
  // Quotes and newlines in descriptions are escaped in the output.
  EXPECT_EQ(schema({{"latitude", "number", "纬度"}, {"q", "string", "a \"b\"\n"}}),
            R"({"type":"object","properties":{"latitude":{"type":"number","description":"纬度"},)"
            R"("q":{"type":"string","description":"a \"b\"\n"}}})");
  // A repeated name keeps its first place and takes the later type and description.
  EXPECT_EQ(schema({{"a", "string", "1"}, {"b", "string", "2"}, {"a", "integer", "3"}}),
            R"({"type":"object","properties":{"a":{"type":"integer","description":"3"},)"
            R"("b":{"type":"string","description":"2"}}})");
}

TEST(AiToolHelpersTest, IsoUtc) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {1700000000999, "2023-11-14T22:13:20Z"},
      {86399999, "1970-01-01T23:59:59Z"},
      {951782400000, "2000-02-29T00:00:00Z"},
      {-1001, "1969-12-31T23:59:59Z"},
      {-999, "1970-01-01T00:00:00Z"},
      {-62135596800000, "0001-01-01T00:00:00Z"},
      {253402300799000, "9999-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(isoUtc(c.ms), c.text) << c.ms;
}

TEST(AiToolHelpersTest, QsoJson) {
  const AiQsoSummary qso{"BH1ABC", "", "20m", "FT8", 1700000000000, true};
  EXPECT_EQ(toJson(qso).stringify(),
            R"({"callsign":"BH1ABC","grid":"","band":"20m","mode":"FT8","time":1700000000000,"complete":true})");
}

TEST(AiToolHelpersTest, LookupMessages) {
  FakeAiAppFacade facade;
  // An empty satellite list fails with its own message before any matching takes place.
  EXPECT_EQ(lookup(facade, "ISS"), Lookup(LookupFailed{"卫星列表为空，请先刷新卫星数据"}));
  facade.satelliteList = {satellite(25544, "ISS (ZARYA)"), satellite(99999, "TEST 25544"), satellite(43017, "AO-91"),
                          satellite(43137, "AO-92")};
  // An exact NORAD number wins over a name that only contains the digits, and name matching
  // ignores case.
  EXPECT_EQ(lookup(facade, "25544"), Lookup(LookupFound{facade.satelliteList[0]}));
  EXPECT_EQ(lookup(facade, "iss"), Lookup(LookupFound{facade.satelliteList[0]}));
  EXPECT_EQ(lookup(facade, "12345"), Lookup(LookupFailed{"没有找到卫星 \"12345\"，请给出名称或 NORAD 编号"}));
  EXPECT_EQ(lookup(facade, ""), Lookup(LookupFailed{"没有找到卫星 \"\"，请给出名称或 NORAD 编号"}));
  // A name prefix shared by several satellites fails and lists each candidate with its number.
  EXPECT_EQ(lookup(facade, "AO"),
            Lookup(LookupFailed{"卫星名称 \"AO\" 有歧义，请用 NORAD 编号指定：AO-91 (#43017)、AO-92 (#43137)"}));
  // Two entries with one number make the number ambiguous.
  facade.satelliteList.push_back(satellite(43017, "AO-91 DUP"));
  EXPECT_EQ(lookup(facade, "43017"),
            Lookup(LookupFailed{"卫星名称 \"43017\" 有歧义，请用 NORAD 编号指定：AO-91 (#43017)、AO-91 DUP (#43017)"}));
  // toString of a found lookup starts with the Found(...) form.
  EXPECT_EQ(toString(lookup(facade, "AO-92")).rfind("Found(satellite=AiSatelliteInfo(norad=43137", 0), 0u);
}

TEST(AiToolHelpersTest, LookupListsFiveShortestOfTen) {
  FakeAiAppFacade facade;
  for (int i = 0; i < 10; ++i) {
    // Names shrink from SAT plus ten X's to SAT plus one X, so the five shortest are numbers 109
    // down to 105, listed in that order.
    facade.satelliteList.push_back(satellite(100 + i, "SAT" + std::string(static_cast<std::size_t>(10 - i), 'X')));
  }
  const Lookup r = lookup(facade, "sat");
  ASSERT_TRUE(std::holds_alternative<LookupFailed>(r));
  EXPECT_EQ(std::get<LookupFailed>(r).message,
            "卫星名称 \"sat\" 有歧义，请用 NORAD 编号指定：SATX (#109)、SATXX (#108)、SATXXX (#107)、SATXXXX "
            "(#106)、SATXXXXX (#105)");
}

TEST(AiToolHelpersTest, SatelliteCard) {
  FakeAiAppFacade facade;
  // A null satellite gives the empty string without touching the facade.
  EXPECT_EQ(satelliteCardJson(nullptr, facade), "");
  EXPECT_TRUE(facade.calls.empty());

  AiSatelliteInfo bare = satellite(1, "ONE", "");
  bare.status = " ";
  bare.aosMs = 5;  // numbers without hasPass are not a pass
  // A blank status is omitted, and pass fields are ignored without hasPass.
  EXPECT_EQ(satelliteCardJson(&bare, facade), R"({"name":"ONE","norad":1,"modes":[]})");

  AiSatelliteInfo full = withPass(satellite(25544, "ISS", "FM, ,SSTV"), 0, 600000, 45.0, true);
  full.status = "Heard";
  for (int i = 0; i < 7; ++i) {
    facade.radiosByNorad[25544].push_back(AiRadioInfo{"R" + std::to_string(i), 0, 145800000 + i, "FM", "active"});
  }
  // Blank modes are dropped from the comma list, and only the first five of seven radios appear. A
  // whole-number elevation prints without decimals.
  EXPECT_EQ(satelliteCardJson(&full, facade),
            R"({"name":"ISS","norad":25544,"modes":["FM","SSTV"],"amsat_status":"Heard",)"
            R"("pass":{"aos":"1970-01-01T00:00:00Z","los":"1970-01-01T00:10:00Z","in_pass":true,"max_elevation":45,)"
            R"("aos_azimuth":10,"los_azimuth":200},"radios":[)"
            R"({"name":"R0","downlink_hz":145800000,"uplink_hz":0,"mode":"FM","status":"active"},)"
            R"({"name":"R1","downlink_hz":145800001,"uplink_hz":0,"mode":"FM","status":"active"},)"
            R"({"name":"R2","downlink_hz":145800002,"uplink_hz":0,"mode":"FM","status":"active"},)"
            R"({"name":"R3","downlink_hz":145800003,"uplink_hz":0,"mode":"FM","status":"active"},)"
            R"({"name":"R4","downlink_hz":145800004,"uplink_hz":0,"mode":"FM","status":"active"}]})");
  full.maxElevationDeg = 45.25;
  EXPECT_NE(satelliteCardJson(&full, facade).find("\"max_elevation\":45.25,"), std::string::npos);
}

TEST(AiToolHelpersTest, RecordsAndRounding) {
  // isActive requires exactly "active", with no change of case and no trailing space.
  EXPECT_TRUE((AiRadioInfo{"", 0, 0, "", "active"}.isActive()));
  EXPECT_FALSE((AiRadioInfo{"", 0, 0, "", "Active"}.isActive()));
  EXPECT_FALSE((AiRadioInfo{"", 0, 0, "", "active "}.isActive()));
  EXPECT_EQ(toString(AiLocationInfo{39.0, 116.5, 50}),
            "AiLocationInfo(latitude=39.0, longitude=116.5, altitudeM=50.0)");
  EXPECT_EQ(toString(AiAprsSnapshot{true, {AiAprsStationSummary{"N0CALL", 1, 2, 3, ""}}}),
            "AiAprsSnapshot(connected=true, stations=[AiAprsStationSummary(callsign=N0CALL, latitude=1.0, "
            "longitude=2.0, timestampMs=3, comment=)])");
  // Halves round upward: -0.5 goes to 0 and -1.5 to -1. Huge values clamp to the int32 maximum,
  // and NaN throws invalid_argument.
  EXPECT_EQ(roundHalfUp(45.5), 46);
  EXPECT_EQ(roundHalfUp(45.49), 45);
  EXPECT_EQ(roundHalfUp(-0.5), 0);
  EXPECT_EQ(roundHalfUp(-1.5), -1);
  EXPECT_EQ(roundHalfUp(1e12), 2147483647);
  EXPECT_THROW(roundHalfUp(std::nan("")), std::invalid_argument);
}

}  // namespace
}  // namespace velkor::ai
