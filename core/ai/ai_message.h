#pragma once
// The conversation sent to a model and the contract between the engine and its tools.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::ai {

enum class AiRole { SYSTEM, USER, ASSISTANT, TOOL };
std::string_view enumName(AiRole role);

struct AiImage {
  std::string base64;  // standard Base64 of the image bytes
  std::string mime;    // e.g. "image/jpeg"
  bool operator==(const AiImage&) const = default;
};

struct AiToolCall {
  std::string id;
  std::string name;
  std::string argsJson;  // JSON object text as the model streamed it; "{}" for nothing
  bool operator==(const AiToolCall&) const = default;
};

struct AiMessage {
  AiRole role = AiRole::USER;
  std::string text;
  std::vector<AiToolCall> calls;  // assistant messages only
  std::vector<AiImage> images;    // user messages only
  std::string toolCallId;         // tool messages: the call answered
  std::string toolName;           // tool messages: the tool that answered
  bool isError = false;           // tool messages: the tool failed or was refused
  // Gemini assistant messages: the parts of the model's turn as they came (thought
  // signatures, unknown fields and order kept), a JSON array sent back in place of `text`
  // and `calls` in the requests that follow; "" for other providers and stored messages.
  std::string partsJson;

  static AiMessage user(std::string text);
  static AiMessage assistant(std::string text);
  static AiMessage toolResult(std::string callId, std::string name, std::string content, bool isError);

  bool operator==(const AiMessage&) const = default;
};

enum class AiToolRisk { READ_ONLY, NAVIGATION, SIDE_EFFECT };
std::string_view enumName(AiToolRisk risk);

struct AiToolSpec {
  std::string name;
  std::string title;        // short Chinese title for the chat screen
  std::string description;  // what the model reads
  std::string parametersJson;
  AiToolRisk risk = AiToolRisk::READ_ONLY;
  bool longRunning = false;
  bool operator==(const AiToolSpec&) const = default;
};

struct AiToolResult {
  std::string modelText;  // goes to the model
  std::string summary;    // chat screen only
  bool isError = false;
  std::string cardJson;  // chat screen only; "" for none
  bool operator==(const AiToolResult&) const = default;
};

// Lists and runs tools. `execute` answers exactly once through the callback, before it
// returns or later, always on the engine's thread; failures are error results, never
// silence.
class AiToolHost {
 public:
  virtual ~AiToolHost() = default;
  virtual std::vector<AiToolSpec> specs() = 0;
  virtual void execute(const AiToolCall& call, std::function<void(const AiToolResult&)> callback) = 0;
};

// The longest tool result, in UTF-16 units, that enters the conversation.
inline constexpr std::size_t MAX_TOOL_RESULT_CHARS = 6000;

// The text unchanged when it has at most `max` UTF-16 units; otherwise its first `max`
// units (one fewer when the cut would split a surrogate pair) and "\n…（结果已截断）".
std::string truncateToolResult(std::string_view text, std::size_t max);

std::string toString(const AiImage& image);
std::string toString(const AiToolCall& call);
std::string toString(const AiMessage& message);
std::string toString(const AiToolSpec& toolSpec);
std::string toString(const AiToolResult& result);

}  // namespace velkor::ai
