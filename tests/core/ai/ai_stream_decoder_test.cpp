/*
 * Checks that the OpenAI, Gemini and Anthropic stream decoders turn provider payloads into the
 * expected AiEvent sequence. There are two entry points. decodeBody runs a recorded SSE body
 * through AiSseParser in fixed-size pieces, passes every frame to the decoder and then calls flush
 * and finish. decodeData skips the parser and hands each payload to the decoder as a frame of its
 * own. Expected sequences are built with the one-letter aliases for the AiEvent factories. The
 * last test sums text and tool calls per fixture and compares them with a JSON oracle file of
 * results for the same recordings.
 */
#include "core/ai/ai_stream_decoder.h"

#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace velkor::ai {
namespace {

using Events = std::vector<AiEvent>;

std::string fixture(const std::string& name) {
  // Binary mode keeps the recorded bytes as they are, including CR characters and multibyte UTF-8,
  // so the parser sees exactly what was captured.
  std::ifstream in(std::string(VELKOR_FIXTURES_DIR) + "/ai/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Frames the body in pieces of `step` bytes and decodes every frame, then `finish`.
Events decodeBody(AiProtocol protocol, const std::string& body, std::size_t step = 4096) {
  AiSseParser parser;
  auto decoder = makeStreamDecoder(protocol);
  Events out;
  const auto take = [&](const std::vector<AiSseFrame>& frames) {
    for (const auto& f : frames) {
      for (auto& e : decoder->onFrame(f)) out.push_back(std::move(e));
    }
  };
  // substr clamps the last piece to whatever remains, and a step of 1 splits every line and every
  // UTF-8 character across feed calls. The parser has to buffer partial input for the events to
  // match.
  for (std::size_t i = 0; i < body.size(); i += step) take(parser.feed(body.substr(i, step)));
  // flush hands over a final frame that was not closed by a blank line, before finish runs.
  take(parser.flush());
  // finish runs after every frame, and the ChunkRules cases show it emits the closing finished
  // event when no payload supplied one.
  for (auto& e : decoder->finish()) out.push_back(std::move(e));
  return out;
}

// The optional event name is attached to every payload, which lets the Anthropic tests check that
// an SSE event name takes precedence over the JSON type.
Events decodeData(AiProtocol protocol, const std::vector<std::string>& datas, std::optional<std::string> event = {}) {
  auto decoder = makeStreamDecoder(protocol);
  Events out;
  for (const auto& d : datas) {
    for (auto& e : decoder->onFrame({event, d})) out.push_back(std::move(e));
  }
  for (auto& e : decoder->finish()) out.push_back(std::move(e));
  return out;
}

// These aliases do not clash with raw strings: R followed directly by a quote still lexes as a
// raw-string prefix, while R("...") calls reasoningDelta.
const auto T = AiEvent::textDelta;
const auto R = AiEvent::reasoningDelta;
const auto S = AiEvent::toolCallStarted;
const auto A = AiEvent::toolArgsDelta;
const auto U = AiEvent::usage;
const auto F = AiEvent::finished;

TEST(OpenAiDecoderTest, RecordedStreamInAnyPieces) {
  const Events expected = {
      R("思考"),         T("查一下"),   S(0, "call_a", "get_utc_time"), S(1, "call_b", "get_zone_info"),
      A("{\"lat\":", 1), A("39.9}", 1), F(AiStopReason::TOOL_USE),      U(120, 30)};
  const std::string body = fixture("openai_tools.sse");
  // The event sequence must not depend on the piece size, from single bytes up to large pieces.
  for (std::size_t step : {1u, 3u, 64u, 100000u}) EXPECT_EQ(decodeBody(AiProtocol::OPENAI_CHAT, body, step), expected);
}

TEST(OpenAiDecoderTest, ChunkRules) {
  struct Case {
    std::vector<std::string> datas;
    Events events;
  };
  const Case cases[] = {
      {{R"({"choices":[],"usage":{"prompt_tokens":5}})"}, {U(5, -1), F(AiStopReason::END_TURN)}},
      {{R"({"choices":[{"delta":{"content":null},"message":{"content":"m"}}]})"}, {T("m"), F(AiStopReason::END_TURN)}},
      {{R"({"choices":[{"delta":{"content":""},"message":{"content":"m"}}]})"}, {F(AiStopReason::END_TURN)}},
      {{R"({"choices":[{"delta":{"tool_calls":[{"function":{"arguments":"{}"}},{"index":4,"function":{"arguments":"x"}}]}}]})"},
       {A("{}", 0), A("x", 4), F(AiStopReason::END_TURN)}},
      {{R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c"}]}}]})",
        R"({"choices":[{"finish_reason":"stop"}]})"},
       {S(0, "c", ""), F(AiStopReason::TOOL_USE)}},
      {{R"({"choices":[{"finish_reason":null}]})"}, {F(AiStopReason::END_TURN)}},
      {{R"({"choices":[{"finish_reason":"weird"}]})"}, {F(AiStopReason::UNKNOWN)}},
      {{R"({"choices":[{"finish_reason":"length"}]})", R"({"choices":[{"finish_reason":"content_filter"}]})"},
       {F(AiStopReason::MAX_TOKENS), F(AiStopReason::CONTENT_FILTER)}},
      {{"[DONE]", "{not json", R"({"choices":"x"})", R"({"choices":[5]})"}, {F(AiStopReason::END_TURN)}},
      {{R"({"choices":[{"message":{"content":"whole","tool_calls":[{"id":"i","function":{"name":"n","arguments":"{}"}}]},"finish_reason":"tool_calls"}]})"},
       {T("whole"), S(0, "i", "n"), A("{}", 0), F(AiStopReason::TOOL_USE)}},
  };
  // The first payload labels any failure, so the failing case can be identified.
  for (const auto& c : cases) EXPECT_EQ(decodeData(AiProtocol::OPENAI_CHAT, c.datas), c.events) << c.datas[0];
}

TEST(OpenAiDecoderTest, ErrorObjectsInTheStreamFail) {
  const Events events = decodeBody(AiProtocol::OPENAI_CHAT, fixture("openai_stream_error.sse"));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], T("部分"));
  ASSERT_EQ(events[1].kind, AiEventKind::FAILED);
  EXPECT_EQ(events[1].error->kind, AiErrorKind::INVALID_REQUEST);
  EXPECT_EQ(events[1].error->message, "The server had an error while processing your request.");
  // A numeric error code of 429 maps to RATE_LIMIT and is kept as the status in the AiError.
  const Events withStatus = decodeData(AiProtocol::OPENAI_CHAT, {R"({"error":{"message":"slow down","code":429}})"});
  ASSERT_EQ(withStatus[0].kind, AiEventKind::FAILED);
  EXPECT_EQ(*withStatus[0].error, (AiError{AiErrorKind::RATE_LIMIT, "slow down", true, 429}));
  // A bare string error is used directly as the failure message.
  const Events plain = decodeData(AiProtocol::OPENAI_CHAT, {R"({"error":"gateway gave up"})"});
  EXPECT_EQ(plain[0].error->message, "gateway gave up");
  // A null or empty "error" member is no error.
  EXPECT_EQ(decodeData(AiProtocol::OPENAI_CHAT, {R"({"error":null,"choices":[{"delta":{"content":"a"}}]})"}),
            (Events{T("a"), F(AiStopReason::END_TURN)}));
  // An empty error object is treated like null, so the frame is decoded as a normal chunk.
  EXPECT_EQ(decodeData(AiProtocol::OPENAI_CHAT, {R"({"error":{},"choices":[]})"}), (Events{F(AiStopReason::END_TURN)}));
}

TEST(GeminiDecoderTest, RecordedStream) {
  // Gemini calls carry no id, so S gets an empty string, and indices follow the order in which
  // calls appear. Arguments arrive as one complete JSON text per call. Usage is reported each time
  // the stream sends it.
  const Events expected = {U(31, -1),
                           R("thinking…"),
                           U(31, 12),
                           T("我来查"),
                           S(0, "", "get_zone_info"),
                           A("{\"lat\":39.9,\"lon\":116.4}", 0),
                           S(1, "", "get_utc_time"),
                           A("{}", 1),
                           F(AiStopReason::TOOL_USE)};
  EXPECT_EQ(decodeBody(AiProtocol::GEMINI, fixture("gemini_function_call.sse"), 7), expected);
}

TEST(GeminiDecoderTest, ChunkRules) {
  struct Case {
    std::vector<std::string> datas;
    Events events;
  };
  const Case cases[] = {
      {{R"({"candidates":[{"content":{"parts":[{"text":"a","thought":false},{"text":""}]}}]})"},
       {T("a"), T(""), F(AiStopReason::END_TURN)}},
      {{R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"f"},"text":"t"}]}}]})"},
       {S(0, "", "f"), A("{}", 0), T("t"), F(AiStopReason::TOOL_USE)}},
      {{R"({"candidates":[{"finishReason":"MAX_TOKENS"}]})", R"({"candidates":[{"finishReason":"STOP"}]})"},
       {F(AiStopReason::MAX_TOKENS)}},
      {{R"({"candidates":[{"finishReason":"SAFETY"}]})"}, {F(AiStopReason::CONTENT_FILTER)}},
      {{R"({"candidates":[{"finishReason":"FINISH_REASON_UNSPECIFIED"}]})"}, {F(AiStopReason::END_TURN)}},
      {{R"({"candidates":[{"finishReason":"OTHER"}]})"}, {F(AiStopReason::UNKNOWN)}},
      {{"[DONE]"}, {F(AiStopReason::END_TURN)}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeData(AiProtocol::GEMINI, c.datas), c.events) << c.datas[0];
}

