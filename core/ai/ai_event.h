#pragma once
// What a decoded stream tells the engine, why a reply stopped, and every classified failure
// with the Chinese text the user sees.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor::ai {

enum class AiStopReason { END_TURN, TOOL_USE, MAX_TOKENS, CONTENT_FILTER, UNKNOWN };
std::string_view enumName(AiStopReason stop);

enum class AiErrorKind { AUTH, RATE_LIMIT, INVALID_REQUEST, SERVER, NETWORK, TIMEOUT, PARSE, NO_CONFIG, CANCELLED };
std::string_view enumName(AiErrorKind kind);

struct AiError {
  AiErrorKind kind = AiErrorKind::NETWORK;
  std::string message;
  bool retryable = false;
  std::int32_t status = 0;  // HTTP status, 0 when none

  // Kind from the status; message from the provider's error object, else the body, cut
  // to 200 UTF-16 units; "HTTP <status>" for an absent or blank body.
  static AiError fromHttp(std::int32_t status, std::optional<std::string_view> body);
  static AiError noConfig(std::string detail);
  static AiError cancelled();
  static AiError network(std::string detail);
  static AiError parse(std::string detail);

  std::string displayText() const;

  bool operator==(const AiError&) const = default;
};

// Longest error message kept from a provider's body, in UTF-16 units.
inline constexpr std::size_t MAX_ERROR_MESSAGE_CHARS = 200;

enum class AiEventKind { TEXT_DELTA, REASONING_DELTA, TOOL_CALL_STARTED, TOOL_ARGS_DELTA, USAGE, FINISHED, FAILED };
std::string_view enumName(AiEventKind kind);

struct AiEvent {
  AiEventKind kind = AiEventKind::TEXT_DELTA;
  std::string text;
  std::int32_t index = 0;
  std::string callId;
  std::string toolName;
  AiStopReason stop = AiStopReason::UNKNOWN;
  std::optional<AiError> error;
  std::int32_t inputTokens = -1;
  std::int32_t outputTokens = -1;

  static AiEvent textDelta(std::string text);
  static AiEvent reasoningDelta(std::string text);
  static AiEvent toolCallStarted(std::int32_t index, std::string callId, std::string toolName);
  static AiEvent toolArgsDelta(std::string text, std::int32_t index);
  static AiEvent usage(std::int32_t inputTokens, std::int32_t outputTokens);
  static AiEvent finished(AiStopReason stop);
  static AiEvent failed(AiError error);

  bool operator==(const AiEvent&) const = default;
};

struct AiProbeResult {
  bool ok = false;
  std::int64_t latencyMs = 0;
  std::optional<AiError> error;
  std::optional<bool> toolsSupported;
  bool operator==(const AiProbeResult&) const = default;
};

std::string toString(const AiError& error);
std::string toString(const AiEvent& event);
std::string toString(const AiProbeResult& result);

}  // namespace velkor::ai
