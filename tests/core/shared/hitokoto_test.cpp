/*
 * Tests Hitokoto::fetch against a fake HTTP transport: each case registers one canned response for
 * the quote URL, runs a fetch and compares the single snapshot passed to the callback with the
 * expected text, source and error. Successful reads trim blanks and leave an absent or non-string
 * source empty, while every failure gives an empty text and source with a message.
 */
#include "core/shared/hitokoto.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fake_http_transport.h"

using namespace velkor::shared;
using net::HttpResponse;
using velkor::testing::FakeHttpTransport;

namespace velkor::shared {
// Lets gtest print snapshots through toString in failure messages; it sits in the snapshot's
// namespace so argument-dependent lookup finds it.
void PrintTo(const DailyQuoteSnapshot& s, std::ostream* os) { *os << toString(s); }
}  // namespace velkor::shared

namespace {

// Also checks that the callback fired exactly once and that one request went out with a 10 000 ms
// timeout; answerPending runs in both modes so a held-back response arrives before the count.
DailyQuoteSnapshot fetchWith(const HttpResponse& response, bool immediate = true) {
  auto transport = std::make_shared<FakeHttpTransport>(immediate);
  transport->answer(std::string(Hitokoto::URL), response);
  std::vector<DailyQuoteSnapshot> answers;
  Hitokoto::fetch(transport, [&](const DailyQuoteSnapshot& s) { answers.push_back(s); });
  transport->answerPending();
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(transport->requests.size(), 1u);
  EXPECT_EQ(transport->requests.at(0).timeoutMs, 10000);
  return answers.at(0);
}

DailyQuoteSnapshot body(std::string text) { return fetchWith(HttpResponse{200, std::move(text), std::nullopt}); }

DailyQuoteSnapshot failed(std::string error) { return {"", "", std::move(error)}; }

}  // namespace

TEST(HitokotoTest, ReadsTheQuoteAndItsSource) {
  for (bool immediate : {true, false}) {
    EXPECT_EQ(fetchWith(HttpResponse{200, R"({"hitokoto":"守听是美德。","from":"电台"})", std::nullopt}, immediate),
              (DailyQuoteSnapshot{"守听是美德。", "电台", std::nullopt}));
  }
  // Leading blanks, unknown fields such as id, and text after the closing brace are all ignored,
  // and the quote itself is trimmed.
  const auto noSource = body(R"(  {"hitokoto":"  天线越好，运气越好。 ","id":5} trailing)");
  EXPECT_EQ(noSource, (DailyQuoteSnapshot{"天线越好，运气越好。", "", std::nullopt}));
  EXPECT_EQ(noSource.displayText(), "天线越好，运气越好。");
  EXPECT_EQ(body(R"({"hitokoto":"a","from":" \u3000 "})").from, "");
  EXPECT_EQ(body(R"({"hitokoto":"a","from":3})").from, "");
  EXPECT_EQ((DailyQuoteSnapshot{"a", "b", std::nullopt}).displayText(), "a —— b");
}

TEST(HitokotoTest, EveryFailureHasItsText) {
  EXPECT_EQ(fetchWith(HttpResponse{503, std::nullopt, std::nullopt}), failed("一言请求失败：HTTP 503"));
  EXPECT_EQ(fetchWith(HttpResponse{200, std::nullopt, std::nullopt}), failed("一言请求失败：HTTP 200"));
  EXPECT_EQ(fetchWith(HttpResponse{200, std::string("{}"), "证书无效"}), failed("证书无效"));
  EXPECT_EQ(fetchWith(HttpResponse{0, std::nullopt, "URL 非法：x"}), failed("URL 非法：x"));
  EXPECT_EQ(body(" \n "), failed("一言响应为空"));
  EXPECT_EQ(body("[1]"), failed("一言解析失败：JSON 解析失败（位置 0，期望 '{'）"));
  // A string cut short fails in the reader with no message, so the reported text ends in null.
  EXPECT_EQ(body(R"({"hitokoto":"abc)"), failed("一言解析失败：null"));
  EXPECT_EQ(body(R"({"hitokoto":42})"), failed("一言正文为空"));
  EXPECT_EQ(body(R"({"hitokoto":"  "})"), failed("一言正文为空"));
  EXPECT_EQ(body(R"({"from":"x"})"), failed("一言正文为空"));

  std::vector<DailyQuoteSnapshot> answers;
  Hitokoto::fetch(nullptr, [&](const DailyQuoteSnapshot& s) { answers.push_back(s); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error, "未安装网络实现");
}

TEST(HitokotoTest, TextForm) {
  EXPECT_EQ(toString(DailyQuoteSnapshot{"a", "b", std::nullopt}), "DailyQuoteSnapshot(text=a, from=b, error=null)");
}
