#pragma once
// Everything of the AI core that the app reaches outside a running turn: the stored
// configuration as JSON, preset and protocol lookups by enum name, message and error
// factories, the tool catalogue, and the stored conversation with its title and Markdown
// export. Stateless; nothing here fails: unreadable text gives defaults or an empty list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ai/ai_config.h"
#include "core/ai/ai_event.h"
#include "core/ai/ai_message.h"

namespace velkor::ai {

class AiBridge {
 public:
  AiBridge() = delete;

  // ---- Configuration JSON (thirteen keys, fixed order, normalized values) ----
  static std::string configToJson(const AiConfig& config);
  static std::string configJson(std::string_view protocolName, std::string_view presetName, std::string baseUrl,
                                std::string model, double temperature, std::int32_t maxOutputTokens, bool saveHistory,
                                std::int32_t historyLimit, bool allowCleartext, std::string systemPrompt,
                                std::string disabledTools, bool confirmSideEffects, std::int32_t maxToolRounds);
  static AiConfig configFromJson(std::string_view json);
  static AiConfig defaultConfig() { return AiConfig::defaults(); }

  // ---- Presets and protocols by enum name (unknown names answer DEEPSEEK / OPENAI_CHAT) ----
  static std::string presetNames();
  static std::string protocolNames();
  static std::string presetLabel(std::string_view name);
  static std::string presetBaseUrl(std::string_view name);
  static std::string presetDefaultModel(std::string_view name);
  static std::string presetModels(std::string_view name);
  static std::string presetProtocol(std::string_view name);
  static std::string protocolLabel(std::string_view name);

  // ---- Messages and errors ----
  static AiMessage userMessage(std::string text) { return AiMessage::user(std::move(text)); }
  static AiMessage assistantMessage(std::string text) { return AiMessage::assistant(std::move(text)); }
  static std::string errorText(const AiError& error) { return error.displayText(); }
  static AiError httpError(std::int32_t status, std::string_view body) { return AiError::fromHttp(status, body); }
  static AiError networkError(std::string detail) { return AiError::network(std::move(detail)); }
  static AiError cancelledError() { return AiError::cancelled(); }

  // ---- Tool catalogue: [{"name","title","risk"}, …] in the host's order ----
  static std::string toolCatalogJson(AiToolHost& toolbox);

  // ---- Conversations ----
  static std::string messagesToJson(const std::vector<AiMessage>& messages);
  static std::vector<AiMessage> messagesFromJson(std::string_view json);
  // The first user message, trimmed, line feeds as spaces, at most 24 UTF-16 units and
  // "…"; "新对话" when there is none.
  static std::string conversationTitle(const std::vector<AiMessage>& messages);
  static std::string messagesToMarkdown(const std::vector<AiMessage>& messages, std::string_view title);

  // Title length before the ellipsis, and how much of a tool result the export shows.
  static constexpr std::size_t TITLE_MAX_CHARS = 24;
  static constexpr std::size_t MARKDOWN_TOOL_RESULT_CHARS = 200;
};

}  // namespace velkor::ai
