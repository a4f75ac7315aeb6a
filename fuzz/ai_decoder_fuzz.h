#pragma once
// Shared body of the stream decoder fuzz targets: any stream body never crashes a decoder,
// its events are well formed, `finish` closes exactly the responses without a finish, and
// the turn kept to be sent back reads as a list of parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/ai/ai_stream_decoder.h"

inline int fuzzStreamDecoder(velkor::ai::AiProtocol protocol, const std::uint8_t* data, std::size_t size) {
  using namespace velkor::ai;
  AiSseParser parser;
  auto decoder = makeStreamDecoder(protocol);
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  std::size_t finished = 0;
  const auto check = [&](const std::vector<AiEvent>& events) {
    for (const auto& e : events) {
      if (e.kind == AiEventKind::FAILED && !e.error) std::abort();
      if (e.kind == AiEventKind::FINISHED) ++finished;
    }
  };
  for (const auto& frame : parser.feed(body)) check(decoder->onFrame(frame));
  for (const auto& frame : parser.flush()) check(decoder->onFrame(frame));
  const bool sawFinish = finished > 0;
  const auto closing = decoder->finish();
  if (closing.size() != (sawFinish ? 0u : 1u)) std::abort();
  check(closing);
  // The model's turn kept to be sent back is a list of parts, or nothing.
  if (const std::string parts = decoder->turnPartsJson(); !parts.empty()) {
    const auto list = Json::parse(parts);
    if (!list || list->asArr() == nullptr || list->asArr()->list.empty()) std::abort();
  }
  return 0;
}
