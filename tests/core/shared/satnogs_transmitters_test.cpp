/*
 * Tests SatnogsTransmitters: parsing the transmitters JSON list, and fetching across a chain of
 * sources. parse turns each usable element into a Transmitter, normalising its name, mode and
 * status and skipping elements that lack a positive catalog number or a positive frequency. fetch
 * asks the mirror first and then the SatNOGS URL through an HttpTransport, moving on when a source
 * fails or yields nothing. It answers once, either with transmitters or with every source's
 * failure text joined together. A fake transport runs each case both with immediate and with
 * deferred answers.
 */
#include "core/shared/satnogs_transmitters.h"

#include <limits>

#include <gtest/gtest.h>

#include "tests/support/fake_http_transport.h"

namespace velkor::shared {
namespace {

using net::HttpResponse;
using testing::FakeHttpTransport;

const std::string MIRROR = "https://mirror.velkor.app/tle/transmitters.json";
const std::string SATNOGS = "https://db.satnogs.org/api/transmitters/?format=json";
const std::string VALID = R"([{"norad_cat_id":25544,"downlink_low":145800000,"mode":"FM","name":"Voice"}])";
// Field order: catalog number, name, mode, uplink Hz, downlink Hz, inverted flag, status.
const Transmitter ISS_VOICE{25544, "Voice", "FM", 0, 145800000, false, "unknown"};

// Expects exactly one parsed transmitter and returns a default one when there is none, so the
// calling test can carry on.
Transmitter only(const std::string& json) {
  const auto list = SatnogsTransmitters::parse(json);
  EXPECT_EQ(list.size(), 1u) << json;
  return list.empty() ? Transmitter{} : list[0];
}

TEST(SatnogsTransmittersTest, ParsesAChannel) {
  EXPECT_EQ(
      only(R"([{"norad_cat_id":"25544","downlink_low":145800000,"mode":"FM","status":" Active ","invert":"TRUE"}])"),
      (Transmitter{25544, "FM 145.800 MHz", "FM", 0, 145800000, true, "active"}));
  EXPECT_TRUE(only(R"([{"norad_cat_id":1,"uplink_low":"435000000","status":"Active"}])").isActive());
  // The uplink mode comes first, and the name falls back to the description.
  EXPECT_EQ(only(R"([{"norad_cat_id":7,"uplink_low":145825600,"uplink_mode":" [AFSK] ","downlink_mode":"FM",)"
                 R"("name":"null","description":" [Beacon] ","inverted":false,"invert":true,"status":"Future"}])"),
            (Transmitter{7, "Beacon", "AFSK", 145825600, 0, false, "future"}));
}

TEST(SatnogsTransmittersTest, NamesAndStatusFallBack) {
  // Names given as "null" in any case, as empty brackets, as blank text or as a non-string fall
  // back to the description, or else to the optional mode plus the frequency.
  const std::vector<std::pair<std::string, std::string>> names = {
      {R"("name":"[Beacon]")", "Beacon"},
      {R"("name":"NULL","description":"Telemetry")", "Telemetry"},
      {R"("name":"[]")", "145.825 MHz"},
      {R"("name":"  ")", "145.825 MHz"},
      {R"("name":5,"mode":"CW")", "CW 145.825 MHz"},
      {R"("mode":" ")", "145.825 MHz"},
  };
  for (const auto& [fields, name] : names) {
    EXPECT_EQ(only(R"([{"norad_cat_id":9,"downlink_low":145825600,)" + fields + "}]").name, name) << fields;
  }
  // The extra digits are cut rather than rounded: 435000999 Hz gives 435.000.
  EXPECT_EQ(only(R"([{"norad_cat_id":9,"uplink_low":435000999,"downlink_low":0.5}])").name, "435.000 MHz");
  EXPECT_EQ(only(R"([{"norad_cat_id":9,"downlink_low":1005000}])").name, "1.005 MHz");

  // A non-string, blank or "null" status, or a missing one, becomes "unknown"; any other status is
  // lowercased.
  const std::vector<std::pair<std::string, std::string>> statuses = {
      {R"("status":5)", "unknown"},
      {R"("status":" ")", "unknown"},
      {R"("status":"NULL")", "unknown"},
      {R"("status":null)", "unknown"},
      {R"("status":"Re-entered")", "re-entered"},
      {"", "unknown"},
  };
  for (const auto& [fields, status] : statuses) {
    std::string json = R"([{"norad_cat_id":9,"downlink_low":1)" + (fields.empty() ? "" : "," + fields) + "}]";
    EXPECT_EQ(only(json).status, status) << json;
  }
}

TEST(SatnogsTransmittersTest, SkipsUnusableElements) {
  // Skipped: non-objects, elements with no positive uplink or downlink, and catalog numbers that
  // are missing, zero, negative or not numeric.
  EXPECT_TRUE(SatnogsTransmitters::parse(R"([1,"x",null,[],
      {"norad_cat_id":25544},
      {"norad_cat_id":25544,"uplink_low":0,"downlink_low":-5},
      {"norad_cat_id":0,"downlink_low":1},
      {"downlink_low":1},
      {"norad_cat_id":"abc","downlink_low":1},
      {"norad_cat_id":-3,"downlink_low":1},
      {"norad_cat_id":"NaN","downlink_low":1},
      {"norad_cat_id":25544,"downlink_low":"NaN"}])")
                  .empty());
  // Out-of-range numbers saturate instead of wrapping.
  const Transmitter huge = only(R"([{"norad_cat_id":1e999,"downlink_low":1e999}])");
  EXPECT_EQ(huge.norad, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(huge.downlinkHz, std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(huge.name.empty());
}

struct FetchCase {
  std::string what;
  std::optional<HttpResponse> mirror;  // absent: transport error
  std::optional<HttpResponse> satnogs;
  TransmitterSnapshot expected;
};

TEST(SatnogsTransmittersTest, SourceChainAnswersOnceWithEverySourcesText) {
  // A source that cannot be reached reports its URL, an arrow, and an error text that itself names
  // the URL.
  const std::string mirrorDown = MIRROR + " → 无法连接：" + MIRROR;
  const std::string satnogsDown = SATNOGS + " → 无法连接：" + SATNOGS;
  // A 404 or an empty list moves on to the next source. Each source's failure reads as the HTTP
  // status when no error is set, the error text when one is, an empty-response note for a blank
  // body, a parse failure with the parser's message, or an empty-result note.
  const std::vector<FetchCase> cases = {
      {"mirror ok", HttpResponse{200, VALID, std::nullopt}, std::nullopt, {{ISS_VOICE}, std::nullopt}},
      {"404 then ok",
       HttpResponse{404, std::nullopt, std::nullopt},
       HttpResponse{200, VALID, std::nullopt},
       {{ISS_VOICE}, std::nullopt}},
      {"empty list then ok",
       HttpResponse{200, "[]", std::nullopt},
       HttpResponse{200, VALID, std::nullopt},
       {{ISS_VOICE}, std::nullopt}},
      {"both down", std::nullopt, std::nullopt, {{}, mirrorDown + "；" + satnogsDown}},
      {"404 text, 503 error",
       HttpResponse{404, "Not Found", std::nullopt},
       HttpResponse{503, "x", "服务不可用"},
       {{}, MIRROR + " → HTTP 404；" + SATNOGS + " → 服务不可用"}},
      {"no body, blank body",
       HttpResponse{204, std::nullopt, std::nullopt},
       HttpResponse{200, " \n", std::nullopt},
       {{}, MIRROR + " → HTTP 204；" + SATNOGS + " → 响应为空"}},
      {"not an array, cut short",
       HttpResponse{200, R"({"a":1})", std::nullopt},
       HttpResponse{200, R"([{"name":"x)", std::nullopt},
       {{}, MIRROR + " → 解析失败：JSON 解析失败（位置 0，期望 '['）；" + SATNOGS + " → 解析失败：null"}},
      {"nothing usable",
       HttpResponse{200, R"([{"norad_cat_id":0}])", std::nullopt},
       HttpResponse{200, std::string(100000, '['), std::nullopt},
       {{}, MIRROR + " → 解析结果为空；" + SATNOGS + " → 解析失败：JSON 解析失败（位置 256，期望 嵌套不超过 256 层）"}},
  };
  // Each case runs twice: with answers delivered inside get, and with answers held until
  // answerPending.
  for (bool immediate : {true, false}) {
    for (const auto& c : cases) {
      auto transport = std::make_shared<FakeHttpTransport>(immediate);
      if (c.mirror) transport->answer(MIRROR, *c.mirror);
      if (c.satnogs) transport->answer(SATNOGS, *c.satnogs);
      std::vector<TransmitterSnapshot> seen;
      SatnogsTransmitters::fetch(transport, [&](const TransmitterSnapshot& s) { seen.push_back(s); });
      transport->answerPending();
      ASSERT_EQ(seen.size(), 1u) << c.what;
      EXPECT_EQ(seen[0], c.expected) << c.what << ": " << toString(seen[0]);
      ASSERT_FALSE(transport->requests.empty());
      // The mirror is always asked first, and every request uses a 60 second timeout.
      EXPECT_EQ(transport->requests[0].url, MIRROR);
      for (const auto& r : transport->requests) EXPECT_EQ(r.timeoutMs, 60000);
    }
  }
}

TEST(SatnogsTransmittersTest, EmptySourceListAndMissingTransport) {
  std::vector<TransmitterSnapshot> seen;
  // An empty source list gives a fixed error text; a null transport instead fails each default
  // source in turn, and the two failures are joined.
  SatnogsTransmitters::fetchFrom(std::make_shared<FakeHttpTransport>(), {},
                                 [&](const TransmitterSnapshot& s) { seen.push_back(s); });
  SatnogsTransmitters::fetch(nullptr, [&](const TransmitterSnapshot& s) { seen.push_back(s); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].error, "没有可用的转发器数据源");
  EXPECT_EQ(seen[1].error, MIRROR + " → 未安装网络实现；" + SATNOGS + " → 未安装网络实现");
}

}  // namespace
}  // namespace velkor::shared
