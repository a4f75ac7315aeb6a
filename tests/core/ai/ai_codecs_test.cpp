/*
 * Pins the exact request bodies that AiCodecs::chatBody writes for the OpenAI chat, Anthropic
 * messages and Gemini protocols from a config, system prompt, message history and tool list, plus
 * the fallback AiCodecs::parseSchema gives for bad schemas. Small builders make configs and
 * messages with images, tool calls or the system role. Most tests compare whole JSON strings, so
 * any change to key order or number format fails them. The cases cover blank text, missing call
 * ids or arguments, grouping of tool results, images, a stored Gemini turn and empty histories.
 */
#include "core/ai/ai_codecs.h"

#include <gtest/gtest.h>

namespace velkor::ai {
namespace {

// Fixes model "m" and 100 output tokens so that whole bodies can be compared, leaving only
// protocol and temperature to vary.
AiConfig config(AiProtocol protocol, double temperature = 0.6) {
  AiConfig c;
  c.protocol = protocol;
  c.model = "m";
  c.temperature = temperature;
  c.maxOutputTokens = 100;
  return c;
}

AiMessage userWithImage(std::string text) {
  AiMessage m = AiMessage::user(std::move(text));
  // OpenAI writes the data and mime pair as a data URL, and the other two write it as base64
  // fields.
  m.images.push_back({"QUJD", "image/png"});
  return m;
}

AiMessage assistantWithCalls(std::string text, std::vector<AiToolCall> calls) {
  AiMessage m = AiMessage::assistant(std::move(text));
  m.calls = std::move(calls);
  return m;
}

// The second field shows up in no body below; only name, description and parameters are written.
const AiToolSpec TOOL{"get_utc_time",        "时间", "Current UTC time", R"({"type":"object","properties":{}})",
                      AiToolRisk::READ_ONLY, false};

// This relabels a user message because chatBody leaves system entries of the history out, as
// OpenAiBodyInFull shows.
AiMessage systemMessage(std::string text) {
  AiMessage m = AiMessage::user(std::move(text));
  m.role = AiRole::SYSTEM;
  return m;
}

TEST(AiCodecsTest, OpenAiBodyInFull) {
  const std::vector<AiMessage> messages = {
      systemMessage("never sent"),
      AiMessage::user("hi"),
      assistantWithCalls("  ", {{"c1", "get_utc_time", ""}, {"", "f", "not json"}}),
      AiMessage::toolResult("c1", "get_utc_time", "12:00", false),
      AiMessage::toolResult("call_f", "f", "[错误] x", true),
      AiMessage::assistant("done"),
      AiMessage::user(" \n"),
  };
  // Traced: the history's system entry is skipped and "sys" leads. Blank assistant text becomes
  // content null beside tool_calls. Empty arguments become "{}", while non-JSON arguments pass
  // through as a string. The empty id becomes "call_" plus the name, matching its tool result. The
  // blank final user message is left out, 1.5 stays 1.5, and tools add tool_choice auto.
  EXPECT_EQ(
      AiCodecs::chatBody(config(AiProtocol::OPENAI_CHAT, 1.5), "sys", messages, {TOOL}),
      R"({"model":"m","messages":[{"role":"system","content":"sys"},{"role":"user","content":"hi"},)"
      R"({"role":"assistant","content":null,"tool_calls":[)"
      R"({"id":"c1","type":"function","function":{"name":"get_utc_time","arguments":"{}"}},)"
      R"({"id":"call_f","type":"function","function":{"name":"f","arguments":"not json"}}]},)"
      R"({"role":"tool","tool_call_id":"c1","content":"12:00"},)"
      R"({"role":"tool","tool_call_id":"call_f","content":"[错误] x"},)"
      R"({"role":"assistant","content":"done"}],"temperature":1.5,"max_tokens":100,"stream":true,)"
      R"("stream_options":{"include_usage":true},"tools":[{"type":"function","function":{"name":"get_utc_time",)"
      R"("description":"Current UTC time","parameters":{"type":"object","properties":{}}}}],"tool_choice":"auto"})");
}

TEST(AiCodecsTest, AnthropicBodyInFull) {
  const std::vector<AiMessage> messages = {
      AiMessage::user("hi"),
      assistantWithCalls("", {{"", "get_utc_time", ""}, {"t2", "f", "oops"}}),
      AiMessage::toolResult("toolu_get_utc_time", "get_utc_time", "12:00", false),
      AiMessage::toolResult("t2", "f", "bad", true),
  };
  // The system prompt is a top-level field. The empty id becomes "toolu_" plus the name, and empty
  // or non-JSON arguments both become input {}. Both tool results share one user message, with
  // is_error only on the failed one. Temperature 1.5 is written as 1, and no tool_choice is sent.
  EXPECT_EQ(
      AiCodecs::chatBody(config(AiProtocol::ANTHROPIC_MESSAGES, 1.5), "sys", messages, {TOOL}),
      R"({"model":"m","max_tokens":100,"system":"sys","messages":[)"
      R"({"role":"user","content":[{"type":"text","text":"hi"}]},)"
      R"({"role":"assistant","content":[{"type":"tool_use","id":"toolu_get_utc_time","name":"get_utc_time","input":{}},)"
      R"({"type":"tool_use","id":"t2","name":"f","input":{}}]},)"
      R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"toolu_get_utc_time","content":"12:00"},)"
      R"({"type":"tool_result","tool_use_id":"t2","content":"bad","is_error":true}]}],)"
      R"("temperature":1,"stream":true,"tools":[{"name":"get_utc_time","description":"Current UTC time",)"
      R"("input_schema":{"type":"object","properties":{}}}]})");
}

