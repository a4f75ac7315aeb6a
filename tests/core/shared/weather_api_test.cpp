/*
 * Tests WeatherApi::fetch, which turns coordinates and a key into exactly one WeatherSnapshot
 * passed to its callback. It does this through three HTTP GETs in a fixed order: reverse
 * geocoding, then live weather and forecast for the adcode that geocoding returned. The run helper
 * sets up a FakeHttpTransport whose answers are keyed by the exact URL, so any difference in the
 * built URL shows up as the fake's connection error. The tests cover request order and timeouts,
 * input checks made before any request, how JSON values become text, error texts for each step,
 * and masking of the key in errors.
 */
#include "core/shared/weather_api.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fake_http_transport.h"

using namespace velkor::shared;
using net::HttpResponse;
using velkor::testing::FakeHttpTransport;

namespace velkor::shared {
// Lets gtest print a mismatched snapshot through toString instead of as raw bytes.
void PrintTo(const WeatherSnapshot& s, std::ostream* os) { *os << toString(s); }
}  // namespace velkor::shared

namespace {

const std::string KEY = "k3y0123456789abcdef";
// Must equal, byte for byte, what fetch builds: longitude comes before latitude, each has six
// decimals, the comma is encoded as %2C, and the key comes last.
const std::string REGEO = "https://restapi.amap.com/v3/geocode/regeo?location=116.407400%2C39.904200&key=" + KEY;
// Both weather URLs use the adcode 110101 from REGEO_OK; the live URL asks for extensions=base and
// the forecast URL for extensions=all.
const std::string LIVE = "https://restapi.amap.com/v3/weather/weatherInfo?city=110101&key=" + KEY + "&extensions=base";
const std::string FORECAST =
    "https://restapi.amap.com/v3/weather/weatherInfo?city=110101&key=" + KEY + "&extensions=all";

// city is an empty array, so the province becomes the city name in the expected snapshot.
const std::string REGEO_OK = R"({"status":"1","info":"OK","infocode":"10000","regeocode":{"addressComponent":)"
                             R"({"city":[],"province":"北京市","adcode":"110101","district":"东城区"}}})";
const std::string LIVE_OK =
    R"({"status":"1","lives":[{"province":"北京","city":"东城区","adcode":"110101","weather":"晴",)"
    R"("temperature":"26","winddirection":"西南","windpower":"≤3","humidity":"40",)"
    R"("reporttime":"2024-06-01 10:00:00"}]})";
// The "junk" string entry is skipped. The third entry has no weather fields and a numeric daytemp,
// which gives "31" and empty strings for the rest.
const std::string FORECAST_OK =
    R"({"status":"1","forecasts":[{"city":"东城区","casts":[)"
    R"({"date":"2024-06-01","week":"6","dayweather":"晴","nightweather":"多云","daytemp":"30",)"
    R"("nighttemp":"18","daywind":"南","nightwind":"南","daypower":"1-3","nightpower":"1-3"},)"
    R"("junk",{"date":"2024-06-02","week":"7","daytemp":31}]}]})";

// Keeps every callback call, so tests can check that fetch answers exactly once.
struct Outcome {
  std::vector<WeatherSnapshot> answers;
  std::shared_ptr<FakeHttpTransport> transport;
};

// Runs one fetch against a transport answering the three URLs with the given bodies
// (absent: no answer configured, i.e. a transport error).
Outcome run(std::optional<HttpResponse> regeo, std::optional<HttpResponse> live, std::optional<HttpResponse> forecast,
            bool immediate = true, double lat = 39.9042, double lon = 116.4074, std::string key = KEY) {
  Outcome out;
  // With immediate true, each answer is delivered inside get; with false, it waits for
  // answerPending.
  out.transport = std::make_shared<FakeHttpTransport>(immediate);
  if (regeo) out.transport->answer(REGEO, *regeo);
  if (live) out.transport->answer(LIVE, *live);
  if (forecast) out.transport->answer(FORECAST, *forecast);
  // Capturing out by reference is valid only because answerPending on the next line drains
  // everything before out is returned.
  WeatherApi::fetch(out.transport, lat, lon, key, [&out](const WeatherSnapshot& s) { out.answers.push_back(s); });
  // Also delivers requests started by earlier callbacks, so in deferred mode the whole three-step
  // chain finishes here.
  out.transport->answerPending();
  return out;
}

HttpResponse ok(std::string body) { return HttpResponse{200, std::move(body), std::nullopt}; }

// Checks that there is one answer with no info and a zero fetchedAtMs. The placeholder texts make
// a missing answer fail the comparison instead of crashing.
std::string errorOf(const Outcome& o) {
  EXPECT_EQ(o.answers.size(), 1u);
  if (o.answers.empty()) return "<none>";
  EXPECT_FALSE(o.answers[0].info.has_value());
  EXPECT_EQ(o.answers[0].fetchedAtMs, 0);
  return o.answers[0].error.value_or("<no error>");
}

}  // namespace

