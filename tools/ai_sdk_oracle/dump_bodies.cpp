// Writes our request bodies for one conversation with images, tool calls, tool results
// (one failed) and the round-limit instruction, in each protocol, to work/<PROTOCOL>.json.
#include <fstream>
#include <iostream>

#include "core/ai/ai_chat_engine.h"
#include "core/ai/ai_codecs.h"

using namespace velkor::ai;

int main() {
  AiMessage picture = AiMessage::user("这是什么卫星？");
  picture.images.push_back(
      {"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
       "image/png"});
  AiMessage calls = AiMessage::assistant("我来查一下。");
  calls.calls = {{"call_1", "get_satellite_passes", R"({"query":"ISS","count":2})"}, {"call_2", "get_utc_time", "{}"}};
  AiMessage again = AiMessage::assistant("");
  again.calls = {{"call_3", "get_zone_info", R"({"lat":39.9})"}};
  std::vector<AiMessage> messages = {
      AiMessage::user("ISS 什么时候过境？"),
      calls,
      AiMessage::toolResult("call_1", "get_satellite_passes", "AOS 12:03 LOS 12:13", false),
      AiMessage::toolResult("call_2", "get_utc_time", "[错误] 时钟不可用", true),
      AiMessage::assistant("下一次过境在 12:03。"),
      picture,
      again,
  };
  // The round limit: unrun calls answered, then the instruction.
  answerUnansweredCalls(messages, AiChatEngine::NOT_RUN_AT_LIMIT);
  messages.push_back(AiMessage::user(std::string(AiChatEngine::ROUND_LIMIT_INSTRUCTION)));

  const std::vector<AiToolSpec> tools = {
      {"get_satellite_passes", "过境", "Upcoming passes of a satellite",
       R"({"type":"object","properties":{"query":{"type":"string","description":"name or NORAD"},"count":{"type":"integer","description":"how many"}},"required":["query"]})",
       AiToolRisk::READ_ONLY, false},
      {"get_utc_time", "UTC", "Current UTC time", R"({"type":"object","properties":{}})", AiToolRisk::READ_ONLY, false},
  };
  for (AiProtocol protocol : AI_PROTOCOLS) {
    AiConfig config;
    config.protocol = protocol;
    config.model = "model-x";
    std::ofstream out("work/" + std::string(enumName(protocol)) + ".json");
    out << AiCodecs::chatBody(config, config.effectiveSystemPrompt(), messages, tools);
    // And a request without tools, as the round-limit request is sent.
    std::ofstream bare("work/" + std::string(enumName(protocol)) + "_NO_TOOLS.json");
    bare << AiCodecs::chatBody(config, "", {AiMessage::user("hi")}, {});
  }
  std::cout << "bodies written\n";
}