// The model's turn is kept part for part as it came, to go back in the next request: signed
// and unknown parts whole (a call's text included), runs of plain text joined.
TEST(GeminiDecoderTest, TheTurnIsKeptPartForPart) {
  const std::string signedCall = R"({"functionCall":{"name":"f"},"thoughtSignature":"s1","text":"t"})";
  const std::string callWithId = R"({"functionCall":{"name":"g","args":{},"id":"x"}})";
  GeminiDecoder decoder;
  // Before any frame the kept turn is the empty string, not an empty JSON array.
  EXPECT_EQ(decoder.turnPartsJson(), "");
  // "a" and "b" merge across parts in one chunk, and the empty text in the next chunk merges
  // without effect. The signed call and the id call stay verbatim. The non-object 7 is dropped.
  // The thought part stays separate, so "c" and "e" do not merge with the parts next to it.
  const std::vector<std::string> chunks = {R"({"text":"a"},{"text":"b"})", R"({"text":""})",
                                           signedCall + "," + callWithId,
                                           R"({"text":"c"},7,{"text":"d","thought":true})", R"({"text":"e"})"};
  for (const std::string& parts : chunks) {
    const Events events = decoder.onFrame({std::nullopt, R"({"candidates":[{"content":{"parts":[)" + parts + "]}}]}"});
    // Every chunk, even the one holding the stray 7, must yield at least one event.
    EXPECT_FALSE(events.empty()) << parts;
  }
  EXPECT_EQ(decoder.turnPartsJson(), R"([{"text":"ab"},)" + signedCall + "," + callWithId +
                                         R"(,{"text":"c"},{"text":"d","thought":true},{"text":"e"}])");
  // Only Gemini keeps turn parts; the other decoders always return the empty string here.
  for (AiProtocol protocol : {AiProtocol::OPENAI_CHAT, AiProtocol::ANTHROPIC_MESSAGES}) {
    auto other = makeStreamDecoder(protocol);
    other->onFrame({std::nullopt, R"({"choices":[{"delta":{"content":"a"}}]})"});
    EXPECT_EQ(other->turnPartsJson(), "");
  }
}

