/*
 * Turns frames from the SSE parser into provider-neutral AiEvents. For the OpenAI and Gemini
 * styles, AiChunkDecoder::onFrame pulls the JSON objects out of each frame. It turns an embedded
 * error into a FAILED event and hands every other object to the protocol's onChunk. onChunk emits
 * usage, text, reasoning, tool-call and finish events and sets the flags kept in the base class,
 * which finish reads once the stream has ended. The Gemini decoder also keeps each part of the
 * model's turn so that turnPartsJson can return it.
 */
#include "core/ai/ai_stream_decoder.h"

#include <algorithm>
#include <utility>

#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

// Call after the last frame. There is no event when a finish reason was already emitted; otherwise
// the stop reason depends only on whether a tool call started. endMarkSeen_ alone does not
// suppress the event, because "[DONE]" emits no FINISHED.
std::vector<AiEvent> AiStreamDecoder::finish() {
  if (finishSeen_) return {};
  return {AiEvent::finished(toolCallSeen_ ? AiStopReason::TOOL_USE : AiStopReason::END_TURN)};
}

std::unique_ptr<AiStreamDecoder> makeStreamDecoder(AiProtocol protocol) {
  switch (protocol) {
    case AiProtocol::ANTHROPIC_MESSAGES: return std::make_unique<AnthropicDecoder>();
    case AiProtocol::GEMINI: return std::make_unique<GeminiDecoder>();
    // OpenAI chat breaks out to the fallback below, which also covers any value the switch does
    // not list.
    case AiProtocol::OPENAI_CHAT: break;
  }
  return std::make_unique<OpenAiDecoder>();
}

namespace {

std::int32_t intOr(const Json::Obj* obj, std::string_view key, std::int32_t fallback) {
  // Returns fallback for a null object, a missing key, or a value that intOrNull rejects.
  if (obj == nullptr) return fallback;
  const Json* j = obj->get(key);
  const auto v = j ? j->intOrNull() : std::nullopt;
  return v ? *v : fallback;
}

std::string strOr(const Json::Obj* obj, std::string_view key) {
  // Returns an empty string for a null object, a missing key, or a value that is not a string.
  const std::string* s = obj ? obj->getStr(key) : nullptr;
  return s ? *s : std::string();
}

// The first element of an array member, when it is an object.
const Json::Obj* firstObject(const Json::Obj& obj, std::string_view key) {
  const Json::Arr* arr = obj.getArr(key);
  // Only the first element is read, so any later choices or candidates are ignored.
  if (arr == nullptr || arr->list.empty()) return nullptr;
  return arr->list.front().asObj();
}

void usageEvent(const Json::Obj* usage, std::string_view inKey, std::string_view outKey, std::vector<AiEvent>& out) {
  if (usage == nullptr) return;
  // -1 marks a missing count. A usage object with neither count gives no event, and one with a
  // single count passes the other as -1.
  const std::int32_t in = intOr(usage, inKey, -1);
  const std::int32_t outTokens = intOr(usage, outKey, -1);
  if (in >= 0 || outTokens >= 0) out.push_back(AiEvent::usage(in, outTokens));
}

}  // namespace

std::optional<AiError> inStreamError(const Json::Obj& obj) {
  const Json* error = obj.get("error");
  if (error == nullptr) return std::nullopt;
  if (const std::string* s = error->asStr()) {
    // A blank error string counts as no error; otherwise the text is cut to
    // MAX_ERROR_MESSAGE_CHARS UTF-16 units.
    if (text::isBlank(*s)) return std::nullopt;
    return AiError{AiErrorKind::INVALID_REQUEST, text::truncateUtf16(*s, MAX_ERROR_MESSAGE_CHARS), false, 0};
  }
  const Json::Obj* e = error->asObj();
  // An error value that is null, a number, a boolean, an array or an empty object is not treated
  // as an error.
  if (e == nullptr || e->empty()) return std::nullopt;
  // Gemini puts the HTTP status in "code"; some gateways use "status".
  for (std::string_view key : {"code", "status"}) {
    const std::int32_t status = intOr(e, key, 0);
    // The first of code or status in 400–599 wins; for example, code 429 is classified by fromHttp
    // with the error rewrapped as {"error": ...} and stringified.
    if (status >= 400 && status <= 599) {
      Json wrapper = Json::object();
      wrapper.asObj()->put("error", *error);
      return AiError::fromHttp(status, wrapper.stringify());
    }
  }
  std::string message = strOr(e, "message");
  // Without a usable status, the message falls back to the type, then to a fixed text.
  if (message.empty()) message = strOr(e, "type");
  if (message.empty()) message = "stream error";
  return AiError{AiErrorKind::INVALID_REQUEST, text::truncateUtf16(message, MAX_ERROR_MESSAGE_CHARS), false, 0};
}