TEST(AiCodecsTest, GeminiBodyInFull) {
  const std::vector<AiMessage> messages = {
      userWithImage("  "),
      assistantWithCalls("ok", {{"x", "a", R"({"n":1})"}, {"y", "b", ""}}),
      AiMessage::toolResult("x", "a", "r1", false),
      AiMessage::toolResult("y", "", "r2", true),
      AiMessage::toolResult("z", "c", "r3", false),
  };
  // The blank user text is dropped, leaving only the image part. Call ids are not written and
  // empty args become {}. The three tool results merge into one user message, where the nameless
  // one is called "tool" and the error flag is not written.
  EXPECT_EQ(AiCodecs::chatBody(config(AiProtocol::GEMINI, 1.5), "sys", messages, {TOOL}),
            R"({"systemInstruction":{"parts":[{"text":"sys"}]},"contents":[)"
            R"({"role":"user","parts":[{"inlineData":{"mimeType":"image/png","data":"QUJD"}}]},)"
            R"({"role":"model","parts":[{"text":"ok"},{"functionCall":{"name":"a","args":{"n":1}}},)"
            R"({"functionCall":{"name":"b","args":{}}}]},)"
            R"({"role":"user","parts":[{"functionResponse":{"name":"a","response":{"result":"r1"}}},)"
            R"({"functionResponse":{"name":"tool","response":{"result":"r2"}}},)"
            R"({"functionResponse":{"name":"c","response":{"result":"r3"}}}]}],)"
            R"("generationConfig":{"temperature":1.5,"maxOutputTokens":100},)"
            R"("tools":[{"functionDeclarations":[{"name":"get_utc_time","description":"Current UTC time",)"
            R"("parameters":{"type":"object","properties":{}}}]}]})");
}

// The model's turn as Gemini sent it replaces its text and calls there; the other providers
// never see it.
TEST(AiCodecsTest, GeminiTurnAsItCame) {
  AiMessage asCame = assistantWithCalls("ok", {{"x", "a", "{}"}});
  // plain copies the turn before partsJson is set, so it holds the same turn without stored parts.
  const std::vector<AiMessage> plain = {AiMessage::user("q"), asCame};
  asCame.partsJson = R"([{"text":"ok","thoughtSignature":"c2ln"},{"functionCall":{"name":"a","args":{}},"new":1}])";
  const std::vector<AiMessage> signedTurn = {AiMessage::user("q"), asCame};
  // The stored parts are spliced in verbatim, extra keys included.
  EXPECT_NE(AiCodecs::chatBody(config(AiProtocol::GEMINI), "", signedTurn, {})
                .find(R"({"role":"model","parts":)" + asCame.partsJson + "}"),
            std::string::npos);
  for (AiProtocol protocol : {AiProtocol::OPENAI_CHAT, AiProtocol::ANTHROPIC_MESSAGES}) {
    EXPECT_EQ(AiCodecs::chatBody(config(protocol), "", signedTurn, {}),
              AiCodecs::chatBody(config(protocol), "", plain, {}));
  }
  // Nothing usable as came: the message is written from its text and calls.
  for (const char* bad : {"[]", "{}", "[1", "null"}) {
    asCame.partsJson = bad;
    // An empty array, an object, truncated JSON and null each fall back to the plain body.
    EXPECT_EQ(AiCodecs::chatBody(config(AiProtocol::GEMINI), "", {AiMessage::user("q"), asCame}, {}),
              AiCodecs::chatBody(config(AiProtocol::GEMINI), "", plain, {}))
        << bad;
  }
}

