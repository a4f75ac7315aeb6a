// Random PCM through the VIS detector (whole and in blocks) and the SSTV bridge.
#include "core/data/sstv/sstv_vis_detector.h"
#include "core/shared/pcm16.h"
#include "core/shared/sstv_bridge.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto samples = velkor::shared::pcm16ToFloats(bytes);
  velkor::data::sstv::SstvVisDetector whole(48000);
  const auto a = whole.process(samples);
  velkor::data::sstv::SstvVisDetector blocks(48000);
  std::optional<velkor::data::sstv::SstvVisDetector::Result> b;
  const std::size_t step = size > 0 ? 1 + data[0] * 7 : 1;
  for (std::size_t i = 0; i < samples.size() && !b; i += step) {
    b = blocks.process(std::span<const float>(samples).subspan(i, std::min(step, samples.size() - i)));
  }
  if (a != b) __builtin_trap();  // feeding in blocks must not change the answer
  const int forced = size > 1 ? data[1] & 0x7F : 0;
  const auto outcome = velkor::shared::SstvBridge::decodePcm(bytes, forced);
  if (outcome.success && outcome.pixels.size() != static_cast<std::size_t>(outcome.width) * outcome.height) {
    __builtin_trap();
  }
  return 0;
}
