#include "core/facade/hf_fax_bridge.h"

#include <algorithm>

#include "core/data/sstv/hf_fax_decoder.h"
#include "core/data/sstv/sstv_demodulator.h"
#include "core/shared/pcm16.h"

namespace velkor::facade {

namespace sstv = velkor::data::sstv;

namespace {

HfFaxDecodeOutcome failure(std::string message) {
  HfFaxDecodeOutcome o;
  o.error = std::move(message);
  return o;
}

}  // namespace

std::string toString(const HfFaxDecodeOutcome& v) {
  std::string px = "[";
  for (std::size_t i = 0; i < v.pixels.size(); ++i) {
    if (i) px += ", ";
    px += std::to_string(v.pixels[i]);
  }
  return std::string("HfFaxDecodeOutcome(success=") + (v.success ? "true" : "false") + ", error=" + v.error +
         ", width=" + std::to_string(v.width) + ", height=" + std::to_string(v.height) + ", pixels=" + px +
         "], aligned=" + (v.aligned ? "true" : "false") + ", shiftPixels=" + std::to_string(v.shiftPixels) + ")";
}

double HfFaxBridge::linesPerMinute() { return sstv::HfFaxSpec::LINES_PER_MINUTE; }

HfFaxDecodeOutcome HfFaxBridge::decodePcm(std::span<const std::uint8_t> bytes, bool startImmediately) {
  if (bytes.size() <= 3) return failure("音频过短");
  constexpr std::size_t MAX_BYTES = std::size_t{2} * SAMPLE_RATE * 60 * MAX_RECORDING_MINUTES;
  if (bytes.size() > MAX_BYTES) {
    return failure("录音过长（超过 " + std::to_string(MAX_RECORDING_MINUTES) + " 分钟），请截取包含传真的一段再解码");
  }
  // Streamed in blocks: no copy of the recording as floats or as a frequency track. One
  // decoder waits for the start signal while a second decodes from the first sample, for
  // the recording in which no start signal is found (one begun mid-chart).
  sstv::SstvDemodulator demod(SAMPLE_RATE, 1900.0, sstv::SstvDemodulator::DEFAULT_CUTOFF_HZ, 16);
  const auto makeDecoder = [] {
    return sstv::HfFaxDecoder(SAMPLE_RATE, sstv::HfFaxSpec::DEFAULT_MAX_LINES,
                              sstv::HfFaxSpec::DEFAULT_START_TONE_SECONDS,
                              sstv::HfFaxSpec::DEFAULT_START_TONE_TOLERANCE_HZ);
  };
  sstv::HfFaxDecoder afterSignal = makeDecoder();
  sstv::HfFaxDecoder fromStart = makeDecoder();
  fromStart.startImmediately();
  constexpr std::size_t BLOCK_BYTES = 2 * 65536;
  const std::int64_t skip = demod.transientSamples();
  std::int64_t done = 0;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += BLOCK_BYTES) {
    const auto track =
        demod.process(shared::pcm16ToFloats(bytes.subspan(at, std::min(BLOCK_BYTES, bytes.size() - at))));
    const int from =
        static_cast<int>(std::clamp<std::int64_t>(skip - done, 0, static_cast<std::int64_t>(track.size())));
    if (!startImmediately) afterSignal.feed(track, from);
    fromStart.feed(track, from);
    done += static_cast<std::int64_t>(track.size());
  }
  const bool signalFound = !startImmediately && afterSignal.state() != sstv::HfFaxDecoder::State::WAITING_START_TONE;
  const sstv::HfFaxDecoder& decoder = signalFound ? afterSignal : fromStart;
  const auto image = decoder.snapshot();
  if (image.height < 1) return failure("没有解出有效行（检查录音是否包含 WEFAX 信号）");
  HfFaxDecodeOutcome o;
  o.success = true;
  o.width = image.width;
  o.height = image.height;
  o.pixels = image.toRgbPixels();
  o.aligned = image.aligned;
  o.shiftPixels = image.shiftPixels;
  return o;
}

}  // namespace velkor::facade
