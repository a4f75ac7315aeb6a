// Random PCM through the HF fax bridge, and random frequency tracks through the decoder.
#include "core/data/sstv/hf_fax_decoder.h"
#include "core/shared/hf_fax_bridge.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const bool immediately = size > 0 && (data[0] & 1);
  const auto outcome = velkor::shared::HfFaxBridge::decodePcm(bytes, immediately);
  if (outcome.success && outcome.pixels.size() != static_cast<std::size_t>(outcome.width) * outcome.height) {
    __builtin_trap();
  }
  // The bytes as raw floats (NaN and infinities included) straight into a small decoder.
  std::vector<float> track(size / sizeof(float));
  if (!track.empty()) std::memcpy(track.data(), data, track.size() * sizeof(float));
  velkor::data::sstv::HfFaxDecoder decoder(480, 4, 0.5, 50.0);
  if (immediately) decoder.startImmediately();
  decoder.feed(track, size > 1 ? data[1] - 64 : 0);
  const auto image = decoder.snapshot();
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) __builtin_trap();
  for (int g : image.pixels) {
    if (g < 0 || g > 255) __builtin_trap();
  }
  return 0;
}
