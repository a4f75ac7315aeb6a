// AI core: JSON over a large stored conversation, stream framing and decoding, and
// request bodies.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/ai/ai_bridge.h"
#include "core/ai/ai_codecs.h"
#include "core/ai/ai_sse_parser.h"
#include "core/ai/ai_stream_decoder.h"
#include "core/ai/json.h"

namespace {

using namespace velkor::ai;

// Builds deterministic pseudo-random text over the 64-character alphabet: the same size and seed
// always give the same string, so every run encodes identical pictures while the four seeds (0 to
// 3) keep the pictures different from one another.
std::string base64Like(std::size_t size, unsigned seed) {
  static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s(size, 'A');
  for (std::size_t i = 0; i < size; ++i) {
    // A linear congruential step on unsigned arithmetic, so overflow simply wraps modulo 2^32. Six
    // bits are then taken from above bit 16 because the low bits of such a step repeat with short
    // periods.
    seed = seed * 1103515245u + 12345u;
    s[i] = ALPHABET[(seed >> 16) & 63];
  }
  return s;
}

// About 5 MB: four 1.1 MB pictures and 200 messages of mixed text and tool traffic.
std::vector<AiMessage> bigConversation() {
  // Four user messages each carry one 1,100,000-character image, about 4.4 MB of the total; the
  // 200 text and tool messages supply the rest.
  std::vector<AiMessage> messages;
  for (int i = 0; i < 4; ++i) {
    AiMessage m = AiMessage::user("这张卫星云图是什么时候拍的？ picture " + std::to_string(i));
    m.images.push_back({base64Like(1100000, static_cast<unsigned>(i)), "image/jpeg"});
    messages.push_back(std::move(m));
  }
  // Fifty rounds of four messages make the 200: a question, an assistant turn with empty text and
  // one tool call, the tool's result, and the final answer.
  for (int i = 0; i < 50; ++i) {
    messages.push_back(AiMessage::user("ISS 下一次过境是什么时候？请给出 AOS、LOS 和最大仰角。\n谢谢"));
    AiMessage call = AiMessage::assistant("");
    call.calls.push_back({"call_" + std::to_string(i), "get_satellite_passes", R"({"query":"ISS","count":3})"});
    messages.push_back(std::move(call));
    // The result reuses the id "call_i" of the call just before it, and its text holds a quote, a
    // tab and backslashes so the JSON writer and reader must escape and unescape them.
    messages.push_back(AiMessage::toolResult("call_" + std::to_string(i), "get_satellite_passes",
                                             std::string(1500, 'p') + "\"quoted\"\tand\\slashes", false));
    messages.push_back(AiMessage::assistant("下一次过境：AOS 12:03:11 UTC，LOS 12:13:40 UTC，最大仰角 46.5°。"));
  }
  return messages;
}

void BM_JsonParseConversation(benchmark::State& state) {
  // The conversation is built and serialised once, outside the timed loop, so only Json::parse is
  // measured.
  const std::string text = AiBridge::messagesToJson(bigConversation());
  for (auto _ : state) {
    auto node = Json::parse(text);
    benchmark::DoNotOptimize(node);
  }
  // Throughput is iterations times the input length, and the "bytes" counter records that length
  // so runs of different sizes can be compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonParseConversation)->Unit(benchmark::kMillisecond);

void BM_JsonStringifyConversation(benchmark::State& state) {
  const std::string text = AiBridge::messagesToJson(bigConversation());
  // Parsed once here so that the loop times only stringify; the bytes figure below is based on the
  // input text length, not on the length of the output.
  const Json tree = *Json::parse(text);
  for (auto _ : state) {
    std::string out = tree.stringify();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonStringifyConversation)->Unit(benchmark::kMillisecond);

void BM_ConversationRoundTrip(benchmark::State& state) {
  const std::vector<AiMessage> messages = bigConversation();
  for (auto _ : state) {
    // Each iteration times both directions, serialising the whole conversation and rebuilding
    // every AiMessage from it.
    auto back = AiBridge::messagesFromJson(AiBridge::messagesToJson(messages));
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_ConversationRoundTrip)->Unit(benchmark::kMillisecond);

// 20 000 chat-completion chunks (about 4 MB) handed over in 4 KiB pieces.
void BM_SseOpenAiDecode20000Chunks(benchmark::State& state) {
  // Each chunk is one "data:" line followed by a blank line, and its content carries the index so
  // that no two frames are identical.
  std::string body;
  for (int i = 0; i < 20000; ++i) {
    body += R"(data: {"id":"chatcmpl-9x8y7z","object":"chat.completion.chunk","created":1718000000,)"
            R"("model":"deepseek-chat","choices":[{"index":0,"delta":{"content":"第)" +
            std::to_string(i) + R"(段文字 some text"},"logprobs":null,"finish_reason":null}]})" + "\n\n";
  }
  // The closing "[DONE]" line comes after all 20,000 chunks.
  body += "data: [DONE]\n\n";
  for (auto _ : state) {
    // A fresh parser and decoder each iteration, so no buffered text or decoder state carries over
    // between runs.
    AiSseParser parser;
    OpenAiDecoder decoder;
    std::size_t events = 0;
    // The body is fed in 4096-byte slices (substr clamps the last slice to what remains), so
    // chunks are split across feed calls; events counts what the decoder emits from every frame.
    for (std::size_t i = 0; i < body.size(); i += 4096) {
      for (const auto& frame : parser.feed(std::string_view(body).substr(i, 4096)))
        events += decoder.onFrame(frame).size();
    }
    // flush returns any frame still held in the buffer after the last slice has been fed.
    for (const auto& frame : parser.flush()) events += decoder.onFrame(frame).size();
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
  state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_SseOpenAiDecode20000Chunks)->Unit(benchmark::kMillisecond);

