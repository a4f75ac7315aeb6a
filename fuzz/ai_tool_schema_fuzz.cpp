// Tool parameter schemas (any bytes) through the schema reader and into a request body of
// each wire protocol: never a throw, and the body is one JSON object.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ai/ai_codecs.h"
#include "core/ai/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::ai;
  const std::string schema(reinterpret_cast<const char*>(data), size);
  (void)AiCodecs::parseSchema(schema);
  AiToolSpec tool;
  tool.name = "get_thing";
  tool.description = "fuzz";
  tool.parametersJson = schema;
  for (AiProtocol protocol : AI_PROTOCOLS) {
    AiConfig config = AiConfig::defaults();
    config.protocol = protocol;
    const std::string body = AiCodecs::chatBody(config, "system", {AiMessage::user("q")}, {tool});
    if (body.empty() || body.front() != '{' || body.back() != '}') __builtin_trap();
  }
  return 0;
}
