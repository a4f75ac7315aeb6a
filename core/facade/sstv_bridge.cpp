#include "core/facade/sstv_bridge.h"

#include "core/data/sstv/sstv_decoder.h"
#include "core/data/sstv/sstv_encoder.h"
#include "core/data/sstv/sstv_mode.h"
#include "core/shared/pcm16.h"
#include "core/shared/text/text.h"

namespace velkor::facade {

namespace text = shared::text;

namespace sstv = velkor::data::sstv;
using text::formatDouble;

namespace {

std::string pixelsText(const std::vector<std::int32_t>& pixels) {
  std::string s = "[";
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i) s += ", ";
    s += std::to_string(pixels[i]);
  }
  return s + "]";
}

}  // namespace

std::string toString(const SstvModeInfo& v) {
  return "SstvModeInfo(visCode=" + std::to_string(v.visCode) + ", name=" + v.name +
         ", width=" + std::to_string(v.width) + ", height=" + std::to_string(v.height) +
         ", frameSeconds=" + formatDouble(v.frameSeconds) + ")";
}

std::string toString(const SstvDecodeOutcome& v) {
  return std::string("SstvDecodeOutcome(success=") + (v.success ? "true" : "false") + ", error=" + v.error +
         ", modeName=" + v.modeName + ", width=" + std::to_string(v.width) + ", height=" + std::to_string(v.height) +
         ", pixels=" + pixelsText(v.pixels) + ", hedrShiftHz=" + formatDouble(v.hedrShiftHz) +
         ", slantRatio=" + formatDouble(v.slantRatio) + ", decodedLines=" + std::to_string(v.decodedLines) + ")";
}

std::vector<SstvModeInfo> SstvBridge::modes() {
  std::vector<SstvModeInfo> out;
  for (const auto& m : sstv::SstvMode::entries()) {
    out.push_back({m.visCode, m.displayName, m.linePixels, m.imageLines, m.frameSeconds()});
  }
  return out;
}

SstvDecodeOutcome SstvBridge::failure(std::string message) {
  SstvDecodeOutcome o;
  o.error = std::move(message);
  return o;
}

SstvDecodeOutcome SstvBridge::decodePcm(std::span<const std::uint8_t> bytes, int forcedVis) {
  if (bytes.size() <= 3) return failure("音频过短");
  constexpr std::size_t MAX_BYTES = std::size_t{2} * SAMPLE_RATE * 60 * MAX_RECORDING_MINUTES;
  if (bytes.size() > MAX_BYTES) {
    return failure("录音过长（超过 " + std::to_string(MAX_RECORDING_MINUTES) + " 分钟），请截取包含图像的一段再解码");
  }
  const auto samples = shared::pcm16ToFloats(bytes);
  const sstv::SstvMode* mode = forcedVis == 0 ? nullptr : sstv::SstvMode::fromVisCode(forcedVis);
  sstv::SstvDecoder decoder(SAMPLE_RATE, 0.0, true);
  auto outcome = decoder.decode(samples, mode);
  if (const auto* f = std::get_if<sstv::SstvDecoder::Failure>(&outcome)) return failure(f->reason);
  auto& r = std::get<sstv::SstvDecoder::Success>(outcome).result;
  SstvDecodeOutcome o;
  o.success = true;
  o.modeName = r.mode->displayName;
  o.width = r.width;
  o.height = r.height;
  o.pixels = std::move(r.pixels);
  o.hedrShiftHz = r.hedrShiftHz;
  o.slantRatio = r.slantRatio;
  o.decodedLines = r.decodedLines;
  return o;
}

std::vector<std::uint8_t> SstvBridge::encodePcm(std::span<const std::int32_t> pixels, int width, int height,
                                                int forcedVis, double freqOffsetHz) {
  if (width < 1 || height < 1) return {};
  if (static_cast<std::int64_t>(pixels.size()) < static_cast<std::int64_t>(width) * height) return {};
  const sstv::SstvMode* mode = sstv::SstvMode::fromVisCode(forcedVis);
  if (mode == nullptr) return {};
  sstv::SstvEncoder encoder(SAMPLE_RATE);
  const auto samples = encoder.encode(sstv::SstvPixelImageSource(width, height, pixels), *mode, freqOffsetHz, true);
  return shared::floatsToPcm16(samples);
}

}  // namespace velkor::facade