std::vector<AiEvent> AiChunkDecoder::onFrame(const AiSseFrame& frame) {
  std::vector<AiEvent> out;
  // "[DONE]" only sets endMarkSeen_; parseJsonObjects returns nothing for it, so it yields no
  // event.
  if (text::trim(frame.data) == "[DONE]") endMarkSeen_ = true;
  for (const Json& node : parseJsonObjects(frame.data)) {
    // An object carrying an error is not decoded any further, even if it also holds content.
    if (auto error = inStreamError(*node.asObj())) {
      out.push_back(AiEvent::failed(std::move(*error)));
    } else {
      onChunk(*node.asObj(), out);
    }
  }
  return out;
}

// ---- OpenAI chat completions ---------------------------------------------------------------
// data: {"choices":[{"index":0,"delta":{"content":"Hi"},"finish_reason":null}]}
// data: {"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_1","function":{"name":"f","arguments":""}}]}}]}
// data: {"choices":[],"usage":{"prompt_tokens":9,"completion_tokens":12}}

void OpenAiDecoder::onChunk(const Json::Obj& obj, std::vector<AiEvent>& out) {
  // Usage can come on a chunk whose choices array is empty, so it is read before the choice check.
  usageEvent(obj.getObj("usage"), "prompt_tokens", "completion_tokens", out);
  const Json::Obj* choice = firstObject(obj, "choices");
  if (choice == nullptr) return;
  const Json::Obj* delta = choice->getObj("delta");
  // Falling back to message lets a chunk that carries a whole message instead of a delta decode
  // the same way.
  const Json::Obj* message = choice->getObj("message");
  // The delta's member wins when it is a string, even an empty one.
  const auto pickStr = [&](std::string_view key) -> const std::string* {
    const std::string* s = delta ? delta->getStr(key) : nullptr;
    if (s == nullptr && message != nullptr) s = message->getStr(key);
    return s;
  };
  // Empty content yields no event; the same holds for reasoning.
  if (const std::string* content = pickStr("content"); content && !content->empty()) {
    out.push_back(AiEvent::textDelta(*content));
  }
  if (const std::string* reasoning = pickStr("reasoning_content"); reasoning && !reasoning->empty()) {
    out.push_back(AiEvent::reasoningDelta(*reasoning));
  }
  // Tool calls come from delta when it has the array, otherwise from message; the two are never
  // merged.
  const Json::Arr* calls = delta ? delta->getArr("tool_calls") : nullptr;
  if (calls == nullptr && message != nullptr) calls = message->getArr("tool_calls");
  if (calls != nullptr) {
    for (std::size_t p = 0; p < calls->list.size(); ++p) {
      const Json::Obj* call = calls->list[p].asObj();
      if (call == nullptr) continue;
      // A call without an index takes its position in the array; for example, the second element
      // gets 1.
      const std::int32_t index = intOr(call, "index", static_cast<std::int32_t>(p));
      std::string id = strOr(call, "id");
      const Json::Obj* function = call->getObj("function");
      std::string name = strOr(function, "name");
      // A chunk with an id or name starts a call; a chunk holding only arguments adds an args
      // delta under the same index.
      if (!id.empty() || !name.empty()) {
        toolCallSeen_ = true;
        out.push_back(AiEvent::toolCallStarted(index, std::move(id), std::move(name)));
      }
      std::string args = strOr(function, "arguments");
      if (!args.empty()) out.push_back(AiEvent::toolArgsDelta(std::move(args), index));
    }
  }
  // A null finish_reason is not a string and is skipped. Any string ends the answer: a tool call
  // seen earlier forces TOOL_USE whatever the reason says, and unknown strings map to UNKNOWN.
  if (const std::string* reason = choice->getStr("finish_reason")) {
    AiStopReason stop = AiStopReason::UNKNOWN;
    if (*reason == "tool_calls" || toolCallSeen_) {
      stop = AiStopReason::TOOL_USE;
    } else if (*reason == "length") {
      stop = AiStopReason::MAX_TOKENS;
    } else if (*reason == "content_filter") {
      stop = AiStopReason::CONTENT_FILTER;
    } else if (*reason == "stop") {
      stop = AiStopReason::END_TURN;
    }
    stopReason_ = stop;
    finishSeen_ = true;
    out.push_back(AiEvent::finished(stop));
  }
}

