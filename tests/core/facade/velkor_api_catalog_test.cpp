// The facade's element-set loads: one group, and the catalogue merged from three groups.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/facade/velkor_api.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/tle_factory.h"

namespace velkor::facade {
namespace {

namespace net = shared::net;

using testing::FakeHttpTransport;
using testing::HttpResponse;

// Test hosts, in the order mirror, gp, satnogs, amsat. The URL helpers below must build exactly
// the URLs the facade makes from the first two hosts; otherwise the fake transport's canned
// answers are never matched.
const net::ServiceHosts HOSTS{"mirror.test", "gp.test", "satnogs.test", "amsat.test"};

// This is the first source tried for a group. In the failure note it is listed before the gp URL.
std::string mirrorUrl(const std::string& group) { return "https://mirror.test/tle/" + group + ".3le"; }
// This is the second source for a group, tried after the mirror. A failed group shows both URLs
// with their reasons.
std::string gpUrl(const std::string& group) {
  return "https://gp.test/NORAD/elements/gp.php?GROUP=" + group + "&FORMAT=tle";
}

// A fixed clock in milliseconds passed to every load. Answers served from memory keep this value
// as fetchedAtMs, so a later load at NOW + 1000 can be told apart from a network fetch.
constexpr std::int64_t NOW = 1'704'067'200'000;

// Each test gets a fresh facade with no transport until install() is called, so no cache carries
// over between tests.
class VelkorApiCatalogTest : public ::testing::Test {
 protected:
  // Collects every callback in order. With an immediate transport, all answers arrive before
  // api.fetchCatalog returns, so the vector is complete on return.
  std::vector<TleListSnapshot> fetchCatalog(bool force, std::int64_t nowMs) {
    std::vector<TleListSnapshot> answers;
    api.fetchCatalog(force, nowMs, [&](const TleListSnapshot& s) { answers.push_back(s); });
    return answers;
  }

  // Replaces the transport on the same facade. SecondInstallDropsTheCache relies on a second call
  // clearing the groups already held.
  void install(bool immediate = true) {
    transport = std::make_shared<FakeHttpTransport>(immediate);
    api.installHttpTransport(transport);
  }

  // amateur 1..200, satnogs 101..3100 (overlapping amateur), active 1..activeCount
  void serve(std::int32_t activeCount) {
    // The middle argument is a count: amateur gives NORAD 1..200 named "AM n", satnogs gives
    // 101..3100, and active gives 1..activeCount.
    transport->answerOk(mirrorUrl("amateur"), testing::catalogText(1, 200, "AM"));
    transport->answerOk(mirrorUrl("satnogs"), testing::catalogText(101, 3000, "SN"));
    // activeCount decides acceptance. 12000 is kept, while 9999 falls below the 10000 minimum and
    // is refused.
    transport->answerOk(mirrorUrl("active"), testing::catalogText(1, activeCount, "AC"));
  }

