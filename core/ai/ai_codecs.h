#pragma once
// Request bodies of the three wire protocols: OpenAI-style chat completions, Anthropic
// messages and Gemini streamGenerateContent. Pure functions of their arguments.

#include <string>
#include <string_view>
#include <vector>

#include "core/ai/ai_config.h"
#include "core/ai/ai_message.h"
#include "core/ai/json.h"

namespace velkor::ai {

class AiCodecs {
 public:
  AiCodecs() = delete;

  // The compact JSON body of one streamed chat request. A blank system prompt sends none;
  // an empty tool list declares no tools.
  static std::string chatBody(const AiConfig& config, std::string_view systemPrompt,
                              const std::vector<AiMessage>& messages, const std::vector<AiToolSpec>& tools);

  // The schema text parsed, or {"type":"object","properties":{}} when it does not parse.
  static Json parseSchema(std::string_view schemaText);
};

}  // namespace velkor::ai