TEST(AiCodecsTest, BlankSystemPromptAndNoTools) {
  const std::vector<AiMessage> messages = {AiMessage::user("q")};
  for (const char* system : {"", "  \n "}) {
    // A blank prompt adds no system field in any protocol, and with no tools neither tools nor
    // tool_choice is written.
    EXPECT_EQ(AiCodecs::chatBody(config(AiProtocol::OPENAI_CHAT), system, messages, {}),
              R"({"model":"m","messages":[{"role":"user","content":"q"}],"temperature":0.6,"max_tokens":100,)"
              R"("stream":true,"stream_options":{"include_usage":true}})");
    EXPECT_EQ(AiCodecs::chatBody(config(AiProtocol::ANTHROPIC_MESSAGES), system, messages, {}),
              R"({"model":"m","max_tokens":100,"messages":[{"role":"user","content":[{"type":"text","text":"q"}]}],)"
              R"("temperature":0.6,"stream":true})");
    EXPECT_EQ(AiCodecs::chatBody(config(AiProtocol::GEMINI), system, messages, {}),
              R"({"contents":[{"role":"user","parts":[{"text":"q"}]}],)"
              R"("generationConfig":{"temperature":0.6,"maxOutputTokens":100}})");
  }
}

TEST(AiCodecsTest, ImagesAndToolResultsAfterUserText) {
  const std::vector<AiMessage> imageOnly = {userWithImage("  ")};
  // With no usable text, OpenAI content is an array holding only the image.
  EXPECT_NE(AiCodecs::chatBody(config(AiProtocol::OPENAI_CHAT), "", imageOnly, {})
                .find(R"("content":[{"type":"image_url","image_url":{"url":"data:image/png;base64,QUJD"}}])"),
            std::string::npos);
  EXPECT_NE(
      AiCodecs::chatBody(config(AiProtocol::ANTHROPIC_MESSAGES), "", imageOnly, {})
          .find(R"("content":[{"type":"image","source":{"type":"base64","media_type":"image/png","data":"QUJD"}}])"),
      std::string::npos);
  // A tool result right after a user's text starts a new user message.
  const std::vector<AiMessage> afterText = {AiMessage::user("q"), AiMessage::toolResult("c", "n", "r", false)};
  EXPECT_NE(
      AiCodecs::chatBody(config(AiProtocol::ANTHROPIC_MESSAGES), "", afterText, {})
          .find(
              R"({"role":"user","content":[{"type":"text","text":"q"}]},{"role":"user","content":[{"type":"tool_result")"),
      std::string::npos);
  EXPECT_NE(AiCodecs::chatBody(config(AiProtocol::GEMINI), "", afterText, {})
                .find(R"({"role":"user","parts":[{"text":"q"}]},{"role":"user","parts":[{"functionResponse")"),
            std::string::npos);
}

TEST(AiCodecsTest, EmptyConversationStillWritesABody) {
  // The lone empty user message is dropped, but the body still has an empty messages array, and
  // Gemini with no history writes an empty contents array.
  EXPECT_NE(AiCodecs::chatBody(config(AiProtocol::OPENAI_CHAT), "", {AiMessage::user("")}, {}).find(R"("messages":[])"),
            std::string::npos);
  EXPECT_NE(AiCodecs::chatBody(config(AiProtocol::GEMINI), "", {}, {}).find(R"("contents":[])"), std::string::npos);
}

TEST(AiCodecsTest, Schemas) {
  // Unparsable text falls back to an empty object schema, while valid JSON that is not an object
  // is kept as it is.
  EXPECT_EQ(AiCodecs::parseSchema("{oops").stringify(), R"({"type":"object","properties":{}})");
  EXPECT_EQ(AiCodecs::parseSchema("[]").stringify(), "[]");
  AiToolSpec bad = TOOL;
  bad.parametersJson = "nope";
  // chatBody applies the same fallback to a tool whose parameters don't parse.
  EXPECT_NE(AiCodecs::chatBody(config(AiProtocol::GEMINI), "", {}, {bad})
                .find(R"("parameters":{"type":"object","properties":{}})"),
            std::string::npos);
}

}  // namespace
}  // namespace velkor::ai
