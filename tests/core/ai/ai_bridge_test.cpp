/*
 * Google Test cases for AiBridge's static helpers, which turn AiConfig values and conversations
 * into JSON text and read them back, filling defaults and clamping values where the input is bad.
 * The config tests pin the exact compact key order, then check the round trip and lenient reading
 * of wrongly typed keys. The lookup tests cover preset and protocol names and labels, HTTP error
 * kinds, and a tool catalog built from an AiToolHost stub. The conversation tests share the
 * sample() message list and cover the JSON round trip, skipping of damaged entries, title
 * shortening and Markdown export. No state carries between tests.
 */
#include "core/ai/ai_bridge.h"

#include <gtest/gtest.h>

#include "core/shared/text/text.h"

namespace velkor::ai {
namespace {

// Defaults are written compactly with keys in a fixed order, so the comparison is exact text.
TEST(AiBridgeTest, ConfigurationJsonRoundTrip) {
  EXPECT_EQ(AiBridge::configToJson(AiConfig::defaults()),
            R"({"protocol":"OPENAI_CHAT","preset":"DEEPSEEK","baseUrl":"https://api.deepseek.com/v1",)"
            R"("model":"deepseek-chat","temperature":0.6,"maxOutputTokens":2048,"saveHistory":true,)"
            R"("historyLimit":200,"allowCleartext":false,"systemPrompt":"","disabledTools":"",)"
            R"("confirmSideEffects":true,"maxToolRounds":4})");
  AiConfig c;
  c.protocol = AiProtocol::GEMINI;
  c.preset = AiPreset::CUSTOM;
  c.baseUrl = "https://x.example/v1beta";
  c.model = "g";
  c.temperature = 1.0;
  c.allowCleartext = true;
  c.systemPrompt = "自定义\n";
  c.disabledTools = "a,b";
  c.historyLimit = -5;
  // The round trip must give back c exactly, including the negative historyLimit and the newline
  // in systemPrompt.
  EXPECT_EQ(AiBridge::configFromJson(AiBridge::configToJson(c)), c);
  // A whole temperature is written as 1, not 1.0.
  EXPECT_NE(AiBridge::configToJson(c).find("\"temperature\":1,"), std::string::npos);
}

TEST(AiBridgeTest, ConfigurationTextThatCannotBeReadGivesDefaults) {
  // Empty text, non-objects, broken JSON, an empty object and wrongly typed keys all fall back to
  // AiConfig::defaults().
  for (const char* text : {"", "[]", "null", "{", "{}", "\"x\"", "{\"protocol\":5,\"preset\":null}"}) {
    EXPECT_EQ(AiBridge::configFromJson(text), AiConfig::defaults()) << text;
  }
}

TEST(AiBridgeTest, ConfigurationKeysReadLeniently) {
  const auto read = [](const char* json) { return AiBridge::configFromJson(json); };
  // 100000 is clamped to 8192.
  EXPECT_EQ(read(R"({"maxOutputTokens":100000})").maxOutputTokens, 8192);
  // A numeric string is accepted for maxOutputTokens, and 3000.9 is cut to 3000. A string
  // temperature is ignored, keeping 0.6, while 9 is clamped to 2.0.
  EXPECT_EQ(read(R"({"maxOutputTokens":"4096"})").maxOutputTokens, 4096);
  EXPECT_EQ(read(R"({"maxOutputTokens":3000.9})").maxOutputTokens, 3000);
  EXPECT_EQ(read(R"({"temperature":"0.7"})").temperature, 0.6);
  EXPECT_EQ(read(R"({"temperature":9})").temperature, 2.0);
  // Protocol and preset are read independently, so a Gemini protocol can sit with the DeepSeek
  // preset.
  const AiConfig mixed = read(R"({"protocol":"GEMINI","preset":"DEEPSEEK"})");
  EXPECT_EQ(mixed.protocol, AiProtocol::GEMINI);
  EXPECT_EQ(mixed.preset, AiPreset::DEEPSEEK);
  // The string "false" is read as false, but the number 0 is ignored, leaving the default true.
  EXPECT_FALSE(read(R"({"saveHistory":"false"})").saveHistory);
  EXPECT_TRUE(read(R"({"saveHistory":0})").saveHistory);
  // The base URL is trimmed and loses its trailing slash; a non-string value gives the default
  // URL. The string "0" for maxToolRounds is raised to 1.
  EXPECT_EQ(read(R"({"baseUrl":" https://h/v1/ "})").baseUrl, "https://h/v1");
  EXPECT_EQ(read(R"({"baseUrl":7})").baseUrl, AiConfig::defaults().baseUrl);
  EXPECT_EQ(read(R"({"maxToolRounds":"0"})").maxToolRounds, 1);
}

TEST(AiBridgeTest, ConfigJsonFromValues) {
  // The arguments are protocol, preset, base URL, model, temperature, maxOutputTokens,
  // saveHistory, historyLimit, allowCleartext, systemPrompt, disabledTools, confirmSideEffects and
  // maxToolRounds. Lowercase "gemini" and "NOPE" are not recognised, so the defaults OPENAI_CHAT
  // and DEEPSEEK are written, 10 output tokens are raised to 64, and 99 tool rounds are lowered to
  // 8.
  const std::string json =
      AiBridge::configJson("gemini", "NOPE", "https://h/v1/", "m", 0.5, 10, false, 3, true, "", "x", false, 99);
  EXPECT_EQ(json, R"({"protocol":"OPENAI_CHAT","preset":"DEEPSEEK","baseUrl":"https://h/v1","model":"m",)"
                  R"("temperature":0.5,"maxOutputTokens":64,"saveHistory":false,"historyLimit":3,)"
                  R"("allowCleartext":true,"systemPrompt":"","disabledTools":"x","confirmSideEffects":false,)"
                  R"("maxToolRounds":8})");
}

TEST(AiBridgeTest, Lookups) {
  EXPECT_EQ(AiBridge::presetNames(), "DEEPSEEK,OPENAI,ANTHROPIC,GOOGLE,KIMI,GLM,QWEN,OPENROUTER,CUSTOM");
  EXPECT_EQ(AiBridge::protocolNames(), "OPENAI_CHAT,ANTHROPIC_MESSAGES,GEMINI");
  EXPECT_EQ(AiBridge::presetProtocol("GOOGLE"), "GEMINI");
  // An empty preset name gives the default preset's label.
  EXPECT_EQ(AiBridge::presetLabel(""), "DeepSeek");
  EXPECT_EQ(AiBridge::protocolLabel("ANTHROPIC_MESSAGES"), "Messages");
  EXPECT_EQ(AiBridge::presetModels("OPENAI"), "gpt-4.1,gpt-4.1-mini,gpt-4o");
  EXPECT_EQ(AiBridge::presetDefaultModel("ANTHROPIC"), "claude-sonnet-4-5");
  EXPECT_EQ(AiBridge::presetBaseUrl("ANTHROPIC"), "https://api.anthropic.com");
  // HTTP 429 is classed as RATE_LIMIT.
  EXPECT_EQ(AiBridge::httpError(429, "").kind, AiErrorKind::RATE_LIMIT);
  EXPECT_EQ(AiBridge::errorText(AiBridge::cancelledError()), "已取消");
  EXPECT_EQ(AiBridge::userMessage("x"), AiMessage::user("x"));
}

// A tool host whose specs() returns `list` and whose execute() answers at once with an empty
// result.
struct ListHost : AiToolHost {
  std::vector<AiToolSpec> list;
  std::vector<AiToolSpec> specs() override { return list; }
  void execute(const AiToolCall&, std::function<void(const AiToolResult&)> cb) override { cb({}); }
};

TEST(AiBridgeTest, ToolCatalog) {
  ListHost host;
  // A host with no tools gives an empty JSON array.
  EXPECT_EQ(AiBridge::toolCatalogJson(host), "[]");
  host.list = {{"get_utc_time", "UTC 时间", "d", "{}", AiToolRisk::READ_ONLY, false},
               {"open_screen", "打开页面", "d", "{}", AiToolRisk::NAVIGATION, false},
               {"add_pass_reminder", "过境提醒", "d", "{}", AiToolRisk::SIDE_EFFECT, false}};
  // Only name, title and risk appear in the catalog; the description and schema are left out.
  EXPECT_EQ(AiBridge::toolCatalogJson(host),
            R"([{"name":"get_utc_time","title":"UTC 时间","risk":"READ_ONLY"},)"
            R"({"name":"open_screen","title":"打开页面","risk":"NAVIGATION"},)"
            R"({"name":"add_pass_reminder","title":"过境提醒","risk":"SIDE_EFFECT"}])");
}

// ---- Conversations ----

std::vector<AiMessage> sample() {
  // The sample covers every role and each optional field: an image, a tool call, and tool results
  // with and without isError.
  AiMessage user = AiMessage::user("");
  user.images = {{"QUJD", "image/png"}};
  AiMessage assistant = AiMessage::assistant("");
  assistant.calls = {{"c1", "get_utc_time", "{}"}};
  AiMessage system = AiMessage::user("sys");
  system.role = AiRole::SYSTEM;
  return {system,
          user,
          assistant,
          AiMessage::toolResult("c1", "get_utc_time", "12:00", false),
          AiMessage::toolResult("c2", "x", "bad", true),
          AiMessage::assistant("好")};
}

TEST(AiConversationTest, JsonWrittenCompactlyAndReadBack) {
  const std::string json = AiBridge::messagesToJson(sample());
  // Empty text is left out, isError is written only when true, and images list mime before data.
  EXPECT_EQ(json, R"([{"role":"SYSTEM","text":"sys"},{"role":"USER","images":[{"mime":"image/png","data":"QUJD"}]},)"
                  R"({"role":"ASSISTANT","calls":[{"id":"c1","name":"get_utc_time","args":"{}"}]},)"
                  R"({"role":"TOOL","text":"12:00","toolCallId":"c1","toolName":"get_utc_time"},)"
                  R"({"role":"TOOL","text":"bad","toolCallId":"c2","toolName":"x","isError":true},)"
                  R"({"role":"ASSISTANT","text":"好"}])");
  EXPECT_EQ(AiBridge::messagesFromJson(json), sample());
}

TEST(AiConversationTest, ReadingSkipsDamagedEntriesAndFillsFallbacks) {
  // The lowercase role, the entry with no role and the bare 5 are skipped. The call without args
  // gets "{}", the image without mime gets image/jpeg, and the non-object 7 and "x" are dropped.
  // For TOOL, a numeric text becomes "" and the string "true" counts as an error.
  const auto messages = AiBridge::messagesFromJson(
      R"([{"role":"user","text":"lower"},{"text":"no role"},5,)"
      R"({"role":"ASSISTANT","calls":[{"id":"a","name":"n"},7],"images":[{"data":"Zg=="},"x"]},)"
      R"({"role":"TOOL","text":1,"isError":"true"},{"role":"USER","text":"kept"}])");
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].calls, (std::vector<AiToolCall>{{"a", "n", "{}"}}));
  EXPECT_EQ(messages[0].images, (std::vector<AiImage>{{"Zg==", "image/jpeg"}}));
  EXPECT_EQ(messages[1].text, "");
  EXPECT_TRUE(messages[1].isError);
  EXPECT_EQ(messages[2], AiMessage::user("kept"));
  // Text that is not an array, cut-off JSON and 100000 nested brackets all give an empty list.
  EXPECT_TRUE(AiBridge::messagesFromJson(R"({"role":"USER"})").empty());
  EXPECT_TRUE(AiBridge::messagesFromJson("[{\"role\":").empty());
  EXPECT_TRUE(AiBridge::messagesFromJson(std::string(100000, '[')).empty());
}

TEST(AiConversationTest, Titles) {
  const auto title = [](std::vector<AiMessage> m) { return AiBridge::conversationTitle(m); };
  // Only the first user message names the conversation. With none, the default title is used.
  EXPECT_EQ(title({AiMessage::assistant("a")}), "新对话");
  // The text is trimmed and a newline becomes a space.
  EXPECT_EQ(title({AiMessage::user("  你好\n世界  ")}), "你好 世界");
  // A blank first user message gives the default; later messages are not consulted.
  EXPECT_EQ(title({AiMessage::user(" \n"), AiMessage::user("later")}), "新对话");
  // Thirty characters are cut to 24 plus an ellipsis, while exactly 24 are kept whole.
  EXPECT_EQ(title({AiMessage::user(std::string(30, 'a'))}), std::string(24, 'a') + "…");
  EXPECT_EQ(title({AiMessage::user(std::string(24, 'a'))}), std::string(24, 'a'));
  // Only the \n is replaced; the \r stays.
  EXPECT_EQ(title({AiMessage::user("a\r\nb")}), "a\r b");
  // An emoji across the cut is left out whole, never halved.
  const std::string cut = title({AiMessage::user(std::string(23, 'a') + "\xF0\x9F\x98\x80" + "bbb")});
  // The four-byte emoji would end past 24, so the cut falls after the 23 'a's.
  EXPECT_EQ(cut, std::string(23, 'a') + "…");
  EXPECT_TRUE(shared::text::isValidUtf8(cut));
}

TEST(AiConversationTest, Markdown) {
  // Text that is only a space, together with tool calls, produces just the call line, with names
  // joined by 、.
  AiMessage twoCalls = AiMessage::assistant(" ");
  twoCalls.calls = {{"1", "get_zone_info", "{}"}, {"2", "get_utc_time", "{}"}};
  AiMessage withImages = AiMessage::user("看图");
  withImages.images = {{"a", "image/png"}, {"b", "image/png"}};
  AiMessage system = AiMessage::user("secret");
  system.role = AiRole::SYSTEM;
  // The system message is left out. Later lines of a user message are quoted with "> ", images
  // appear only as a count, and the 500-character tool result is cut to 200.
  const std::string md = AiBridge::messagesToMarkdown(
      {system, AiMessage::user("第一行\n第二行"), withImages, twoCalls,
       AiMessage::toolResult("1", "get_zone_info", std::string(500, 'z'), false), AiMessage::assistant("答复")},
      "标题");
  EXPECT_EQ(md,
            "# 标题\n\n**我**：第一行\n> 第二行\n\n**我**：看图\n\n（附 2 张图片）\n\n"
            "> 调用工具：get_zone_info、get_utc_time\n\n> 工具 `get_zone_info` 结果：" +
                std::string(200, 'z') + "\n\n**助手**：\n\n答复\n\n");
}

}  // namespace
}  // namespace velkor::ai
