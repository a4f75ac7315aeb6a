/*
 * Builds the messages of a model conversation, names the role and risk enums, caps tool results by
 * UTF-16 length, and renders each record as readable text for logs and tests. The three factories
 * each set the role and only the fields that role uses, leaving the rest at their defaults. The
 * toString overloads nest: a message prints its calls and images through listText, which calls the
 * matching overload for each element.
 */
#include "core/ai/ai_message.h"

#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

std::string_view enumName(AiRole role) {
  // Indexed by the enumerator's value, so the array order has to follow the declaration order of
  // AiRole.
  static constexpr std::string_view NAMES[] = {"SYSTEM", "USER", "ASSISTANT", "TOOL"};
  return NAMES[static_cast<int>(role)];
}

std::string_view enumName(AiToolRisk risk) {
  static constexpr std::string_view NAMES[] = {"READ_ONLY", "NAVIGATION", "SIDE_EFFECT"};
  return NAMES[static_cast<int>(risk)];
}

AiMessage AiMessage::user(std::string text) {
  AiMessage m;
  m.role = AiRole::USER;
  m.text = std::move(text);
  return m;
}

AiMessage AiMessage::assistant(std::string text) {
  AiMessage m;
  m.role = AiRole::ASSISTANT;
  m.text = std::move(text);
  return m;
}

// The tool's answer goes into text, the same field user and assistant messages use, while the call
// id and tool name say which call it answers.
AiMessage AiMessage::toolResult(std::string callId, std::string name, std::string content, bool isError) {
  AiMessage m;
  m.role = AiRole::TOOL;
  m.text = std::move(content);
  m.toolCallId = std::move(callId);
  m.toolName = std::move(name);
  m.isError = isError;
  return m;
}

std::string truncateToolResult(std::string_view value, std::size_t max) {
  // Length is counted in UTF-16 units, not bytes, so Chinese text is measured per character: 6000
  // Chinese characters pass untouched, 6001 are cut to 6000 plus the notice, and the notice is
  // added on top of max.
  if (text::utf16Length(value) <= max) return std::string(value);
  return text::truncateUtf16(value, max) + "\n…（结果已截断）";
}

namespace {

std::string_view boolText(bool b) { return b ? "true" : "false"; }

// Needs a toString overload for T to be declared where it is instantiated; the overloads below are
// declared in the header.
template <typename T>
std::string listText(const std::vector<T>& items) {
  std::string s = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += ", ";
    s += toString(items[i]);
  }
  return s + "]";
}

}  // namespace

std::string toString(const AiImage& image) { return "AiImage(base64=" + image.base64 + ", mime=" + image.mime + ")"; }

std::string toString(const AiToolCall& call) {
  return "AiToolCall(id=" + call.id + ", name=" + call.name + ", argsJson=" + call.argsJson + ")";
}

std::string toString(const AiMessage& m) {
  std::string s = "AiMessage(role=";
  s += enumName(m.role);
  s += ", text=" + m.text + ", calls=" + listText(m.calls) + ", images=" + listText(m.images);
  s += ", toolCallId=" + m.toolCallId + ", toolName=" + m.toolName + ", isError=";
  s += boolText(m.isError);
  return s + ", partsJson=" + m.partsJson + ")";
}

std::string toString(const AiToolSpec& toolSpec) {
  std::string s = "AiToolSpec(name=" + toolSpec.name + ", title=" + toolSpec.title +
                  ", description=" + toolSpec.description + ", parametersJson=" + toolSpec.parametersJson + ", risk=";
  s += enumName(toolSpec.risk);
  s += ", longRunning=";
  s += boolText(toolSpec.longRunning);
  return s + ")";
}

std::string toString(const AiToolResult& r) {
  std::string s = "AiToolResult(modelText=" + r.modelText + ", summary=" + r.summary + ", isError=";
  s += boolText(r.isError);
  return s + ", cardJson=" + r.cardJson + ")";
}

}  // namespace velkor::ai
