/*
 * Checks how AiError is built from an HTTP status and optional body, how its message is picked and
 * cut, and the display text for each kind. It also covers AiEvent defaults and text forms, and the
 * AiMessage factories with truncateToolResult.
 */
#include "core/ai/ai_event.h"

#include <gtest/gtest.h>

#include "core/ai/ai_message.h"
#include "core/shared/text/text.h"

namespace velkor::ai {
namespace {

namespace text = velkor::shared::text;

TEST(AiErrorTest, KindsAndMessagesFromHttp) {
  struct Case {
    int status;
    std::optional<std::string> body;
    AiErrorKind kind;
    std::string message;
    bool retryable;
  };
  // 401 and 403 are auth errors, 429 is a rate limit, and 500 to 599 are server errors; every
  // other status, even 600, is an invalid request. Only rate limit and server errors are
  // retryable.
  const Case cases[] = {
      {401, std::nullopt, AiErrorKind::AUTH, "HTTP 401", false},
      {403, "", AiErrorKind::AUTH, "HTTP 403", false},
      {429, "", AiErrorKind::RATE_LIMIT, "HTTP 429", true},
      {503, "   ", AiErrorKind::SERVER, "HTTP 503", true},
      {404, "x", AiErrorKind::INVALID_REQUEST, "x", false},
      {499, "x", AiErrorKind::INVALID_REQUEST, "x", false},
      {600, "x", AiErrorKind::INVALID_REQUEST, "x", false},
      {500, "x", AiErrorKind::SERVER, "x", true},
      {599, "x", AiErrorKind::SERVER, "x", true},
      {401, R"({"error":{"message":"Invalid key","type":"auth"}})", AiErrorKind::AUTH, "Invalid key", false},
      {400, R"({"error":{"type":"invalid_request_error"}})", AiErrorKind::INVALID_REQUEST, "invalid_request_error",
       false},
      {400, R"({"error":{"type":"t"},"message":"root"})", AiErrorKind::INVALID_REQUEST, "root", false},
      {400, R"({"error":"plain"})", AiErrorKind::INVALID_REQUEST, R"({"error":"plain"})", false},
      {400, R"({"error":{"message":""}})", AiErrorKind::INVALID_REQUEST, "", false},
      {400, R"({"error":{"message":5,"type":"t"}})", AiErrorKind::INVALID_REQUEST, "t", false},
      {400, R"("bad request")", AiErrorKind::INVALID_REQUEST, R"("bad request")", false},
      {502, "<html><body>Bad Gateway</body></html>", AiErrorKind::SERVER, "<html><body>Bad Gateway</body></html>",
       true},
  };
  for (const auto& c : cases) {
    // An absent or blank body gives "HTTP <status>". A JSON body gives error.message if it is a
    // string, even an empty one, then error.type, then a root message. Any other body, including a
    // plain error string, a JSON string or HTML, is used raw.
    const AiError e = AiError::fromHttp(c.status, c.body);
    EXPECT_EQ(e.kind, c.kind) << c.status;
    EXPECT_EQ(e.message, c.message) << c.status;
    EXPECT_EQ(e.retryable, c.retryable) << c.status;
    EXPECT_EQ(e.status, c.status);
  }
}

TEST(AiErrorTest, LongBodiesAreCutWithoutSplittingCharacters) {
  // Messages are cut to 200 UTF-16 units.
  EXPECT_EQ(AiError::fromHttp(400, std::string(300, 'a')).message, std::string(200, 'a'));
  // 199 letters then an emoji: the cut at 200 units would split its surrogate pair.
  const std::string body = std::string(199, 'a') + "\xF0\x9F\x98\x80" + std::string(50, 'b');
  const AiError e = AiError::fromHttp(502, body);
  // The emoji would take units 200 and 201, so the cut falls back to 199.
  EXPECT_EQ(e.message, std::string(199, 'a'));
  EXPECT_TRUE(text::isValidUtf8(e.message));
  // A multi-megabyte page still gives a short message.
  const std::string page = "<html>" + std::string(5 << 20, 'x');
  EXPECT_EQ(text::utf16Length(AiError::fromHttp(502, page).message), 200u);
}

TEST(AiErrorTest, DisplayTexts) {
  // Each kind gets its own prefix, and auth errors also add a suffix after the message.
  EXPECT_EQ(AiError::fromHttp(401, std::nullopt).displayText(), "认证失败：HTTP 401（请检查 API Key）");
  EXPECT_EQ(AiError::cancelled().displayText(), "已取消");
  EXPECT_EQ(AiError::noConfig("x").displayText(), "尚未配置：x");
  EXPECT_EQ(AiError::network("d").displayText(), "网络不可用：d");
  // Network errors are retryable too.
  EXPECT_TRUE(AiError::network("d").retryable);
  EXPECT_EQ(AiError::parse("p").displayText(), "响应解析失败：p");
  EXPECT_EQ(AiError::fromHttp(429, "").displayText(), "请求过于频繁：HTTP 429");
  EXPECT_EQ(AiError::fromHttp(500, "").displayText(), "服务端错误：HTTP 500");
  EXPECT_EQ(AiError::fromHttp(400, "").displayText(), "请求被拒绝：HTTP 400");
  EXPECT_EQ((AiError{AiErrorKind::TIMEOUT, "t", false, 0}).displayText(), "请求超时：t");
}

TEST(AiEventTest, DefaultsAndTextForms) {
  AiEvent e;
  e.kind = AiEventKind::USAGE;
  EXPECT_EQ(e.text, "");
  EXPECT_EQ(e.index, 0);
  EXPECT_EQ(e.stop, AiStopReason::UNKNOWN);
  EXPECT_FALSE(e.error.has_value());
  // Token counts default to -1, not 0.
  EXPECT_EQ(e.inputTokens, -1);
  EXPECT_EQ(e.outputTokens, -1);
  EXPECT_EQ(toString(AiError::cancelled()), "AiError(kind=CANCELLED, message=cancelled, retryable=false, status=0)");
}

TEST(AiMessageTest, FactoriesAndTruncation) {
  const AiMessage u = AiMessage::user("");
  EXPECT_EQ(u.role, AiRole::USER);
  EXPECT_TRUE(u.calls.empty() && u.images.empty());
  const AiMessage t = AiMessage::toolResult("c1", "get_utc_time", "ok", true);
  EXPECT_EQ(t.role, AiRole::TOOL);
  EXPECT_EQ(t.text, "ok");
  EXPECT_TRUE(t.isError);
  // Calls compare by exact argument text, so whitespace alone makes them unequal.
  EXPECT_EQ((AiToolCall{"a", "b", "{}"}), (AiToolCall{"a", "b", "{}"}));
  EXPECT_NE((AiToolCall{"a", "b", "{}"}), (AiToolCall{"a", "b", "{ }"}));

  const std::string exact(MAX_TOOL_RESULT_CHARS, 'x');
  EXPECT_EQ(truncateToolResult(exact, MAX_TOOL_RESULT_CHARS), exact);
  const std::string cut = truncateToolResult(exact + "y", MAX_TOOL_RESULT_CHARS);
  // 6009 is the limit plus the nine UTF-16 units of the marker, so text one unit over is cut back
  // to the limit and marked.
  EXPECT_EQ(text::utf16Length(cut), 6009u);
  EXPECT_EQ(cut, exact + "\n…（结果已截断）");
  EXPECT_EQ(truncateToolResult("short", 100), "short");
  // The cut falls inside a surrogate pair: one unit earlier.
  const std::string emoji = std::string(5, 'a') + "\xF0\x9F\x98\x80" + "zz";
  // The letters take units 0 to 4 and the emoji 5 and 6, so a limit of 6 keeps only the letters.
  EXPECT_EQ(truncateToolResult(emoji, 6), "aaaaa\n…（结果已截断）");
}

}  // namespace
}  // namespace velkor::ai