TEST(GeminiDecoderTest, ErrorObjectsInTheStreamFail) {
  const Events events = decodeBody(AiProtocol::GEMINI, fixture("gemini_stream_error.sse"));
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], T("部分"));
  ASSERT_EQ(events[1].kind, AiEventKind::FAILED);
  EXPECT_EQ(*events[1].error,
            (AiError{AiErrorKind::RATE_LIMIT, "Resource has been exhausted (e.g. check quota).", true, 429}));
}

TEST(AnthropicDecoderTest, RecordedStreamInAnyPieces) {
  // Content blocks keep Anthropic's own indices, so a tool block after the text block is 1. The
  // empty input_json delta is still passed on as A("", 1). Input usage comes from message_start
  // and output usage from message_delta.
  const Events expected = {U(25, -1),
                           T("好的"),
                           S(1, "toolu_01", "get_utc_time"),
                           A("", 1),
                           A("{\"tz\": \"UTC\"}", 1),
                           U(-1, 40),
                           F(AiStopReason::TOOL_USE)};
  const std::string body = fixture("anthropic_tool_use.sse");
  for (std::size_t step : {1u, 5u, 100000u})
    EXPECT_EQ(decodeBody(AiProtocol::ANTHROPIC_MESSAGES, body, step), expected);
}

