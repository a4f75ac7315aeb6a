#include "core/ai/ai_event.h"

#include "core/ai/json.h"
#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

std::string_view enumName(AiStopReason stop) {
  static constexpr std::string_view NAMES[] = {"END_TURN", "TOOL_USE", "MAX_TOKENS", "CONTENT_FILTER", "UNKNOWN"};
  return NAMES[static_cast<int>(stop)];
}

std::string_view enumName(AiErrorKind kind) {
  static constexpr std::string_view NAMES[] = {"AUTH",    "RATE_LIMIT", "INVALID_REQUEST", "SERVER",   "NETWORK",
                                               "TIMEOUT", "PARSE",      "NO_CONFIG",       "CANCELLED"};
  return NAMES[static_cast<int>(kind)];
}

std::string_view enumName(AiEventKind kind) {
  static constexpr std::string_view NAMES[] = {
      "TEXT_DELTA", "REASONING_DELTA", "TOOL_CALL_STARTED", "TOOL_ARGS_DELTA", "USAGE", "FINISHED", "FAILED"};
  return NAMES[static_cast<int>(kind)];
}

namespace {

AiErrorKind kindOfStatus(std::int32_t status) {
  if (status == 401 || status == 403) return AiErrorKind::AUTH;
  if (status == 429) return AiErrorKind::RATE_LIMIT;
  if (status >= 500 && status <= 599) return AiErrorKind::SERVER;
  return AiErrorKind::INVALID_REQUEST;
}

// error.message, then message, then error.type: the first that is a string.
std::optional<std::string> detailOf(std::string_view body) {
  const auto root = Json::parse(body);
  const Json::Obj* obj = root ? root->asObj() : nullptr;
  if (obj == nullptr) return std::nullopt;
  const Json::Obj* error = obj->getObj("error");
  if (error != nullptr) {
    if (const std::string* s = error->getStr("message")) return *s;
  }
  if (const std::string* s = obj->getStr("message")) return *s;
  if (error != nullptr) {
    if (const std::string* s = error->getStr("type")) return *s;
  }
  return std::nullopt;
}

}  // namespace

AiError AiError::fromHttp(std::int32_t status, std::optional<std::string_view> body) {
  AiError e;
  e.kind = kindOfStatus(status);
  e.retryable = e.kind == AiErrorKind::RATE_LIMIT || e.kind == AiErrorKind::SERVER;
  e.status = status;
  if (!body || text::isBlank(*body)) {
    e.message = "HTTP " + std::to_string(status);
    return e;
  }
  // Only the head of a huge page can end up in the message; parsing it whole is still
  // linear and bounded by the body the transport already holds.
  const auto detail = detailOf(*body);
  e.message = text::truncateUtf16(detail ? std::string_view(*detail) : *body, MAX_ERROR_MESSAGE_CHARS);
  return e;
}

AiError AiError::noConfig(std::string detail) { return {AiErrorKind::NO_CONFIG, std::move(detail), false, 0}; }
AiError AiError::cancelled() { return {AiErrorKind::CANCELLED, "cancelled", false, 0}; }
AiError AiError::network(std::string detail) { return {AiErrorKind::NETWORK, std::move(detail), true, 0}; }
AiError AiError::parse(std::string detail) { return {AiErrorKind::PARSE, std::move(detail), false, 0}; }

std::string AiError::displayText() const {
  switch (kind) {
    case AiErrorKind::AUTH: return "认证失败：" + message + "（请检查 API Key）";
    case AiErrorKind::RATE_LIMIT: return "请求过于频繁：" + message;
    case AiErrorKind::INVALID_REQUEST: return "请求被拒绝：" + message;
    case AiErrorKind::SERVER: return "服务端错误：" + message;
    case AiErrorKind::NETWORK: return "网络不可用：" + message;
    case AiErrorKind::TIMEOUT: return "请求超时：" + message;
    case AiErrorKind::PARSE: return "响应解析失败：" + message;
    case AiErrorKind::NO_CONFIG: return "尚未配置：" + message;
    case AiErrorKind::CANCELLED: return "已取消";
  }
  return message;
}

AiEvent AiEvent::textDelta(std::string text) {
  AiEvent e;
  e.kind = AiEventKind::TEXT_DELTA;
  e.text = std::move(text);
  return e;
}

AiEvent AiEvent::reasoningDelta(std::string text) {
  AiEvent e;
  e.kind = AiEventKind::REASONING_DELTA;
  e.text = std::move(text);
  return e;
}

AiEvent AiEvent::toolCallStarted(std::int32_t index, std::string callId, std::string toolName) {
  AiEvent e;
  e.kind = AiEventKind::TOOL_CALL_STARTED;
  e.index = index;
  e.callId = std::move(callId);
  e.toolName = std::move(toolName);
  return e;
}

AiEvent AiEvent::toolArgsDelta(std::string text, std::int32_t index) {
  AiEvent e;
  e.kind = AiEventKind::TOOL_ARGS_DELTA;
  e.text = std::move(text);
  e.index = index;
  return e;
}

AiEvent AiEvent::usage(std::int32_t inputTokens, std::int32_t outputTokens) {
  AiEvent e;
  e.kind = AiEventKind::USAGE;
  e.inputTokens = inputTokens;
  e.outputTokens = outputTokens;
  return e;
}

AiEvent AiEvent::finished(AiStopReason stop) {
  AiEvent e;
  e.kind = AiEventKind::FINISHED;
  e.stop = stop;
  return e;
}

AiEvent AiEvent::failed(AiError error) {
  AiEvent e;
  e.kind = AiEventKind::FAILED;
  e.error = std::move(error);
  return e;
}

std::string toString(const AiError& e) {
  std::string s = "AiError(kind=";
  s += enumName(e.kind);
  s += ", message=" + e.message + ", retryable=" + (e.retryable ? "true" : "false") +
       ", status=" + std::to_string(e.status) + ")";
  return s;
}

std::string toString(const AiEvent& e) {
  std::string s = "AiEvent(kind=";
  s += enumName(e.kind);
  s += ", text=" + e.text + ", index=" + std::to_string(e.index) + ", callId=" + e.callId + ", toolName=" + e.toolName +
       ", stop=";
  s += enumName(e.stop);
  s += ", error=" + (e.error ? toString(*e.error) : "null") + ", inputTokens=" + std::to_string(e.inputTokens) +
       ", outputTokens=" + std::to_string(e.outputTokens) + ")";
  return s;
}

std::string toString(const AiProbeResult& r) {
  return std::string("AiProbeResult(ok=") + (r.ok ? "true" : "false") + ", latencyMs=" + std::to_string(r.latencyMs) +
         ", error=" + (r.error ? toString(*r.error) : "null") +
         ", toolsSupported=" + (r.toolsSupported ? (*r.toolsSupported ? "true" : "false") : "null") + ")";
}

}  // namespace velkor::ai
