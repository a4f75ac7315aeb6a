// Any stream body: the decoder never crashes, and its events are well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/ai/ai_stream_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::ai;
  AiSseParser parser;
  auto decoder = makeStreamDecoder(AiProtocol::OPENAI_CHAT);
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
  // finish closes a response exactly when no finish signal came before.
  if (closing.size() != (sawFinish ? 0u : 1u)) std::abort();
  check(closing);
  return 0;
}