TEST(WeatherApiTest, ThreeRequestsGiveTheWholeWeather) {
  // Both delivery modes must give the same snapshot and the same requests.
  for (bool immediate : {true, false}) {
    const auto o = run(ok(REGEO_OK), ok(LIVE_OK), ok(FORECAST_OK), immediate);
    ASSERT_EQ(o.answers.size(), 1u);
    const WeatherSnapshot expected{
        WeatherInfo{"北京市",
                    WeatherNow{"26", "晴", "西南", "≤3", "40", "2024-06-01 10:00:00"},
                    {WeatherDay{"2024-06-01", "6", "晴", "多云", "30", "18", "南", "南", "1-3", "1-3"},
                     WeatherDay{"2024-06-02", "7", "", "", "31", "", "", "", "", ""}}},
        std::nullopt, 0};
    EXPECT_EQ(o.answers[0], expected);
    // The requests go out one after another in geocode, live, forecast order, each with a 15000 ms
    // timeout.
    ASSERT_EQ(o.transport->requests.size(), 3u);
    EXPECT_EQ(o.transport->requests[0].url, REGEO);
    EXPECT_EQ(o.transport->requests[1].url, LIVE);
    EXPECT_EQ(o.transport->requests[2].url, FORECAST);
    for (const auto& r : o.transport->requests) EXPECT_EQ(r.timeoutMs, 15000);
  }
}

// Bad coordinates or a missing key produce the error with no request sent.
TEST(WeatherApiTest, InputChecksAnswerAtOnceWithoutRequests) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double lat, lon;
    std::string key;
    const char* error;
  } cases[] = {
      {90.000001, 0, KEY, "无效坐标: 90.000001,0.0"},
      {91, 0, "", "无效坐标: 91.0,0.0"},  // coordinates are checked before the key
      {nan, 0, KEY, "无效坐标: NaN,0.0"},
      {0, -180.5, KEY, "无效坐标: 0.0,-180.5"},
      {0, std::numeric_limits<double>::infinity(), KEY, "无效坐标: 0.0,Infinity"},
      {0, 0, " \t", "未配置高德 Web 服务 Key（AMapWebKey）"},
      {0, 0, "", "未配置高德 Web 服务 Key（AMapWebKey）"},
  };
  for (const auto& c : cases) {
    const auto o = run(std::nullopt, std::nullopt, std::nullopt, false, c.lat, c.lon, c.key);
    EXPECT_EQ(errorOf(o), c.error);
    EXPECT_TRUE(o.transport->requests.empty());
  }
  // The bounds themselves are valid.
  const auto edge = run(std::nullopt, std::nullopt, std::nullopt, true, 90, -180);
  ASSERT_EQ(edge.transport->requests.size(), 1u);
  EXPECT_NE(edge.transport->requests[0].url.find("?location=-180.000000%2C90.000000&"), std::string::npos);
}

TEST(WeatherApiTest, CoordinatesAndUrls) {
  // formatCoord rounds to six decimals, so -0.0000004 prints without a minus sign while -0.0000006
  // becomes -0.000001.
  EXPECT_EQ(WeatherApi::formatCoord(116.3974), "116.397400");
  EXPECT_EQ(WeatherApi::formatCoord(-33.8688), "-33.868800");
  EXPECT_EQ(WeatherApi::formatCoord(-0.0000004), "0.000000");
  EXPECT_EQ(WeatherApi::formatCoord(-0.0000006), "-0.000001");
  EXPECT_EQ(WeatherApi::formatCoord(-180), "-180.000000");
  // buildUrl encodes the comma, space, slash and each UTF-8 byte, but leaves ~ as it is.
  EXPECT_EQ(WeatherApi::buildUrl("https://h/p", {{"location", "116.397400,39.909200"}, {"key", "a b/中~"}}),
            "https://h/p?location=116.397400%2C39.909200&key=a%20b%2F%E4%B8%AD~");
}

