/*
 * Tests the AMSAT status summary: parseSummary reduces report entries to one status per trimmed
 * name, and fetchSummary makes one request through a fake transport and delivers exactly one
 * snapshot. The fetch cases cover each HTTP, transport and parse outcome, both when the transport
 * answers during the call and when it answers later on answerPending. They also cover the
 * configurable host, a missing transport and the snapshot's text form.
 */
#include "core/shared/amsat_status.h"

#include <gtest/gtest.h>

#include "tests/support/fake_http_transport.h"

namespace velkor::shared {
namespace {

using net::HttpResponse;
using testing::FakeHttpTransport;

// This is the default-host URL for 24 hours. fetchWith always asks for 24 hours, so its canned
// answer matches this text.
const std::string URL = "https://www.amsat.org/status/api/v1/summary.php?hours=24";

// In deferred mode, the callback must not fire until answerPending is called. Either way, exactly
// one request is made, with a 30000 ms timeout.
std::vector<AmsatStatusSnapshot> fetchWith(HttpResponse response, bool immediate = true) {
  auto transport = std::make_shared<FakeHttpTransport>(immediate);
  transport->answer(URL, std::move(response));
  std::vector<AmsatStatusSnapshot> seen;
  AmsatStatus::fetchSummary(transport, 24, [&](const AmsatStatusSnapshot& s) { seen.push_back(s); });
  if (!immediate) {
    EXPECT_TRUE(seen.empty());
    transport->answerPending();
  }
  EXPECT_EQ(transport->requests.size(), 1u);
  EXPECT_EQ(transport->requests[0].timeoutMs, 30000);
  return seen;
}

TEST(AmsatStatusTest, ParseKeepsTheMostReportedStatusPerName) {
  using S = AmsatStatusSummary;
  // For each name, the entry with the highest report_count wins: A's count of 5 beats 3.
  EXPECT_EQ(AmsatStatus::parseSummary(R"({"data":[{"name":"A","report":"x","report_count":3},)"
                                      R"({"name":"A","report":"y","report_count":5},)"
                                      R"({"name":"B","report":"x","report_count":2}]})"),
            (std::vector<S>{{"A", "y"}, {"B", "x"}}));
  // On a tied count, the first entry seen is kept.
  EXPECT_EQ(AmsatStatus::parseSummary(R"({"data":[{"name":"A","report":"first","report_count":2},)"
                                      R"({"name":"A","report":"second","report_count":2}]})"),
            (std::vector<S>{{"A", "first"}}));
  // A count given as text counts 0; names and reports are trimmed.
  EXPECT_EQ(AmsatStatus::parseSummary(R"({"data":[{"name":" A ","report":"text","report_count":"7"},)"
                                      R"({"name":"A","report":" num ","report_count":1}]})"),
            (std::vector<S>{{"A", "num"}}));
  // Elements without a name or report, and those that are not objects, are skipped.
  EXPECT_EQ(AmsatStatus::parseSummary(R"({"data":[1,null,{"name":"A"},{"name":" ","report":"x"},)"
                                      R"({"name":"C","report":"ok","report_count":1e999}]})"),
            (std::vector<S>{{"C", "ok"}}));
  // A data field that is not an array yields no summaries rather than an error.
  EXPECT_TRUE(AmsatStatus::parseSummary(R"({"data":{}})").empty());
  EXPECT_TRUE(AmsatStatus::parseSummary(R"({"other":[]})").empty());
}

TEST(AmsatStatusTest, EveryOutcomeArrivesOnceWithItsText) {
  struct Case {
    HttpResponse response;
    AmsatStatusSnapshot expected;
  };
  // The text of a transport error is used as it is, even over an HTTP status. A missing body
  // reports "HTTP <status>", even for 200. Body parse failures get the "AMSAT 解析失败：" prefix, while
  // a well-formed but empty list is no error.
  const std::vector<Case> cases = {
      {{200, R"({"data":[{"name":"ISS_[FM]","report":"Heard","report_count":1}]})", std::nullopt},
       {{{"ISS_[FM]", "Heard"}}, std::nullopt}},
      {{200, R"({"data":[]})", std::nullopt}, {{}, std::nullopt}},
      {{404, std::nullopt, std::nullopt}, {{}, "AMSAT status 请求失败：HTTP 404"}},
      {{404, "Not Found", std::nullopt}, {{}, "AMSAT status 请求失败：HTTP 404"}},
      {{503, "busy", "服务器繁忙"}, {{}, "服务器繁忙"}},
      {{200, std::nullopt, std::nullopt}, {{}, "AMSAT status 请求失败：HTTP 200"}},
      {{0, std::nullopt, "网络连接已断开"}, {{}, "网络连接已断开"}},
      {{200, "", std::nullopt}, {{}, "AMSAT 解析失败：JSON 解析失败（位置 0，期望 '{'）"}},
      {{200, "[]", std::nullopt}, {{}, "AMSAT 解析失败：JSON 解析失败（位置 0，期望 '{'）"}},
      {{200, R"({"data":[{"name":"abc)", std::nullopt}, {{}, "AMSAT 解析失败：null"}},
      {{200, R"({"data":[{"name":"\u12"}]})", std::nullopt}, {{}, "AMSAT 解析失败：null"}},
      {{200, R"({"data":[1,]})", std::nullopt}, {{}, "AMSAT 解析失败：JSON 解析失败（位置 11，期望 数字）"}},
      {{200, "<html>502 Bad Gateway</html>", std::nullopt}, {{}, "AMSAT 解析失败：JSON 解析失败（位置 0，期望 '{'）"}},
  };
  // Every case runs twice, once answered inside the call and once deferred.
  for (bool immediate : {true, false}) {
    for (const auto& c : cases) {
      const auto seen = fetchWith(c.response, immediate);
      ASSERT_EQ(seen.size(), 1u) << toString(c.response);
      EXPECT_EQ(seen[0], c.expected) << toString(c.response) << " -> " << toString(seen[0]);
    }
  }
}

// The amsat host and the hours value both shape the URL. The transport has nothing served for it,
// so the error names the full URL with hours=6.
TEST(AmsatStatusTest, HostIsASetting) {
  auto transport = std::make_shared<FakeHttpTransport>();
  net::ServiceHosts hosts;
  hosts.amsat = "status.test";
  int calls = 0;
  AmsatStatus::fetchSummary(
      transport, 6,
      [&](const AmsatStatusSnapshot& s) {
        ++calls;
        EXPECT_EQ(s.error, "无法连接：https://status.test/status/api/v1/summary.php?hours=6");
      },
      hosts);
  EXPECT_EQ(calls, 1);
  int noTransport = 0;
  // A null transport answers once with the no-transport text before returning.
  AmsatStatus::fetchSummary(nullptr, 24, [&](const AmsatStatusSnapshot& s) {
    ++noTransport;
    EXPECT_EQ(s.error, "未安装网络实现");
  });
  EXPECT_EQ(noTransport, 1);
  EXPECT_EQ(toString(AmsatStatusSnapshot{{{"A", "B"}}, std::nullopt}),
            "AmsatStatusSnapshot(summaries=[AmsatStatusSummary(name=A, status=B)], error=null)");
}

}  // namespace
}  // namespace velkor::shared