// ---- Gemini streamGenerateContent -----------------------------------------------------------
// data: {"candidates":[{"content":{"parts":[{"text":"Hi"}],"role":"model"},"finishReason":"STOP"}],
//        "usageMetadata":{"promptTokenCount":5,"candidatesTokenCount":2}}

void GeminiDecoder::onChunk(const Json::Obj& obj, std::vector<AiEvent>& out) {
  usageEvent(obj.getObj("usageMetadata"), "promptTokenCount", "candidatesTokenCount", out);
  const Json::Obj* candidate = firstObject(obj, "candidates");
  if (candidate == nullptr) return;
  const Json::Obj* content = candidate->getObj("content");
  if (const Json::Arr* parts = content ? content->getArr("parts") : nullptr) {
    for (const Json& node : parts->list) {
      const Json::Obj* part = node.asObj();
      if (part == nullptr) continue;
      // Every object part is kept for turnPartsJson before it is decoded, calls and thoughts
      // included.
      keepPart(node);
      if (const Json::Obj* call = part->getObj("functionCall")) {
        toolCallSeen_ = true;
        // Indices count across the whole response: the first call is 0, the next is 1, and so on.
        const std::int32_t index = nextCallIndex_++;
        // No id is available, so it is empty; the whole args object goes out as one arguments
        // delta, or "{}" when it is missing.
        out.push_back(AiEvent::toolCallStarted(index, "", strOr(call, "name")));
        const Json* args = call->get("args");
        out.push_back(AiEvent::toolArgsDelta(args ? args->stringify() : "{}", index));
      }
      if (const std::string* t = part->getStr("text")) {
        const Json* thought = part->get("thought");
        // Only a thought value of exactly true marks reasoning; a missing or non-boolean value
        // means ordinary text.
        const bool isThought = thought && thought->boolOrNull() == true;
        out.push_back(isThought ? AiEvent::reasoningDelta(*t) : AiEvent::textDelta(*t));
      }
    }
  }
  const std::string* reason = candidate->getStr("finishReason");
  // Only the first finishReason counts, so later chunks that repeat it emit nothing.
  if (reason == nullptr || finishSeen_) return;
  AiStopReason stop = AiStopReason::UNKNOWN;
  // A tool call seen anywhere earlier overrides the reason; a reason not listed maps to UNKNOWN.
  if (toolCallSeen_) {
    stop = AiStopReason::TOOL_USE;
  } else if (*reason == "MAX_TOKENS") {
    stop = AiStopReason::MAX_TOKENS;
  } else if (*reason == "SAFETY" || *reason == "RECITATION" || *reason == "BLOCKLIST") {
    stop = AiStopReason::CONTENT_FILTER;
  } else if (*reason == "STOP" || *reason == "FINISH_REASON_UNSPECIFIED") {
    stop = AiStopReason::END_TURN;
  }
  stopReason_ = stop;
  finishSeen_ = true;
  out.push_back(AiEvent::finished(stop));
}

namespace {

Json plainTextPart(std::string text) {
  Json part = Json::object();
  part.asObj()->put("text", std::move(text));
  return part;
}

}  // namespace

void GeminiDecoder::keepPart(const Json& node) {
  const Json::Obj& part = *node.asObj();
  const std::string* text = part.getStr("text");
  // A part whose only member is text is merged into the running plain text; for example,
  // {text:"Hel"} then {text:"lo"} become one {text:"Hello"}. A text part with any other member is
  // kept as it came.
  if (text != nullptr && part.size() == 1) {
    plainText_ += *text;
    return;
  }
  // Pending plain text is stored as its own part before the non-plain part, which keeps the order;
  // exchange leaves plainText_ empty.
  if (!plainText_.empty()) parts_.push_back(plainTextPart(std::exchange(plainText_, {})));
  parts_.push_back(node);
}

std::string GeminiDecoder::turnPartsJson() const {
  // Returns an empty string when nothing was kept, like the base class.
  if (parts_.empty() && plainText_.empty()) return {};
  Json list = Json::array();
  for (const Json& part : parts_) list.asArr()->add(part);
  // Trailing plain text is copied, not moved out, so the method can be called more than once.
  if (!plainText_.empty()) list.asArr()->add(plainTextPart(plainText_));
  return list.stringify();
}

}  // namespace velkor::ai