TEST(AnthropicDecoderTest, EventRules) {
  const auto A_ = AiProtocol::ANTHROPIC_MESSAGES;
  // The event name wins over the object's type; without either nothing happens.
  EXPECT_EQ(decodeData(A_, {R"({"type":"other","delta":{"type":"text_delta","text":""}})"}, "content_block_delta"),
            (Events{T(""), F(AiStopReason::END_TURN)}));
  // Without a type and without an event name, the delta is ignored.
  EXPECT_EQ(decodeData(A_, {R"({"delta":{"type":"text_delta","text":"x"}})"}), (Events{F(AiStopReason::END_TURN)}));
  // A negative input count and a message_start with no usage both emit no usage event.
  EXPECT_EQ(decodeData(A_, {R"({"type":"message_start","message":{"usage":{"input_tokens":-1}}})",
                            R"({"type":"message_start","message":{}})"}),
            (Events{F(AiStopReason::END_TURN)}));
  EXPECT_EQ(decodeData(
                A_, {R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"}})", R"({"type":"message_stop"})"}),
            (Events{F(AiStopReason::MAX_TOKENS)}));
  // A tool_use block that has started turns a later end_turn stop reason into TOOL_USE.
  EXPECT_EQ(
      decodeData(A_,
                 {R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"t","name":"n"}})",
                  R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})", R"({"type":"message_stop"})"}),
      (Events{S(0, "t", "n"), F(AiStopReason::TOOL_USE)}));
  // Ends after message_delta without message_stop: finish decides.
  EXPECT_EQ(decodeData(A_, {R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"}})"}),
            (Events{F(AiStopReason::END_TURN)}));
  // A thinking delta becomes reasoning text, while a signature delta emits nothing.
  EXPECT_EQ(decodeData(
                A_, {R"({"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"h"}})",
                     R"({"type":"content_block_delta","index":0,"delta":{"type":"signature_delta","signature":"s"}})"}),
            (Events{R("h"), F(AiStopReason::END_TURN)}));
}

