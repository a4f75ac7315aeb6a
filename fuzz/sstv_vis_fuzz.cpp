// Random PCM through the VIS detector (whole and in blocks) and the SSTV bridge, and random
// frequency tracks straight into the line decoder. Inputs are kept short and read at low
// rates (the part of a VIS header the detector reads is 0.5 s, 4 KB at 4 kHz), so that each
// run reaches the parsers quickly instead of demodulating seconds of 48 kHz audio.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/data/sstv/sstv_decoder.h"
#include "core/data/sstv/sstv_mode.h"
#include "core/data/sstv/sstv_vis_detector.h"
#include "core/facade/sstv_bridge.h"
#include "core/shared/pcm16.h"

namespace {

constexpr std::size_t MAX_BYTES = 16384;
constexpr std::size_t MAX_VIS_BYTES = 4000;     // 0.5 s at 4 kHz: what the detector reads of a header
constexpr std::size_t MAX_BRIDGE_BYTES = 1024;  // the bridge works at 48 kHz
constexpr std::size_t MAX_TRACK = 4096;         // 2 s of track: a dozen lines of the fastest modes
constexpr int VIS_RATE = 4000;                  // above twice the highest VIS tone, 1900 Hz
constexpr int TRACK_RATE = 2000;                // samples per second of the fuzzed track

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::data::sstv;
  size = std::min(size, MAX_BYTES);
  const std::span<const std::uint8_t> bytes(data, size);
  const auto samples = velkor::shared::pcm16ToFloats(bytes.first(std::min(size, MAX_VIS_BYTES)));
  // Made once and reset for each input: their buffers cost more to make than a run.
  static SstvVisDetector whole(VIS_RATE);
  static SstvVisDetector blocks(VIS_RATE);
  whole.reset();
  const auto a = whole.process(samples);
  // Fed again in blocks for one input in eight: each pass is an FFT every 10 ms of audio.
  std::optional<SstvVisDetector::Result> b = a;
  if (size > 0 && data[0] % 8 == 0) {
    blocks.reset();
    b.reset();
    const std::size_t step = 1 + data[0] * 7;
    for (std::size_t i = 0; i < samples.size() && !b; i += step) {
      b = blocks.process(std::span<const float>(samples).subspan(i, std::min(step, samples.size() - i)));
    }
  }
  if (a != b) __builtin_trap();  // feeding in blocks must not change the answer

  const int forced = size > 1 ? data[1] & 0x7F : 0;
  const auto outcome =
      velkor::facade::SstvBridge::decodePcm(bytes.first(std::min(bytes.size(), MAX_BRIDGE_BYTES)), forced);
  if (outcome.success && outcome.pixels.size() != static_cast<std::size_t>(outcome.width) * outcome.height) {
    __builtin_trap();
  }

  // Each byte one sample of a frequency track between 1100 and 2630 Hz: sync pulses,
  // porches and pixel levels are each a byte away.
  if (size < 3) return 0;
  const auto modes = SstvMode::entries();
  const SstvMode& mode = modes[data[2] % modes.size()];
  std::vector<float> track;
  const std::size_t end = std::min(size, 3 + MAX_TRACK);
  track.reserve(end - 3);
  for (std::size_t i = 3; i < end; ++i) track.push_back(1100.0F + 6.0F * data[i]);
  SstvDecoder decoder(TRACK_RATE, 0.0, true);
  const auto lines = decoder.decodeFromFrequencies(track, mode, 0.0, 0, 0);
  if (const auto* s = std::get_if<SstvDecoder::Success>(&lines)) {
    const auto& r = s->result;
    if (r.pixels.size() != static_cast<std::size_t>(r.width) * r.height) __builtin_trap();
  }
  return 0;
}
