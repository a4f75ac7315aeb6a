/*
 * Turns the Anthropic streaming format into engine events. Each SSE frame's data may hold several
 * JSON objects, and each one goes by its type to onObject, which emits text, reasoning, tool-call
 * start, argument, usage and failure events. Three flags carry state across frames. A tool call
 * seen forces the stop reason to tool use, message_delta records the mapped stop reason, and
 * message_stop or a whole message emits finished with that reason. A non-streamed "message" object
 * is unfolded into the same events in one pass.
 */
#include "core/ai/ai_stream_decoder.h"

namespace velkor::ai {

// event: content_block_start
// data:
// {"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"toolu_1","name":"f","input":{}}}
// event: content_block_delta
// data: {"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"a\":"}}
// event: message_delta
// data: {"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":15}}

namespace {

// A missing or non-numeric index falls back to the given value; intOrNull also accepts a numeric
// string such as "2".
std::int32_t indexOf(const Json::Obj& obj, std::int32_t fallback) {
  const Json* j = obj.get("index");
  const auto v = j ? j->intOrNull() : std::nullopt;
  return v ? *v : fallback;
}

// Gives an empty string for a null object, a missing key or a non-string value, so callers compare
// without null checks.
std::string strOf(const Json::Obj* obj, std::string_view key) {
  const std::string* s = obj ? obj->getStr(key) : nullptr;
  return s ? *s : std::string();
}

}  // namespace

std::vector<AiEvent> AnthropicDecoder::onFrame(const AiSseFrame& frame) {
  std::vector<AiEvent> out;
  for (const Json& node : parseJsonObjects(frame.data)) {
    const Json::Obj& obj = *node.asObj();
    // The frame's event name wins over the object's own "type".
    const std::string type = frame.event ? *frame.event : strOf(&obj, "type");
    onObject(type, obj, out);
  }
  return out;
}

AiStopReason AnthropicDecoder::mapStop(const std::string& reason) const {
  // Any tool call in this response wins over the reported reason: a tool_use block followed by
  // "end_turn" still gives TOOL_USE.
  if (toolCallSeen_ || reason == "tool_use") return AiStopReason::TOOL_USE;
  if (reason == "max_tokens") return AiStopReason::MAX_TOKENS;
  if (reason == "end_turn" || reason == "stop_sequence") return AiStopReason::END_TURN;
  if (reason == "refusal") return AiStopReason::CONTENT_FILTER;
  return AiStopReason::UNKNOWN;
}

void AnthropicDecoder::onObject(const std::string& type, const Json::Obj& obj, std::vector<AiEvent>& out) {
  if (type == "message_start") {
    const Json::Obj* message = obj.getObj("message");
    const Json::Obj* usage = message ? message->getObj("usage") : nullptr;
    const Json* in = usage ? usage->get("input_tokens") : nullptr;
    const auto tokens = in ? in->intOrNull() : std::nullopt;
    // The output side is -1, meaning not reported in this event; an input count below zero is
    // dropped.
    if (tokens && *tokens >= 0) out.push_back(AiEvent::usage(*tokens, -1));
  } else if (type == "content_block_start") {
    const Json::Obj* block = obj.getObj("content_block");
    if (block != nullptr && strOf(block, "type") == "tool_use") {
      toolCallSeen_ = true;
      // The index defaults to 0 when the object has none; argument deltas carry the same index so
      // they can be paired with this start.
      out.push_back(AiEvent::toolCallStarted(indexOf(obj, 0), strOf(block, "id"), strOf(block, "name")));
    }
  } else if (type == "content_block_delta") {
    const Json::Obj* delta = obj.getObj("delta");
    const std::string* deltaType = delta ? delta->getStr("type") : nullptr;
    if (deltaType == nullptr) return;
    if (*deltaType == "text_delta") {
      if (const std::string* t = delta->getStr("text")) out.push_back(AiEvent::textDelta(*t));
    } else if (*deltaType == "thinking_delta") {
      if (const std::string* t = delta->getStr("thinking")) out.push_back(AiEvent::reasoningDelta(*t));
    } else if (*deltaType == "input_json_delta") {
      if (const std::string* t = delta->getStr("partial_json")) {
        // Arguments arriving count as a tool call even when no start block was decoded.
        toolCallSeen_ = true;
        out.push_back(AiEvent::toolArgsDelta(*t, indexOf(obj, 0)));
      }
    }
  } else if (type == "message_delta") {
    const Json::Obj* delta = obj.getObj("delta");
    if (const std::string* reason = delta ? delta->getStr("stop_reason") : nullptr) {
      // Only recorded here; the finished event comes at message_stop with this value, so a
      // message_delta without stop_reason leaves the previous value in place.
      stopReason_ = mapStop(*reason);
      endMarkSeen_ = true;
    }
    const Json::Obj* usage = obj.getObj("usage");
    const Json* outTokens = usage ? usage->get("output_tokens") : nullptr;
    if (const auto tokens = outTokens ? outTokens->intOrNull() : std::nullopt) {
      // Output usage carries -1 on the input side; unlike input tokens, this count is not checked
      // against zero.
      out.push_back(AiEvent::usage(-1, *tokens));
    }
  } else if (type == "message_stop") {
    finishSeen_ = true;
    out.push_back(AiEvent::finished(stopReason_));
  } else if (type == "message") {
    // A whole, non-streamed message answering the streamed request.
    if (const Json::Arr* content = obj.getArr("content")) {
      // The index is the block's position in content, text blocks included, so in [text, tool_use]
      // the tool call gets index 1.
      for (std::size_t p = 0; p < content->list.size(); ++p) {
        const Json::Obj* block = content->list[p].asObj();
        if (block == nullptr) continue;
        const std::string blockType = strOf(block, "type");
        if (blockType == "text") {
          if (const std::string* t = block->getStr("text")) out.push_back(AiEvent::textDelta(*t));
        } else if (blockType == "thinking") {
          if (const std::string* t = block->getStr("thinking")) out.push_back(AiEvent::reasoningDelta(*t));
        } else if (blockType == "tool_use") {
          toolCallSeen_ = true;
          const auto index = static_cast<std::int32_t>(p);
          out.push_back(AiEvent::toolCallStarted(index, strOf(block, "id"), strOf(block, "name")));
          const Json* input = block->get("input");
          // The whole input object goes out as one argument delta; a missing input becomes "{}".
          out.push_back(AiEvent::toolArgsDelta(input ? input->stringify() : "{}", index));
        }
      }
    }
    // A missing stop_reason maps from the empty string, which gives UNKNOWN unless a tool call was
    // seen.
    stopReason_ = mapStop(strOf(&obj, "stop_reason"));
    finishSeen_ = true;
    out.push_back(AiEvent::finished(stopReason_));
  } else if (type == "error") {
    const Json::Obj* error = obj.getObj("error");
    const std::string* message = error ? error->getStr("message") : nullptr;
    // A stream error becomes a single failed event whose message falls back to "stream error".
    out.push_back(AiEvent::failed(
        AiError{AiErrorKind::INVALID_REQUEST, message ? *message : std::string("stream error"), false, 0}));
  }
}

}  // namespace velkor::ai