TEST(AnthropicDecoderTest, WholeMessagesAndErrors) {
  const auto A_ = AiProtocol::ANTHROPIC_MESSAGES;
  // A non-streamed message is decoded block by block with positional indices. The tool input
  // object is re-serialised compactly as a single arguments delta.
  EXPECT_EQ(
      decodeData(
          A_,
          {R"({"type":"message","content":[{"type":"text","text":"a"},{"type":"tool_use","id":"t","name":"n","input":{"k":[1]}}],"stop_reason":"tool_use"})"}),
      (Events{T("a"), S(1, "t", "n"), A("{\"k\":[1]}", 1), F(AiStopReason::TOOL_USE)}));
  // A whole message without stop_reason ends as UNKNOWN, unlike the stream's END_TURN default.
  EXPECT_EQ(decodeData(A_, {R"({"type":"message","content":[{"type":"text","text":"a"}]})"}),
            (Events{T("a"), F(AiStopReason::UNKNOWN)}));
  const Events err = decodeData(A_, {R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"});
  ASSERT_EQ(err[0].kind, AiEventKind::FAILED);
  // overloaded_error maps to INVALID_REQUEST with false and status 0, unlike OpenAI's 429 case.
  EXPECT_EQ(*err[0].error, (AiError{AiErrorKind::INVALID_REQUEST, "Overloaded", false, 0}));
  // An error object with no message falls back to the text "stream error".
  EXPECT_EQ(decodeData(A_, {R"({"type":"error","error":{}})"})[0].error->message, "stream error");
  EXPECT_EQ(err.back(), F(AiStopReason::END_TURN));  // an error sets no finish
}

// What the providers' official SDKs made of the same recorded streams (written by
// tools/ai_sdk_oracle/run.sh): text, tool calls with their arguments, and errors agree.
TEST(StreamDecoderOracleTest, AgreesWithTheOfficialSdks) {
  const auto oracle = Json::parse(fixture("sdk_streams.json"));
  ASSERT_TRUE(oracle && oracle->asObj());
  const std::pair<const char*, AiProtocol> files[] = {
      {"openai_tools.sse", AiProtocol::OPENAI_CHAT},
      {"openai_stream_error.sse", AiProtocol::OPENAI_CHAT},
      {"anthropic_tool_use.sse", AiProtocol::ANTHROPIC_MESSAGES},
      {"gemini_function_call.sse", AiProtocol::GEMINI},
      {"gemini_stream_error.sse", AiProtocol::GEMINI},
  };
  // Arguments are parsed and re-stringified so that whitespace and formatting do not matter. Text
  // that cannot be parsed compares as "{}".
  const auto compactArgs = [](const std::string& args) {
    const auto parsed = Json::parse(args);
    return parsed ? parsed->stringify() : std::string("{}");
  };
  for (const auto& [file, protocol] : files) {
    const Json::Obj* expected = oracle->asObj()->getObj(file);
    ASSERT_NE(expected, nullptr) << file;
    std::string text;
    std::vector<std::pair<std::string, std::string>> calls;  // name, args
    std::map<std::int32_t, std::size_t> slots;
    std::optional<AiError> error;
    for (const AiEvent& e : decodeBody(protocol, fixture(file), 5)) {
      if (e.kind == AiEventKind::TEXT_DELTA) text += e.text;
      // Only the first start per index opens a slot. Later argument deltas are routed to it by
      // index, and deltas for an index that never started are dropped.
      if (e.kind == AiEventKind::TOOL_CALL_STARTED && !slots.count(e.index)) {
        slots[e.index] = calls.size();
        calls.push_back({e.toolName, ""});
      }
      if (e.kind == AiEventKind::TOOL_ARGS_DELTA && slots.count(e.index)) calls[slots[e.index]].second += e.text;
      // Only the first failure is kept, matching the single error string in the oracle.
      if (e.kind == AiEventKind::FAILED && !error) error = e.error;
    }
    const std::string* sdkError = expected->getStr("error");
    ASSERT_EQ(error.has_value(), sdkError != nullptr) << file;
    if (error) {
      // The oracle's error text only has to contain our message, and error streams skip the text
      // and call comparison.
      EXPECT_NE(sdkError->find(error->message), std::string::npos) << file;
      continue;
    }
    EXPECT_EQ(text, *expected->getStr("text")) << file;
    const auto& sdkCalls = expected->getArr("calls")->list;
    ASSERT_EQ(calls.size(), sdkCalls.size()) << file;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].first, *sdkCalls[i].asObj()->getStr("name")) << file;
      EXPECT_EQ(compactArgs(calls[i].second), compactArgs(*sdkCalls[i].asObj()->getStr("args"))) << file;
    }
  }
}

}  // namespace
}  // namespace velkor::ai
