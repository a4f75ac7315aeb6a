/*
 * Checks AiConfig's helpers: name lookups and their fallbacks, preset data and model lists,
 * normalized() clamping and trimming, endpoints per protocol, the effective system prompt,
 * disabled-tool parsing and the text form. withBase sets only protocol, base URL and model, so
 * endpoint cases differ in just those.
 */
#include "core/ai/ai_config.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/shared/text/text.h"

namespace velkor::ai {
namespace {

const std::string H = "https://llm.example.org";

AiConfig withBase(AiProtocol protocol, std::string base, std::string model = "m") {
  AiConfig c;
  c.protocol = protocol;
  c.baseUrl = std::move(base);
  c.model = std::move(model);
  return c;
}

TEST(AiConfigTest, NamesFallBackToTheFirstEntries) {
  // Names match exactly and case-sensitively. A lowercase, empty or absent name falls back to the
  // first protocol, and an unknown preset name falls back to the first preset.
  EXPECT_EQ(protocolFromName("gemini"), AiProtocol::OPENAI_CHAT);
  EXPECT_EQ(protocolFromName(""), AiProtocol::OPENAI_CHAT);
  EXPECT_EQ(protocolFromName(std::nullopt), AiProtocol::OPENAI_CHAT);
  EXPECT_EQ(protocolFromName("GEMINI"), AiProtocol::GEMINI);
  EXPECT_EQ(presetFromName("GEMINI"), AiPreset::DEEPSEEK);
  EXPECT_EQ(presetFromName("GOOGLE"), AiPreset::GOOGLE);
  for (AiPreset p : AI_PRESETS) EXPECT_EQ(presetFromName(enumName(p)), p);
  EXPECT_EQ(label(AiProtocol::ANTHROPIC_MESSAGES), "Messages");
  EXPECT_EQ(presetInfo(AiPreset::QWEN).label, "通义千问");
  EXPECT_EQ(presetInfo(AiPreset::GLM).baseUrl, "https://open.bigmodel.cn/api/paas/v4");
  EXPECT_EQ(presetInfo(AiPreset::CUSTOM).baseUrl, "");
}

TEST(AiConfigTest, ModelLists) {
  EXPECT_TRUE(modelList(AiPreset::OPENROUTER).empty());
  EXPECT_TRUE(modelList(AiPreset::CUSTOM).empty());
  EXPECT_EQ(modelList(AiPreset::OPENAI), (std::vector<std::string>{"gpt-4.1", "gpt-4.1-mini", "gpt-4o"}));
}

TEST(AiConfigTest, NormalizedClampsNumbersAndTrimsText) {
  AiConfig c;
  c.maxOutputTokens = 10;
  c.temperature = -0.5;
  c.maxToolRounds = 0;
  c.historyLimit = -5;
  c.baseUrl = "  " + H + "/v1//  ";
  c.model = "\xE3\x80\x80gpt ";
  AiConfig n = c.normalized();
  // The limits are 64 to 8192 output tokens, 0 to 2 for temperature and 1 to 8 tool rounds;
  // historyLimit is not clamped.
  EXPECT_EQ(n.maxOutputTokens, 64);
  EXPECT_EQ(n.temperature, 0.0);
  EXPECT_EQ(n.maxToolRounds, 1);
  EXPECT_EQ(n.historyLimit, -5);
  // Surrounding spaces and trailing slashes leave the base URL, and the model loses its leading
  // bytes and trailing space.
  EXPECT_EQ(n.baseUrl, H + "/v1");
  EXPECT_EQ(n.model, "gpt");
  c.maxOutputTokens = 100000;
  c.temperature = 2.5;
  c.maxToolRounds = 20;
  n = c.normalized();
  EXPECT_EQ(n.maxOutputTokens, 8192);
  EXPECT_EQ(n.temperature, 2.0);
  EXPECT_EQ(n.maxToolRounds, 8);
  c.temperature = std::nan("");
  // NaN passes through the clamp unchanged.
  EXPECT_TRUE(std::isnan(c.normalized().temperature));
  // The defaults already lie within every limit, so normalizing leaves them equal.
  EXPECT_EQ(AiConfig::defaults().normalized(), AiConfig::defaults());
}

TEST(AiConfigTest, Endpoints) {
  struct Case {
    AiProtocol protocol;
    std::string base;
    std::string endpoint;
  };
  // After trimming, OpenAI appends /chat/completions. Anthropic adds /v1 unless the base already
  // ends in lowercase /v1. Gemini adds /v1beta when no version is present and keeps /v1.
  const Case cases[] = {
      {AiProtocol::OPENAI_CHAT, "  " + H + "/v1/  ", H + "/v1/chat/completions"},
      {AiProtocol::OPENAI_CHAT, H + "/api/paas/v4", H + "/api/paas/v4/chat/completions"},
      {AiProtocol::ANTHROPIC_MESSAGES, H, H + "/v1/messages"},
      {AiProtocol::ANTHROPIC_MESSAGES, H + "/v1/", H + "/v1/messages"},
      {AiProtocol::ANTHROPIC_MESSAGES, H + "/V1", H + "/V1/v1/messages"},
      {AiProtocol::GEMINI, H + "/v1beta", H + "/v1beta/models/gemini-2.5-flash:streamGenerateContent?alt=sse"},
      {AiProtocol::GEMINI, H, H + "/v1beta/models/gemini-2.5-flash:streamGenerateContent?alt=sse"},
      {AiProtocol::GEMINI, H + "/v1", H + "/v1/models/gemini-2.5-flash:streamGenerateContent?alt=sse"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withBase(c.protocol, c.base, "gemini-2.5-flash").endpoint(), c.endpoint) << c.base;
  }
  // The probe uses generateContent without alt=sse; for OpenAI it equals the chat endpoint.
  EXPECT_EQ(withBase(AiProtocol::GEMINI, H + "/v1beta", "gemini-2.5-flash").probeEndpoint(),
            H + "/v1beta/models/gemini-2.5-flash:generateContent");
  EXPECT_EQ(withBase(AiProtocol::OPENAI_CHAT, H + "/v1").probeEndpoint(), H + "/v1/chat/completions");
}

TEST(AiConfigTest, SystemPromptAndDisabledTools) {
  AiConfig c;
  c.systemPrompt = " \n\t ";
  // A blank prompt yields the built-in one, and any other prompt is trimmed.
  EXPECT_EQ(c.effectiveSystemPrompt(), BUILTIN_SYSTEM_PROMPT);
  c.systemPrompt = "  你好 ";
  EXPECT_EQ(c.effectiveSystemPrompt(), "你好");
  // These counts pin the built-in prompt, so any edit to its text must update them.
  EXPECT_EQ(shared::text::utf16Length(BUILTIN_SYSTEM_PROMPT), 1409u);
  EXPECT_EQ(std::count(BUILTIN_SYSTEM_PROMPT.begin(), BUILTIN_SYSTEM_PROMPT.end(), '\n'), 35);
  EXPECT_EQ(BUILTIN_SYSTEM_PROMPT.back(), '\n');
  EXPECT_TRUE(c.disabledToolNames().empty());
  c.disabledTools = " , ,, ";
  EXPECT_TRUE(c.disabledToolNames().empty());
  // Names are split on commas and trimmed, blanks are dropped, and duplicates are removed with
  // first-seen order kept.
  c.disabledTools = "a, b,,a";
  EXPECT_EQ(c.disabledToolNames(), (std::vector<std::string>{"a", "b"}));
}

TEST(AiConfigTest, TextForm) {
  const std::string s = toString(AiConfig::defaults());
  // rfind at position 0 tests for a prefix.
  EXPECT_EQ(s.rfind("AiConfig(protocol=OPENAI_CHAT, preset=DEEPSEEK, baseUrl=https://api.deepseek.com/v1, ", 0), 0u);
  EXPECT_NE(s.find("temperature=0.6, maxOutputTokens=2048"), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 16), "maxToolRounds=4)");
}

}  // namespace
}  // namespace velkor::ai