// One 1 MB data line arriving in 1 KiB pieces: linear, no rescans of the buffered text.
void BM_SseOneMegabyteLineIn1KPieces(benchmark::State& state) {
  const std::string piece(1024, 'x');
  for (auto _ : state) {
    AiSseParser parser;
    parser.feed("data: ");
    // 1024 pieces of 1024 bytes give 1,048,576 bytes, the 1 << 20 used for throughput below; the
    // "data: " prefix and the terminator are left out of that figure.
    for (int i = 0; i < 1024; ++i) parser.feed(piece);
    // Only the blank line ends the event, so this call is the one that returns the single large
    // frame.
    auto frames = parser.feed("\n\n");
    benchmark::DoNotOptimize(frames);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (1 << 20)));
}
BENCHMARK(BM_SseOneMegabyteLineIn1KPieces)->Unit(benchmark::kMillisecond);

// A request body of 200 messages with twelve tool declarations, for each protocol.
void BM_RequestBody200Messages(benchmark::State& state) {
  // Fifty rounds of four messages (question, assistant turn with text and one call, tool result,
  // answer) make the 200.
  std::vector<AiMessage> messages;
  for (int i = 0; i < 50; ++i) {
    messages.push_back(AiMessage::user("现在能打哪些业余卫星？我的网格是 OM89ev。"));
    AiMessage call = AiMessage::assistant("我来查一下。");
    call.calls.push_back(
        {"call_" + std::to_string(i), "search_satellites", R"({"tags":["amateur","visible"],"max":20})"});
    messages.push_back(std::move(call));
    messages.push_back(
        AiMessage::toolResult("call_" + std::to_string(i), "search_satellites", std::string(800, 's'), false));
    messages.push_back(AiMessage::assistant("当前在境的业余卫星有 SO-50、AO-91 和 ISS。"));
  }
  std::vector<AiToolSpec> tools;
  // Twelve declarations that share one schema and differ only in their names.
  for (int i = 0; i < 12; ++i) {
    tools.push_back({"tool_" + std::to_string(i), "工具", "Describes what the tool does for the model.",
                     R"({"type":"object","properties":{"query":{"type":"string","description":"名称或编号"},)"
                     R"("max":{"type":"integer","description":"上限"}}})",
                     AiToolRisk::READ_ONLY, false});
  }
  AiConfig config;
  // Each Arg value below runs the benchmark once, with the protocol whose underlying value is that
  // number.
  config.protocol = static_cast<AiProtocol>(state.range(0));
  for (auto _ : state) {
    // The system prompt is computed inside the loop, so its cost is part of the timed work.
    std::string body = AiCodecs::chatBody(config, config.effectiveSystemPrompt(), messages, tools);
    benchmark::DoNotOptimize(body);
  }
}
// Arg 0, 1 and 2 select the three protocols timed.
BENCHMARK(BM_RequestBody200Messages)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
