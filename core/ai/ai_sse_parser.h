#pragma once
// Server-sent-event framing of a streamed provider response. Pieces of body text may end
// anywhere; the parser reassembles lines, joins "data:" lines and emits one frame per event.
// A body of bare JSON object lines (no event stream at all) gives one frame per line.
//
// Memory is bounded: a line, or the data of one event, longer than the parser's limit puts
// it into a failed state with a message (`overflow()`) and all further input is dropped.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ai/json.h"

namespace velkor::ai {

struct AiSseFrame {
  std::optional<std::string> event;
  std::string data;  // never empty
  bool operator==(const AiSseFrame&) const = default;
};

std::string toString(const AiSseFrame& frame);

class AiSseParser {
 public:
  // Longest line, and longest data of one event, that a response may carry (bytes).
  static constexpr std::size_t DEFAULT_MAX_BYTES = 16u << 20;

  explicit AiSseParser(std::size_t maxBytes = DEFAULT_MAX_BYTES) : maxBytes_(maxBytes) {}

  std::vector<AiSseFrame> feed(std::string_view chunk);
  // Ends the stream: the unfinished line and the event being collected become frames.
  std::vector<AiSseFrame> flush();

  // Set once the limit was exceeded; the text is for the user.
  const std::optional<std::string>& overflow() const { return overflow_; }

 private:
  void handleLine(std::string_view line, std::vector<AiSseFrame>& out);
  void dispatch(std::vector<AiSseFrame>& out);
  void fail(std::string message);

  std::size_t maxBytes_;
  std::string lineBuffer_;
  std::string dataBuffer_;
  std::optional<std::string> pendingEvent_;
  std::optional<std::string> overflow_;
};

// The JSON objects that one frame's data carries: the whole data when it is one object,
// otherwise every line (with an optional "data:" prefix) that is an object on its own.
// "[DONE]", blank data and arrays give none. Every node returned is an object.
std::vector<Json> parseJsonObjects(std::string_view data);

}  // namespace velkor::ai
