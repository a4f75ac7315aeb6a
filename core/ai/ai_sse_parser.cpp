/*
 * Turns a streamed response body, fed in arbitrary pieces through feed and ended by flush, into
 * frames. feed splits on line feeds and keeps an unfinished tail in lineBuffer_. handleLine sorts
 * each complete line into an event name, data, or a bare JSON object. dispatch turns the collected
 * data into one frame when a blank line arrives. Every buffer growth is checked against maxBytes_
 * first; fail records the message and drops all buffered state, and from then on feed and flush
 * return nothing. parseJsonObjects is separate and reads the JSON objects out of one frame's data.
 */
#include "core/ai/ai_sse_parser.h"

#include "core/shared/text/text.h"

namespace velkor::ai {

std::string toString(const AiSseFrame& frame) {
  // A missing event name prints as null; the data is printed unquoted.
  return "AiSseFrame(event=" + (frame.event ? *frame.event : std::string("null")) + ", data=" + frame.data + ")";
}

namespace {

std::string_view withoutTrailingCr(std::string_view line) {
  // Only one trailing carriage return is removed, so CRLF endings read like LF ones; a carriage
  // return elsewhere stays part of the line.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string limitMessage(std::size_t maxBytes) {
  // Whole mebibyte multiples print in MiB, so the default 16 << 20 reads as 16 MiB, while a limit
  // of 1000 prints as 1000 with the byte unit.
  const std::string size =
      maxBytes % (1u << 20) == 0 ? std::to_string(maxBytes >> 20) + " MiB" : std::to_string(maxBytes) + " 字节";
  return "响应中的单行或单个事件超过 " + size + "，已停止读取";
}

}  // namespace

void AiSseParser::fail(std::string message) {
  overflow_ = std::move(message);
  // Assigning fresh strings rather than calling clear also gives up the buffers' capacity, which
  // after an overflow may be close to the limit.
  lineBuffer_ = std::string();
  dataBuffer_ = std::string();
  pendingEvent_.reset();
}

std::vector<AiSseFrame> AiSseParser::feed(std::string_view chunk) {
  std::vector<AiSseFrame> out;
  // An empty piece changes nothing, and after a failure all input is dropped.
  if (chunk.empty() || overflow_) return out;
  // Only the new piece is searched for line feeds, so a long line arriving in many small
  // pieces costs linear time.
  std::size_t pos = 0;
  for (std::size_t lf = chunk.find('\n'); lf != std::string_view::npos; lf = chunk.find('\n', pos)) {
    const std::string_view piece = chunk.substr(pos, lf - pos);
    pos = lf + 1;
    // With nothing carried over, the line is handled straight from the chunk without copying, but
    // it is still bounded by maxBytes_.
    if (lineBuffer_.empty()) {
      if (piece.size() > maxBytes_) {
        fail(limitMessage(maxBytes_));
        return out;
      }
      handleLine(withoutTrailingCr(piece), out);
    } else {
      // The carried-over tail plus this piece make up the line; the sum is checked before
      // appending, so the buffer never grows past maxBytes_.
      if (lineBuffer_.size() + piece.size() > maxBytes_) {
        fail(limitMessage(maxBytes_));
        return out;
      }
      lineBuffer_.append(piece);
      // The moved-from buffer is cleared explicitly because its contents are unspecified; the
      // local string keeps the text alive while handleLine reads the view.
      const std::string line = std::move(lineBuffer_);
      lineBuffer_.clear();
      handleLine(withoutTrailingCr(line), out);
    }
    // handleLine can fail on an oversized event, and the rest of this chunk must then be dropped.
    if (overflow_) return out;
  }
  // Text after the last line feed is an unfinished line; for example, feeding "data: a\nda"
  // handles the first line and keeps "da" for the next piece.
  const std::string_view rest = chunk.substr(pos);
  if (lineBuffer_.size() + rest.size() > maxBytes_) {
    fail(limitMessage(maxBytes_));
    return out;
  }
  lineBuffer_.append(rest);
  return out;
}

std::vector<AiSseFrame> AiSseParser::flush() {
  std::vector<AiSseFrame> out;
  if (overflow_) return out;
  if (!lineBuffer_.empty()) {
    const std::string line = std::move(lineBuffer_);
    lineBuffer_.clear();
    handleLine(withoutTrailingCr(line), out);
  }
  // This emits the event still being collected even without a closing blank line; it is skipped
  // when that last line overflowed.
  if (!overflow_) dispatch(out);
  return out;
}

void AiSseParser::handleLine(std::string_view line, std::vector<AiSseFrame>& out) {
  if (line.empty()) {
    dispatch(out);
    return;
  }
  if (line[0] == ':') return;  // comment, often a keep-alive
  if (line.starts_with("event:")) {
    // Only the last event line before a dispatch counts. The name is trimmed on both sides, unlike
    // data values.
    pendingEvent_ = std::string(shared::text::trim(line.substr(6)));
    return;
  }
  if (line.starts_with("data:")) {
    std::string_view value = line.substr(5);
    // Exactly one space after the colon is dropped here, so "data:  x" keeps " x".
    if (!value.empty() && value[0] == ' ') value.remove_prefix(1);
    // The +1 is for the line feed that joins this value to earlier data; it is counted even for
    // the first line.
    if (dataBuffer_.size() + value.size() + 1 > maxBytes_) {
      fail(limitMessage(maxBytes_));
      return;
    }
    // Data lines of one event are joined with line feeds: "data: a" then "data: b" give "a\nb".
    if (!dataBuffer_.empty()) dataBuffer_.push_back('\n');
    dataBuffer_.append(value);
    return;
  }
  // A bare JSON object line from a provider that does not speak event streams.
  const std::string_view trimmed = shared::text::trim(line);
  // Lines that are neither a field, a comment nor JSON-looking, such as id: or retry:, are
  // ignored. A JSON line becomes its own frame at once, without waiting for a blank line.
  if (!trimmed.empty() && trimmed[0] == '{') {
    out.push_back({std::nullopt, std::string(trimmed)});
    // An event name collected so far is dropped rather than carried on to a later frame.
    pendingEvent_.reset();
  }
}

void AiSseParser::dispatch(std::vector<AiSseFrame>& out) {
  // The buffer itself becomes the frame's data: no copy for the usual trimmed event.
  const std::string_view trimmed = shared::text::trim(dataBuffer_);
  // The offset of the trimmed view inside the buffer is taken before the buffer is moved out.
  const std::size_t from = static_cast<std::size_t>(trimmed.data() - dataBuffer_.data());
  const std::size_t length = trimmed.size();
  std::string data = std::move(dataBuffer_);
  dataBuffer_ = std::string();
  // The string is copied only when trimming removed something; for example, " x " gives from 1 and
  // length 1.
  if (from != 0 || length != data.size()) data = data.substr(from, length);
  std::optional<std::string> event = std::move(pendingEvent_);
  pendingEvent_.reset();
  // Data that is empty or only white space gives no frame, but its event name is still discarded.
  if (!data.empty()) out.push_back({std::move(event), std::move(data)});
}

std::vector<Json> parseJsonObjects(std::string_view data) {
  std::vector<Json> out;
  const std::string_view trimmed = shared::text::trim(data);
  if (trimmed.empty() || trimmed == "[DONE]") return out;
  if (trimmed[0] == '{') {
    // The whole data is parsed first, so an object spread over several lines is kept as one.
    if (auto whole = Json::parse(trimmed); whole && whole->asObj()) {
      out.push_back(std::move(*whole));
      return out;
    }
  }
  std::size_t pos = 0;
  // The <= lets the last line, which has no break after it, be read too; a trailing break makes
  // one extra pass over an empty line.
  while (pos <= trimmed.size()) {
    std::size_t end = trimmed.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = trimmed.size();
    std::string_view line = shared::text::trim(trimmed.substr(pos, end - pos));
    if (line.starts_with("data:")) line = shared::text::trim(line.substr(5));
    if (!line.empty() && line[0] == '{') {
      // Lines that fail to parse, or that are not objects, are skipped silently.
      if (auto node = Json::parse(line); node && node->asObj()) out.push_back(std::move(*node));
    }
    // "\r\n" counts as one break; an empty line between does not matter either way.
    pos = end + 1;
  }
  return out;
}

}  // namespace velkor::ai
