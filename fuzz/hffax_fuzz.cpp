// Random PCM through the HF fax pipeline, and random frequency tracks through the decoder.
// The bridge's own decoders hold a full chart (1200 lines) each, which costs more per run
// than the decoding itself: most runs go through the same pipeline (demodulator, a decoder
// waiting for the start tone and one decoding from the first sample) at a low rate with a
// few lines, and about one run in 256 (first byte XOR last byte 0x5A) through the bridge
// itself, on a short buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/data/sstv/hf_fax_decoder.h"
#include "core/data/sstv/sstv_demodulator.h"
#include "core/facade/hf_fax_bridge.h"
#include "core/shared/pcm16.h"

namespace {

using velkor::data::sstv::HfFaxDecoder;

constexpr std::size_t MAX_BYTES = 16384;
constexpr std::size_t MAX_BRIDGE_BYTES = 4096;
constexpr int PIPELINE_RATE = 4800;  // above twice the white tone, 2300 Hz
constexpr int PIPELINE_LINES = 8;

void checkImage(const HfFaxDecoder& decoder) {
  const auto image = decoder.snapshot();
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) __builtin_trap();
  for (int g : image.pixels) {
    if (g < 0 || g > 255) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  size = std::min(size, MAX_BYTES);
  const std::span<const std::uint8_t> bytes(data, size);
  const bool immediately = size > 0 && (data[0] & 1);
  if (size > 0 && (data[0] ^ data[size - 1]) == 0x5A) {
    const auto outcome =
        velkor::facade::HfFaxBridge::decodePcm(bytes.first(std::min(size, MAX_BRIDGE_BYTES)), immediately);
    if (outcome.success && outcome.pixels.size() != static_cast<std::size_t>(outcome.width) * outcome.height) {
      __builtin_trap();
    }
  }

  velkor::data::sstv::SstvDemodulator demod(PIPELINE_RATE, 1900.0,
                                            velkor::data::sstv::SstvDemodulator::DEFAULT_CUTOFF_HZ, 16);
  const auto demodulated = demod.process(velkor::shared::pcm16ToFloats(bytes));
  const int from = static_cast<int>(
      std::clamp<std::int64_t>(demod.transientSamples(), 0, static_cast<std::int64_t>(demodulated.size())));
  HfFaxDecoder afterSignal(PIPELINE_RATE, PIPELINE_LINES, 0.2, 50.0);
  HfFaxDecoder fromStart(PIPELINE_RATE, PIPELINE_LINES, 0.2, 50.0);
  fromStart.startImmediately();
  afterSignal.feed(demodulated, from);
  fromStart.feed(demodulated, from);
  checkImage(afterSignal);
  checkImage(fromStart);

  // The bytes as raw floats (NaN and infinities included) straight into a small decoder, and
  // again as a track between 1400 and 2420 Hz, where the start tone and the grey levels are.
  std::vector<float> track(size / sizeof(float));
  if (!track.empty()) std::memcpy(track.data(), data, track.size() * sizeof(float));
  std::vector<float> tones;
  tones.reserve(size);
  for (std::size_t i = 0; i < size; ++i) tones.push_back(1400.0F + 4.0F * data[i]);
  for (const auto& input : {track, tones}) {
    HfFaxDecoder decoder(480, 4, 0.5, 50.0);
    if (immediately) decoder.startImmediately();
    decoder.feed(input, size > 1 ? data[1] - 64 : 0);
    checkImage(decoder);
  }
  return 0;
}
