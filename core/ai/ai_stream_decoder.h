#pragma once
// Stream decoders: one provider response's frames in, protocol-neutral events out. One
// decoder per request; they never throw and skip what they cannot read. Only the Gemini
// decoder keeps anything of the answer: the parts of the model's turn, to be sent back.
//
// Providers of the OpenAI and Gemini styles may write an error object into an otherwise
// good stream; it becomes a FAILED event (classified like an HTTP error when it carries a
// status), so a cut-off answer is never taken for a complete one.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ai/ai_config.h"
#include "core/ai/ai_event.h"
#include "core/ai/ai_sse_parser.h"

namespace velkor::ai {

class AiStreamDecoder {
 public:
  virtual ~AiStreamDecoder() = default;
  virtual std::vector<AiEvent> onFrame(const AiSseFrame& frame) = 0;
  // The closing events once the response ended normally: FINISHED when no finish signal
  // came (TOOL_USE when a tool call was seen), otherwise none.
  std::vector<AiEvent> finish();
  // Whether the provider said the response was over (a finish reason, "[DONE]",
  // Anthropic's stop reason or message_stop). A body that ends without one was cut short
  // somewhere on the way, though the events still close with FINISHED.
  bool endSignalSeen() const { return finishSeen_ || endMarkSeen_; }
  // The model's turn as a JSON array of parts, for providers that want it back as it came
  // (AiMessage::partsJson); "" when there is none.
  virtual std::string turnPartsJson() const { return {}; }

 protected:
  AiStopReason stopReason_ = AiStopReason::END_TURN;
  bool finishSeen_ = false;
  bool endMarkSeen_ = false;  // an end signal that yields no event of its own
  bool toolCallSeen_ = false;
};

// Decoders of JSON chunks without event names; an error object in a chunk fails the stream.
class AiChunkDecoder : public AiStreamDecoder {
 public:
  std::vector<AiEvent> onFrame(const AiSseFrame& frame) final;

 protected:
  virtual void onChunk(const Json::Obj& obj, std::vector<AiEvent>& out) = 0;
};

class OpenAiDecoder final : public AiChunkDecoder {
 protected:
  void onChunk(const Json::Obj& obj, std::vector<AiEvent>& out) override;
};

class GeminiDecoder final : public AiChunkDecoder {
 public:
  // Every part as it came, in order; only runs of parts that hold nothing but text are
  // joined into one, as they are pieces of one streamed text. Thinking models sign parts
  // (thoughtSignature) and refuse the next request of the turn unless they come back whole.
  std::string turnPartsJson() const override;

 protected:
  void onChunk(const Json::Obj& obj, std::vector<AiEvent>& out) override;

 private:
  void keepPart(const Json& node);

  // Gemini gives calls neither index nor id: each call of the response gets the next number.
  std::int32_t nextCallIndex_ = 0;
  std::vector<Json> parts_;
  std::string plainText_;  // text of plain parts after the last part in parts_
};

class AnthropicDecoder final : public AiStreamDecoder {
 public:
  std::vector<AiEvent> onFrame(const AiSseFrame& frame) override;

 private:
  void onObject(const std::string& type, const Json::Obj& obj, std::vector<AiEvent>& out);
  AiStopReason mapStop(const std::string& reason) const;
};

std::unique_ptr<AiStreamDecoder> makeStreamDecoder(AiProtocol protocol);

// An error object written into a stream ("error": {...} or "error": "text"), as an AiError;
// nothing when the object carries none.
std::optional<AiError> inStreamError(const Json::Obj& obj);

}  // namespace velkor::ai
