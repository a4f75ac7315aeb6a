// Any body, cut anywhere: framing never crashes, keeps memory bounded, and gives the same
// frames whichever way the body was cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/ai/ai_sse_parser.h"

using velkor::ai::AiSseFrame;
using velkor::ai::AiSseParser;

static std::vector<AiSseFrame> run(std::string_view body, std::size_t step) {
  AiSseParser parser(4096);
  std::vector<AiSseFrame> frames;
  for (std::size_t i = 0; i < body.size(); i += step) {
    for (auto& f : parser.feed(body.substr(i, step))) frames.push_back(std::move(f));
  }
  for (auto& f : parser.flush()) frames.push_back(std::move(f));
  if (parser.overflow()) frames.push_back({std::string("overflow"), ""});
  return frames;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 16;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto whole = run(body, body.size() + 1);
  const auto pieces = run(body, step);
  // An overflow may come at a different frame, but both runs must agree that it came.
  const bool overflowWhole = !whole.empty() && whole.back().event == "overflow";
  const bool overflowPieces = !pieces.empty() && pieces.back().event == "overflow";
  if (overflowWhole != overflowPieces) std::abort();
  if (!overflowWhole && whole != pieces) std::abort();
  for (const auto& f : pieces) {
    if (f.data.empty() && f.event != "overflow") std::abort();
    (void)velkor::ai::parseJsonObjects(f.data);
  }
  return 0;
}