  VelkorApi api{HOSTS};
  std::shared_ptr<FakeHttpTransport> transport;
};

// Both cases answer exactly once: a facade that never had a transport, and one given nullptr
// explicitly.
TEST_F(VelkorApiCatalogTest, WithoutTransportEveryLoadAnswersOnceAtOnce) {
  auto answers = fetchCatalog(false, NOW);
  ASSERT_EQ(answers.size(), 1u);
  api.installHttpTransport(nullptr);
  answers = fetchCatalog(false, NOW);
  ASSERT_EQ(answers.size(), 1u);
  // The fields are records, fetchedAtMs, fromCache, error, catalogComplete and isFinal. The answer
  // is final but not complete, with no records and time 0.
  const TleListSnapshot expected{{}, 0, false, "未安装网络实现：请先调用 installHttpTransport", false, true};
  EXPECT_EQ(answers[0], expected);
  int calls = 0;
  // A single-group load with no transport gets the same one answer.
  api.fetchTles("amateur", true, NOW, [&](const TleListSnapshot& s) {
    ++calls;
    EXPECT_EQ(s, expected);
  });
  EXPECT_EQ(calls, 1);
}

// The merge keeps each NORAD once, in order of first appearance. The answers grow as 200, then 200
// + 2900 new (201..3100) = 3100, then 3100 + 8900 new = 12000.
TEST_F(VelkorApiCatalogTest, MergesThreeGroupsInThreeAnswersTheEarlierGroupWinning) {
  install();
  serve(12000);
  const auto answers = fetchCatalog(true, NOW);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].records.size(), 200u);
  EXPECT_EQ(answers[1].records.size(), 3100u);
  EXPECT_EQ(answers[2].records.size(), 12000u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(answers[i].error) << i;
    EXPECT_EQ(answers[i].fetchedAtMs, NOW);
    EXPECT_FALSE(answers[i].fromCache);
    EXPECT_EQ(answers[i].isFinal, i == 2) << i;
    EXPECT_EQ(answers[i].catalogComplete, i == 2) << i;
  }
  // Satellite 150 is in all three groups: listed once, with the amateur name, at its place.
  EXPECT_EQ(answers[2].records[149].norad, 150);
  // Index 149 holds NORAD 150 because amateur fills indices 0..199. Satnogs adds 201..3100 at
  // indices 200..3099, and active starts at index 3100.
  EXPECT_EQ(answers[2].records[149].name, "AM 150");
  EXPECT_EQ(answers[2].records[200].name, "SN 201");
  EXPECT_EQ(answers[2].records[3100].name, "AC 3101");
}

// Loading again within the cache's lifetime answers all three groups from memory, before
// fetchCatalog returns.
TEST_F(VelkorApiCatalogTest, AllGroupsFreshInMemoryAnswerBeforeTheCallReturns) {
  install();
  serve(12000);
  fetchCatalog(true, NOW);
  transport = std::make_shared<FakeHttpTransport>(false);  // would hang if asked
  const std::size_t before = transport->requests.size();
  // One second after the forced load, the cache is still fresh.
  const auto answers = fetchCatalog(false, NOW + 1000);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(transport->requests.size(), before);
  EXPECT_TRUE(answers[2].fromCache);
  // fetchedAtMs stays at the original fetch time, not the time of this call.
  EXPECT_EQ(answers[2].fetchedAtMs, NOW);
  EXPECT_TRUE(answers[2].catalogComplete);
  EXPECT_TRUE(answers[2].isFinal);
}

// The refused active set adds nothing, so the final answer holds only the 3100 records merged from
// amateur and satnogs.
TEST_F(VelkorApiCatalogTest, SmallActiveAnswerIsRefusedAndTheFinalAnswerIsNotComplete) {
  install();
  serve(9999);
  const auto answers = fetchCatalog(true, NOW);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_FALSE(answers[1].error);
  EXPECT_EQ(answers[2].error, "active 仅 9999 条（< 10000），已忽略");
  EXPECT_EQ(answers[2].records.size(), 3100u);  // none of active's own satellites
  EXPECT_FALSE(answers[2].catalogComplete);
  EXPECT_TRUE(answers[2].isFinal);
}

