/*
 * Tests TleEndpoints, which builds each group's list of download addresses, and TleClient, which
 * tries those addresses in order through a fake HTTP transport. The fetch helper runs one client
 * fetch and then releases any answers the transport deferred. Each scenario is checked to give
 * exactly one TleFetchOutcome, with the failures of every address tried joined into a single error
 * text.
 */
#include "core/data/satellite/tle/tle_client.h"

#include <gtest/gtest.h>

#include "core/data/satellite/tle/tle_endpoints.h"
#include "tests/support/fake_http_transport.h"

namespace velkor::data::satellite::tle {
namespace {

using shared::net::HttpResponse;
using velkor::testing::FakeHttpTransport;

const std::string ISS =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   24001.50000000  .00016717  00000-0  10270-3 0  9005\n"
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579 12345\n";
// Uses CRLF line ends, so the ISS + AO7 body mixes two line-ending styles.
const std::string AO7 =
    "AO-7\r\n"
    "1 07530U 74089B   24001.13411111 -.00000035  00000-0  10000-3 0  9993\r\n"
    "2 07530 101.9973 175.0547 0012283 316.7012 164.9318 12.53690327256543\r\n";
// The amateur group's two default addresses, in the order the client tries them.
const std::string MIRROR = "https://mirror.velkor.app/tle/amateur.3le";
const std::string CELESTRAK = "https://celestrak.org/NORAD/elements/gp.php?GROUP=amateur&FORMAT=tle";

// The mirror address comes first and the CelesTrak query second. A base that is empty, absent or
// made only of blanks is dropped, while a non-blank base such as "m/ " is used verbatim with
// "/group.3le" appended. With no CelesTrak base either, the list is empty.
TEST(TleEndpointsTest, AddressesInOrder) {
  const TleEndpoints defaults(TleEndpoints::DEFAULT_CDN_BASE, TleEndpoints::DEFAULT_CELESTRAK_BASE);
  EXPECT_EQ(defaults.urls(TleGroup::ACTIVE),
            (std::vector<std::string>{"https://mirror.velkor.app/tle/active.3le",
                                      "https://celestrak.org/NORAD/elements/gp.php?GROUP=active&FORMAT=tle"}));
  EXPECT_EQ(defaults, TleEndpoints::onHosts({}));
  EXPECT_EQ(TleEndpoints(" \t", "c").urls(TleGroup::WEATHER), std::vector<std::string>{"c?GROUP=weather&FORMAT=tle"});
  EXPECT_EQ(TleEndpoints(std::nullopt, "c").urls(TleGroup::SATNOGS),
            std::vector<std::string>{"c?GROUP=satnogs&FORMAT=tle"});
  EXPECT_EQ(TleEndpoints("m/ ", std::nullopt).urls(TleGroup::AMATEUR), std::vector<std::string>{"m/ /amateur.3le"});
  EXPECT_TRUE(TleEndpoints(std::nullopt, "").urls(TleGroup::AMATEUR).empty());
  shared::net::ServiceHosts hosts;
  hosts.mirror = "m.test";
  EXPECT_EQ(TleEndpoints::onHosts(hosts).urls(TleGroup::AMATEUR).front(), "https://m.test/tle/amateur.3le");
}

// The callback may run inside client.fetch when the transport answers immediately, or in
// answerPending when it defers. Collecting into a vector covers both cases, and also shows if the
// callback runs more than once.
std::vector<TleFetchOutcome> fetch(FakeHttpTransport& transport, const TleEndpoints& endpoints,
                                   std::shared_ptr<FakeHttpTransport> owner) {
  TleClient client(owner, endpoints);
  std::vector<TleFetchOutcome> seen;
  client.fetch(TleGroup::AMATEUR, 15000, [&](const TleFetchOutcome& o) { seen.push_back(o); });
  transport.answerPending();
  return seen;
}

// With no usable address, the answer is an empty record list plus a message, and no request is
// sent.
TEST(TleClientTest, NoAddressAnswersAtOnceWithoutNetwork) {
  auto transport = std::make_shared<FakeHttpTransport>();
  const auto seen = fetch(*transport, TleEndpoints(std::nullopt, " "), transport);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (TleFetchOutcome{{}, "没有可用的 TLE 地址"}));
  EXPECT_TRUE(transport->requests.empty());
}

TEST(TleClientTest, FirstUsableAnswerWinsAndFailuresAreJoinedPerAddress) {
  struct Case {
    std::string what;
    // With no answer registered, the fake transport reports a connection failure for that address.
    std::optional<HttpResponse> mirror;  // absent: transport error
    std::optional<HttpResponse> celestrak;
    std::size_t records;
    std::optional<std::string> error;
    std::size_t requests;
  };
  const std::string nothing = "响应里没有可解析的 TLE";
  // The first 2xx answer whose body parses wins and stops the search, so only one request is made.
  // A non-2xx body is never parsed. A response's error text takes precedence over both status and
  // body, even a 200 with a valid set. Failures are joined as "address → reason" with "；" between
  // addresses.
  const std::vector<Case> cases = {
      {"mirror ok", HttpResponse{200, ISS + AO7, std::nullopt}, std::nullopt, 2, std::nullopt, 1},
      {"404 then ok", HttpResponse{404, std::nullopt, std::nullopt}, HttpResponse{200, ISS + AO7, std::nullopt}, 2,
       std::nullopt, 2},
      {"error then empty body", HttpResponse{0, std::nullopt, "E"}, HttpResponse{200, "", std::nullopt}, 0,
       MIRROR + " → E；" + CELESTRAK + " → " + nothing, 2},
      {"404 with text, 503 with error", HttpResponse{404, ISS, std::nullopt}, HttpResponse{503, ISS, "服务不可用"}, 0,
       MIRROR + " → " + nothing + "；" + CELESTRAK + " → 服务不可用", 2},
      {"2xx without body, HTML page", HttpResponse{204, std::nullopt, std::nullopt},
       HttpResponse{200, "<html><body>1 2 3</body></html>", std::nullopt}, 0,
       MIRROR + " → " + nothing + "；" + CELESTRAK + " → " + nothing, 2},
      {"2xx with error text", HttpResponse{200, ISS, "连接中断"}, std::nullopt, 0,
       MIRROR + " → 连接中断；" + CELESTRAK + " → 无法连接：" + CELESTRAK, 2},
  };
  // Every case runs with immediate and with deferred answering, so the result must not depend on
  // the callback timing.
  for (bool immediate : {true, false}) {
    for (const auto& c : cases) {
      auto transport = std::make_shared<FakeHttpTransport>(immediate);
      if (c.mirror) transport->answer(MIRROR, *c.mirror);
      if (c.celestrak) transport->answer(CELESTRAK, *c.celestrak);
      const auto seen = fetch(*transport, TleEndpoints::onHosts({}), transport);
      ASSERT_EQ(seen.size(), 1u) << c.what;
      EXPECT_EQ(seen[0].records.size(), c.records) << c.what;
      EXPECT_EQ(seen[0].error, c.error) << c.what;
      EXPECT_EQ(transport->requests.size(), c.requests) << c.what;
      // Every attempt carries the timeout passed to fetch.
      for (const auto& r : transport->requests) EXPECT_EQ(r.timeoutMs, 15000);
    }
  }
}

TEST(TleClientTest, ParsedRecordsKeepTheirNames) {
  auto transport = std::make_shared<FakeHttpTransport>();
  transport->answerOk(MIRROR, ISS + AO7);
  const auto seen = fetch(*transport, TleEndpoints::onHosts({}), transport);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(seen[0].records.size(), 2u);
  EXPECT_EQ(seen[0].records[0].name, "ISS (ZARYA)");
  // "07530" is read as catalogue number 7530.
  EXPECT_EQ(seen[0].records[1].norad, 7530);
  // An absent error prints as null.
  EXPECT_EQ(toString(TleFetchOutcome{{}, std::nullopt}), "TleFetchOutcome(records=[], error=null)");
}

}  // namespace
}  // namespace velkor::data::satellite::tle