TEST(WeatherApiTest, ReverseGeocodingAnswers) {
  auto regeo = [](std::string component) {
    return ok(R"({"status":"1","regeocode":{"addressComponent":)" + component + "}}");
  };
  // City given as the string "[]": the province is used; a real city wins.
  auto cityOf = [&](std::string component) {
    const auto o = run(regeo(component), ok(LIVE_OK), ok(FORECAST_OK));
    return o.answers.at(0).info ? o.answers[0].info->cityName : *o.answers[0].error;
  };
  // A city given as the string "[]" or as a number counts as absent, so the province is used.
  EXPECT_EQ(cityOf(R"({"city":"[]","province":"上海市","adcode":"110101"})"), "上海市");
  EXPECT_EQ(cityOf(R"({"city":"成都市","province":"四川省","adcode":"110101"})"), "成都市");
  EXPECT_EQ(cityOf(R"({"city":7,"province":"天津市","adcode":"110101"})"), "天津市");

  const std::pair<std::string, std::string> failures[] = {
      {R"({"status":"1","regeocode":{"addressComponent":{"adcode":110101,"city":"x"}}})", "adcode 为空"},
      {R"({"status":"1","regeocode":{"addressComponent":{"adcode":"110101","city":[],"province":[]}}})", "城市名为空"},
      {R"({"status":"1","regeocode":[]})", "regeo 缺少 regeocode"},
      {R"({"status":"1","regeocode":{"addressComponent":"x"}})", "regeo 缺少 addressComponent"},
      {R"({"status":"0","info":"INVALID_USER_KEY","infocode":"10001"})", "INVALID_USER_KEY(10001)"},
      {R"({"status":0,"infocode":10001})", "未知错误(10001)"},
      {R"({"status":"1",})", "JSON 解析失败（位置 14，期望 '\"'）"},
      {R"([1,2])", "JSON 解析失败（位置 0，期望 '{'）"},
      {R"({"status":"1","regeocode":{"addressComponent":{"adcode":"1)", "逆地理编码解析失败"},
  };
  for (const auto& [body, error] : failures) {
    const auto o = run(ok(body), ok(LIVE_OK), ok(FORECAST_OK));
    EXPECT_EQ(errorOf(o), error) << body;
    // Each geocoding failure stops the chain after the first request.
    EXPECT_EQ(o.transport->requests.size(), 1u);
  }
}