// A refused set is not stored. The earlier 12000-record set stays in place both for this load and
// for the cached load after it.
TEST_F(VelkorApiCatalogTest, RefusedActiveAnswerDoesNotReplaceTheLastGoodOne) {
  install();
  serve(12000);
  fetchCatalog(true, NOW);
  serve(9999);
  auto answers = fetchCatalog(true, NOW + 60'000);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2].error, "active 仅 9999 条（< 10000），已忽略");
  EXPECT_EQ(answers[2].records.size(), 12000u);  // the earlier good set stands in
  EXPECT_TRUE(answers[2].catalogComplete);
  // A later load within the cache's lifetime must not take the refused set as good.
  answers = fetchCatalog(false, NOW + 120'000);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_FALSE(answers[2].error);
  EXPECT_EQ(answers[2].records.size(), 12000u);
  EXPECT_TRUE(answers[2].catalogComplete);
}

// Amateur fails at both sources. The mirror gives a transport error "E" with status 0, and gp
// gives a 503 with no body. The note names each URL with its reason.
TEST_F(VelkorApiCatalogTest, FailedGroupIsNotedInItsAnswerAndEveryLaterOne) {
  install();
  serve(12000);
  transport->answer(mirrorUrl("amateur"), HttpResponse{0, std::nullopt, "E"});
  transport->answer(gpUrl("amateur"), HttpResponse{503, std::nullopt, std::nullopt});
  const auto answers = fetchCatalog(true, NOW);
  ASSERT_EQ(answers.size(), 3u);
  const std::string note =
      "amateur：" + mirrorUrl("amateur") + " → E；" + gpUrl("amateur") + " → 响应里没有可解析的 TLE";
  // The failed group's own answer has no records and is neither complete nor final.
  EXPECT_EQ(answers[0], (TleListSnapshot{{}, 0, false, note, false, false}));
  EXPECT_EQ(answers[1].error, note);
  EXPECT_EQ(answers[2].error, note);
  EXPECT_EQ(answers[2].records.size(), 12000u);
  // With amateur empty, satnogs leads the merge. Active still covers 1..12000, so the total stays
  // 12000.
  EXPECT_EQ(answers[2].records[0].name, "SN 101");  // satnogs now leads the merge
}

// Nothing is served, so every group fails. The final error joins the per-group notes in the order
// amateur, satnogs, active.
TEST_F(VelkorApiCatalogTest, EverythingDownEndsWithAnEmptyFinalAnswer) {
  install();
  const auto answers = fetchCatalog(true, NOW);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[2].records.empty());
  EXPECT_EQ(answers[2].fetchedAtMs, 0);
  EXPECT_FALSE(answers[2].fromCache);
  EXPECT_FALSE(answers[2].catalogComplete);
  EXPECT_TRUE(answers[2].isFinal);
  const std::string& error = *answers[2].error;
  EXPECT_TRUE(error.starts_with("amateur：")) << error;
  EXPECT_NE(error.find("；satnogs："), std::string::npos) << error;
  EXPECT_NE(error.find("；active："), std::string::npos) << error;
}

// The request count is read on the new transport. Six requests means 3 groups × 2 sources were
// fetched again instead of being served from the dropped cache.
TEST_F(VelkorApiCatalogTest, SecondInstallDropsTheCache) {
  install();
  serve(12000);
  fetchCatalog(true, NOW);
  install(true);  // a fresh transport that answers nothing
  const auto answers = fetchCatalog(false, NOW + 1000);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[2].records.empty());
  EXPECT_EQ(transport->requests.size(), 6u);
}

// The group name is trimmed and matched regardless of case. An unknown or empty name falls back to
// amateur. A single group's answer is final but never catalogComplete.
TEST_F(VelkorApiCatalogTest, FetchTlesPicksTheGroupByWireName) {
  install();
  transport->answerOk(mirrorUrl("weather"), testing::catalogText(500, 3, "WX"));
  transport->answerOk(mirrorUrl("amateur"), testing::catalogText(1, 2, "AM"));
  struct Case {
    const char* group;
    const char* firstName;
  };
  for (const Case& c :
       {Case{"  WEATHER ", "WX 500"}, Case{"weather", "WX 500"}, Case{"nonsense", "AM 1"}, Case{"", "AM 1"}}) {
    int calls = 0;
    api.fetchTles(c.group, true, NOW, [&](const TleListSnapshot& s) {
      ++calls;
      ASSERT_FALSE(s.records.empty()) << c.group;
      EXPECT_EQ(s.records[0].name, c.firstName);
      EXPECT_FALSE(s.catalogComplete);
      EXPECT_TRUE(s.isFinal);
      EXPECT_FALSE(s.error);
    });
    EXPECT_EQ(calls, 1) << c.group;
  }
}

}  // namespace
}  // namespace velkor::facade
