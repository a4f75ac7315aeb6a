/*
 * Tests the HttpResponse value type, the guardedGet wrapper and how URLs are built from service
 * hosts. Success is checked against a table of status, body and error combinations. guardedGet is
 * driven by a scripted transport that may call back zero, one or two times and may throw, and
 * every run must reach the caller exactly once. The host tests show that a host without a scheme
 * gets https put in front, and that a host with an explicit scheme keeps it.
 */
#include "core/shared/net/http_transport.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/shared/net/service_hosts.h"

namespace velkor::shared::net {
namespace {

// Success needs a status from 200 to 299, a body that is present (an empty body counts, as the 204
// row shows) and no error; 199 and 300 are the first values outside the range.
TEST(HttpResponseTest, SuccessNeedsA2xxStatusABodyAndNoError) {
  struct Case {
    HttpResponse response;
    bool success;
  };
  const std::vector<Case> cases = {
      {{204, "", std::nullopt}, true},
      {{200, "x", std::nullopt}, true},
      {{299, "x", std::nullopt}, true},
      {{200, std::nullopt, std::nullopt}, false},
      {{200, "x", "断开"}, false},
      {{199, "x", std::nullopt}, false},
      {{300, "x", std::nullopt}, false},
      {{404, "not found", std::nullopt}, false},
      {{0, std::nullopt, "无效地址"}, false},
  };
  // Streaming toString(response) into the failure message identifies which row failed.
  for (const auto& c : cases) EXPECT_EQ(c.response.isSuccess(), c.success) << toString(c.response);
}

TEST(HttpResponseTest, TextFormPrintsAbsentValuesAsNull) {
  EXPECT_EQ(toString(HttpResponse{503, std::nullopt, "忙"}), "HttpResponse(status=503, body=null, error=忙)");
  EXPECT_EQ(toString(HttpResponse{200, "{}", std::nullopt}), "HttpResponse(status=200, body={}, error=null)");
}

// Transports that break the contract in the ways guardedGet absorbs.
class ScriptedTransport : public HttpTransport {
 public:
  int answers = 0;  // how many times to call back inside get
  // Throws after the callbacks have run, so a transport can answer and then still fail.
  bool throwAfter = false;
  void get(const std::string&, std::int32_t, Callback callback) override {
    // Every callback carries the same fixed 200 response, so only the number of deliveries can
    // tell duplicates apart.
    for (int i = 0; i < answers; ++i) callback(HttpResponse{200, "ok", std::nullopt});
    if (throwAfter) throw std::runtime_error("socket closed");
  }
};

TEST(GuardedGetTest, AnswersExactlyOnceWhateverTheTransportDoes) {
  struct Case {
    int answers;
    bool throwAfter;
    HttpResponse expected;
  };
  // Rows: a second answer is dropped, a throw after an answer is swallowed, and a throw with no
  // answer becomes a status-0 response whose error is a fixed prefix followed by the exception's
  // message.
  const std::vector<Case> cases = {
      {1, false, {200, "ok", std::nullopt}},
      {2, false, {200, "ok", std::nullopt}},
      {1, true, {200, "ok", std::nullopt}},
      {0, true, {0, std::nullopt, "网络请求失败：socket closed"}},
  };
  for (const auto& c : cases) {
    auto transport = std::make_shared<ScriptedTransport>();
    transport->answers = c.answers;
    transport->throwAfter = c.throwAfter;
    std::vector<HttpResponse> seen;
    guardedGet(transport, "https://x/", 1000, [&](const HttpResponse& r) { seen.push_back(r); });
    // Printing the row's inputs identifies which script failed.
    ASSERT_EQ(seen.size(), 1u) << c.answers << " " << c.throwAfter;
    EXPECT_EQ(seen[0], c.expected);
  }
  std::vector<HttpResponse> seen;
  // A null transport still produces exactly one response, carrying the not-installed error text.
  guardedGet(nullptr, "https://x/", 1000, [&](const HttpResponse& r) { seen.push_back(r); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].error, "未安装网络实现");
}

TEST(ServiceHostsTest, UrlsAreHttpsOnTheConfiguredHost) {
  ServiceHosts hosts;
  hosts.amsat = "status.example";
  EXPECT_EQ(httpsUrl(hosts.amsat, "/a?b=1"), "https://status.example/a?b=1");
  // A default-constructed ServiceHosts already names a celestrak host.
  EXPECT_EQ(ServiceHosts{}.celestrak, "celestrak.org");
}

TEST(ServiceHostsTest, AHostWithItsSchemeKeepsIt) {
  // An explicit http or https scheme is kept as given, port included; only a bare host gets https
  // added.
  EXPECT_EQ(httpsUrl("http://127.0.0.1:8080", "/tle"), "http://127.0.0.1:8080/tle");
  EXPECT_EQ(httpsUrl("https://mirror.test", "/tle"), "https://mirror.test/tle");
  EXPECT_EQ(httpsUrl("httpbin.example", "/x"), "https://httpbin.example/x");
}

}  // namespace
}  // namespace velkor::shared::net