TEST(WeatherApiTest, LiveWeatherAnswers) {
  // Feeds a raw JSON value as temperature. Numbers print in shortest form, with -0.0 as 0. The
  // strings "[]" and "null" and JSON null become empty. Other values are rendered as text.
  auto nowOf = [](std::string live) {
    const auto o = run(ok(REGEO_OK), ok(R"({"status":"1","lives":[{"temperature":)" + live + "}]}"), ok(FORECAST_OK));
    return o.answers.at(0).info ? o.answers[0].info->now.temp : *o.answers[0].error;
  };
  EXPECT_EQ(nowOf("26"), "26");
  EXPECT_EQ(nowOf("26.5"), "26.5");
  EXPECT_EQ(nowOf("-0.0"), "0");
  EXPECT_EQ(nowOf("\"[]\""), "");
  EXPECT_EQ(nowOf("\"null\""), "");
  EXPECT_EQ(nowOf("null"), "");
  EXPECT_EQ(nowOf("true"), "true");
  EXPECT_EQ(nowOf("[]"), "[]");
  EXPECT_EQ(nowOf("[1,\"a\"]"), "[1, a]");
  EXPECT_EQ(nowOf("{\"a\":1,\"b\":[]}"), "{a=1, b=[]}");
  EXPECT_EQ(nowOf("1e300"), "1.0E300");

  // A missing lives, an empty array, a non-object first element, or an object instead of an array
  // all fail the same way.
  for (const char* body : {R"({"status":"1"})", R"({"status":"1","lives":[]})", R"({"status":"1","lives":["x"]})",
                           R"({"status":"1","lives":{}})"}) {
    const auto o = run(ok(REGEO_OK), ok(body), ok(FORECAST_OK));
    EXPECT_EQ(errorOf(o), "lives 为空") << body;
    // The forecast request is never sent after live weather fails.
    EXPECT_EQ(o.transport->requests.size(), 2u);
  }
  EXPECT_EQ(errorOf(run(ok(REGEO_OK), ok(R"({"status":"1","lives":[{"temperature":"2)"), ok(FORECAST_OK))),
            "实时天气解析失败");
}

TEST(WeatherApiTest, ForecastAnswersAndNoPartialResult) {
  const std::pair<std::string, std::string> failures[] = {
      {R"({"status":"1","forecasts":[]})", "forecasts 为空"},
      {R"({"status":"1"})", "forecasts 为空"},
      {R"({"status":"1","forecasts":["x"]})", "casts 为空"},
      {R"({"status":"1","forecasts":[{"casts":{}}]})", "casts 为空"},
      {R"({"status":"1","forecasts":[{"casts":[)", "JSON 解析失败（位置 37，期望 输入结束）"},
      {R"({"status":"1","forecasts":[{"casts":["ab)", "天气预报解析失败"},
  };
  for (const auto& [body, error] : failures) {
    EXPECT_EQ(errorOf(run(ok(REGEO_OK), ok(LIVE_OK), ok(body))), error) << body;
  }
  // An empty casts list is not an error: the snapshot has info with no days.
  const auto empty = run(ok(REGEO_OK), ok(LIVE_OK), ok(R"({"status":"1","forecasts":[{"casts":[]}]})"));
  ASSERT_TRUE(empty.answers.at(0).info.has_value());
  EXPECT_TRUE(empty.answers[0].info->daily.empty());
  // Live weather was read, but a failed forecast gives no info at all.
  EXPECT_EQ(errorOf(run(ok(REGEO_OK), ok(LIVE_OK), HttpResponse{503, std::nullopt, std::nullopt})),
            "天气预报失败：HTTP 503");
}

TEST(WeatherApiTest, HttpFailuresOfEachStep) {
  const HttpResponse unavailable{503, std::string("busy"), std::nullopt};
  // The error names the failed step and its status; 204 counts as a failure too.
  EXPECT_EQ(errorOf(run(unavailable, ok(LIVE_OK), ok(FORECAST_OK))), "逆地理编码失败：HTTP 503");
  EXPECT_EQ(errorOf(run(ok(REGEO_OK), unavailable, ok(FORECAST_OK))), "实时天气失败：HTTP 503");
  EXPECT_EQ(errorOf(run(ok(REGEO_OK), ok(LIVE_OK), HttpResponse{204, std::nullopt, std::nullopt})),
            "天气预报失败：HTTP 204");
  // A transport error text wins even when a 200 status and a body are present.
  EXPECT_EQ(errorOf(run(ok(REGEO_OK), HttpResponse{200, std::string("{}"), "连接被重置"}, ok(FORECAST_OK))),
            "连接被重置");
  // No transport at all.
  std::vector<WeatherSnapshot> answers;
  // With no transport, fetch answers at once with its own error.
  WeatherApi::fetch(nullptr, 0, 0, KEY, [&](const WeatherSnapshot& s) { answers.push_back(s); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error, "未安装网络实现");
}

// The key travels in the query; texts from the transport or the service that quote the URL
// or the key must not show it to the user.
TEST(WeatherApiTest, KeyNeverAppearsInAnErrorText) {
  // The quoted URL is cut at its query string.
  const HttpResponse badUrl{0, std::nullopt, "URL 非法：" + REGEO};
  EXPECT_EQ(errorOf(run(badUrl, ok(LIVE_OK), ok(FORECAST_OK))), "URL 非法：https://restapi.amap.com/v3/geocode/regeo");
  // A key= value is replaced by ***, and the URL is cut as well.
  const HttpResponse echo{0, std::nullopt, "timed out: key=" + KEY + " (" + LIVE + ")"};
  EXPECT_EQ(errorOf(run(ok(REGEO_OK), echo, ok(FORECAST_OK))),
            "timed out: key=*** (https://restapi.amap.com/v3/weather/weatherInfo)");
  const auto serviceEcho =
      run(ok(REGEO_OK), ok(LIVE_OK), ok(R"({"status":"0","info":"bad key )" + KEY + R"(","infocode":"10001"})"));
  EXPECT_EQ(errorOf(serviceEcho), "bad key ***(10001)");
  // Also a key with characters that are percent-encoded in the URL.
  std::vector<WeatherSnapshot> answers;
  // The fake has no answers, so its error quotes the URL, which holds the encoded key a%20b%2Bc.
  auto transport = std::make_shared<FakeHttpTransport>();
  WeatherApi::fetch(transport, 1, 2, "a b+c", [&](const WeatherSnapshot& s) { answers.push_back(s); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error->find("a%20b%2Bc"), std::string::npos) << *answers[0].error;
  EXPECT_EQ(answers[0].error->find("a b+c"), std::string::npos) << *answers[0].error;
}

TEST(WeatherApiTest, TextForms) {
  // A null info prints as info=null, and a list as bracketed items.
  EXPECT_EQ(toString(WeatherSnapshot{std::nullopt, "x", 0}), "WeatherSnapshot(info=null, error=x, fetchedAtMs=0)");
  EXPECT_EQ(toString(WeatherInfo{"c", WeatherNow{"1", "2", "3", "4", "5", "6"}, {}}),
            "WeatherInfo(cityName=c, now=WeatherNow(temp=1, text=2, windDir=3, windPower=4, humidity=5, "
            "reportTime=6), daily=[])");
  EXPECT_EQ(toString(WeatherDay{"d", "w", "a", "b", "c", "e", "f", "g", "h", "i"}),
            "WeatherDay(date=d, week=w, dayWeather=a, nightWeather=b, dayTemp=c, nightTemp=e, dayWind=f, "
            "nightWind=g, dayPower=h, nightPower=i)");
}
