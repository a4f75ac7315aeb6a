/*
 * Renders a picture as SSTV audio through one private path that encode and ChunkSequence::next
 * share. resetState clears the running phase, elapsed time and sample count, and writeVis
 * optionally plays the header. writeLineWithFill then plays each radio line through
 * writeRadioLine, which reads pixels via ScaledSource and levelOf and turns every event into
 * writeTone calls. All tones append to the single out_ buffer, so an encoder produces one
 * transmission at a time.
 */
#include "core/data/sstv/sstv_encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "core/data/sstv/sstv_color.h"

namespace velkor::data::sstv {

SstvPixelImageSource::SstvPixelImageSource(int width, int height, std::span<const std::int32_t> pixels)
    : width_(width), height_(height), pixels_(pixels) {
  // The product is formed in 64 bits so that width × height cannot overflow int before the
  // comparison; a longer array is accepted.
  const std::int64_t needed = static_cast<std::int64_t>(width) * height;
  if (static_cast<std::int64_t>(pixels.size()) < needed) {
    throw std::invalid_argument("像素数组长度 " + std::to_string(pixels.size()) + " 小于 " + std::to_string(width) +
                                " × " + std::to_string(height));
  }
}

// The picture seen at the mode's size, nearest neighbour.
class SstvEncoder::ScaledSource {
 public:
  // Each factor maps a mode pixel to a source pixel: a 640-wide picture sent as 320 pixels gives
  // scaleX 2, so column 5 reads source column 10, while a smaller picture repeats pixels.
  ScaledSource(const SstvImageSource& src, const SstvMode& mode)
      : src_(src),
        width_(src.width()),
        height_(src.height()),
        scaleX_(static_cast<double>(width_) / mode.linePixels),
        scaleY_(static_cast<double>(height_) / mode.imageLines) {}

  std::int32_t rgbAt(int x, int y) const {
    if (width_ < 1 || height_ < 1) throw std::invalid_argument("图像尺寸必须为正");
    // Truncation picks the source pixel covering the scaled coordinate; the clamp keeps the far
    // edge inside the picture.
    const int sx = std::clamp(static_cast<int>(std::trunc(scaleX_ * x)), 0, width_ - 1);
    const int sy = std::clamp(static_cast<int>(std::trunc(scaleY_ * y)), 0, height_ - 1);
    return src_.rgbAt(sx, sy) & 0xFFFFFF;
  }

 private:
  const SstvImageSource& src_;
  int width_;
  int height_;
  double scaleX_;
  double scaleY_;
};

namespace {

struct Ycc {
  int y, cr, cb;
};

Ycc yccOf(std::int32_t rgb) {
  const int r = SstvColor::redOf(rgb), g = SstvColor::greenOf(rgb), b = SstvColor::blueOf(rgb);
  return {SstvColor::rgbToY(r, g, b), SstvColor::rgbToCr(r, g, b), SstvColor::rgbToCb(r, g, b)};
}

// For the paired roles one radio line carries picture rows 2·line and 2·line+1: each Y role reads
// its own row, and the chroma roles average the two rows with integer division. CHROMA gives Cr on
// even lines and Cb on odd lines.
int levelOf(SstvChannelRole role, int x, int line, const auto& rgbAt) {
  using R = SstvChannelRole;
  switch (role) {
    case R::Y_ODD: return yccOf(rgbAt(x, 2 * line)).y;
    case R::Y_EVEN: return yccOf(rgbAt(x, 2 * line + 1)).y;
    case R::CR: return (yccOf(rgbAt(x, 2 * line)).cr + yccOf(rgbAt(x, 2 * line + 1)).cr) / 2;
    case R::CB: return (yccOf(rgbAt(x, 2 * line)).cb + yccOf(rgbAt(x, 2 * line + 1)).cb) / 2;
    case R::Y:
    case R::MONO: return yccOf(rgbAt(x, line)).y;
    case R::CHROMA: {
      const Ycc c = yccOf(rgbAt(x, line));
      return line % 2 == 0 ? c.cr : c.cb;
    }
    case R::U: return yccOf(rgbAt(x, line)).cr;
    case R::V: return yccOf(rgbAt(x, line)).cb;
    case R::RED: return SstvColor::redOf(rgbAt(x, line));
    case R::GREEN: return SstvColor::greenOf(rgbAt(x, line));
    case R::BLUE: return SstvColor::blueOf(rgbAt(x, line));
  }
  // Reached only for a value outside the enumerators handled above.
  return 0;
}

}  // namespace

void SstvEncoder::resetState() {
  phaseRadians_ = 0.0;
  elapsedSeconds_ = 0.0;
  writtenSamples_ = 0;
  out_.clear();
}

// Sample counts come from the rounded running total of seconds, not from this tone alone: at 44100
// Hz a 0.0004576 s pixel is 20.18 samples, so five pixels reach targets 20, 40, 61, 81, 101
// instead of 100. A tone shorter than a sample may write nothing, yet its time still counts.
void SstvEncoder::writeTone(double hz, double seconds) {
  if (seconds <= 0.0) return;
  elapsedSeconds_ += seconds;
  const auto target = static_cast<std::int64_t>(std::floor(elapsedSeconds_ * sampleRate_ + 0.5));
  const std::int64_t n = target - writtenSamples_;
  if (n < 1) return;
  const double step = hz * 2.0 * std::numbers::pi / sampleRate_;
  for (std::int64_t i = 0; i < n; ++i) {
    out_.push_back(static_cast<float>(std::sin(phaseRadians_)));
    phaseRadians_ += step;
  }
  writtenSamples_ = target;
}

// Two 300 ms leaders around a 10 ms break, a 30 ms break, seven bits least significant first,
// parity and a closing break add up to 0.91 s, which is VIS_TOTAL_SECONDS; parity is otherwise
// even.
void SstvEncoder::writeVis(int visCode, double offset) {
  writeTone(SstvMode::VIS_LEADER_HZ + offset, 0.3);
  writeTone(SstvMode::VIS_BREAK_HZ + offset, 0.01);
  writeTone(SstvMode::VIS_LEADER_HZ + offset, 0.3);
  writeTone(SstvMode::VIS_BREAK_HZ + offset, 0.03);
  int parity = 0;
  for (int bit = 0; bit < 7; ++bit) {
    const int v = (visCode >> bit) & 1;
    parity ^= v;
    writeTone((v ? SstvMode::VIS_BIT_ONE_HZ : SstvMode::VIS_BIT_ZERO_HZ) + offset, 0.03);
  }
  // Robot 12 B/W (code 6) is sent with odd parity.
  if (visCode == 6) parity ^= 1;
  writeTone((parity ? SstvMode::VIS_BIT_ONE_HZ : SstvMode::VIS_BIT_ZERO_HZ) + offset, 0.03);
  writeTone(SstvMode::VIS_BREAK_HZ + offset, 0.03);
}

void SstvEncoder::writeRadioLine(const ScaledSource& src, const std::vector<SstvLineEvent>& events, int line,
                                 double offset) {
  const auto rgbAt = [&src](int x, int y) { return src.rgbAt(x, y); };
  for (const auto& ev : events) {
    // The Robot layouts also use parity-marker events with equal even and odd tones as plain
    // fixed-frequency segments.
    if (const auto* s = std::get_if<SstvSyncEvent>(&ev)) {
      writeTone(SstvMode::SYNC_HZ + offset, s->seconds);
    } else if (const auto* g = std::get_if<SstvGapEvent>(&ev)) {
      writeTone(SstvMode::BLACK_HZ + offset, g->seconds);
    } else if (const auto* pm = std::get_if<SstvParityMarkerEvent>(&ev)) {
      writeTone((line % 2 == 0 ? pm->evenHz : pm->oddHz) + offset, pm->seconds);
    } else {
      const auto& task = std::get<SstvChannelEvent>(ev).task;
      for (int x = 0; x < task.pixels; ++x) {
        const int level = levelOf(task.role, x, line, rgbAt);
        // Levels map linearly onto the 800 Hz above the black tone: level 255 lands 800 Hz above
        // it.
        writeTone(SstvMode::BLACK_HZ + level / 255.0 * 800.0 + offset, task.pixelSeconds);
      }
    }
  }
}

void SstvEncoder::writeLineWithFill(const ScaledSource& src, const SstvMode& mode,
                                    const std::vector<SstvLineEvent>& events, int line, double start, double offset) {
  writeRadioLine(src, events, line, offset);
  // Black fill keeps every line on its nominal start when its events are shorter.
  const double deficit = start + mode.lineSeconds * (line + 1) - elapsedSeconds_;
  if (deficit > 1e-9) writeTone(SstvMode::BLACK_HZ + offset, deficit);
}

std::vector<float> SstvEncoder::encode(const SstvImageSource& source, const SstvMode& mode, double freqOffsetHz,
                                       bool includeVis) {
  // The whole output is reserved up front; swapping it out at the end hands over the buffer and
  // leaves out_ empty.
  resetState();
  out_.reserve(static_cast<std::size_t>(estimateSampleCount(mode, includeVis)));
  if (includeVis) writeVis(mode.visCode, freqOffsetHz);
  const ScaledSource src(source, mode);
  const auto events = mode.lineEvents();
  const double start = elapsedSeconds_;
  for (int r = 0; r < mode.radioLines(); ++r) writeLineWithFill(src, mode, events, r, start, freqOffsetHz);
  std::vector<float> result;
  result.swap(out_);
  return result;
}

SstvEncoder::ChunkSequence SstvEncoder::encodeChunks(const SstvImageSource& source, const SstvMode& mode,
                                                     double freqOffsetHz, bool includeVis) {
  return ChunkSequence(*this, source, mode, freqOffsetHz, includeVis);
}

// The first call repeats encode's setup and, with a header, returns it as a chunk of its own; each
// later call plays one radio line. Chunks are copied out and out_ cleared, keeping its capacity,
// and the shared start_ makes the samples match encode exactly.
std::optional<std::vector<float>> SstvEncoder::ChunkSequence::next() {
  SstvEncoder& enc = *encoder_;
  if (!started_) {
    started_ = true;
    enc.resetState();
    enc.out_.reserve(static_cast<std::size_t>(mode_->lineSeconds * enc.sampleRate_) + 4096);
    events_ = mode_->lineEvents();
    if (includeVis_) {
      enc.writeVis(mode_->visCode, offset_);
      start_ = enc.elapsedSeconds_;
      std::vector<float> chunk(enc.out_);
      enc.out_.clear();
      return chunk;
    }
    start_ = enc.elapsedSeconds_;
  }
  if (nextLine_ >= mode_->radioLines()) return std::nullopt;
  const ScaledSource src(*source_, *mode_);
  enc.writeLineWithFill(src, *mode_, events_, nextLine_++, start_, offset_);
  std::vector<float> chunk(enc.out_);
  enc.out_.clear();
  return chunk;
}

std::vector<float> SstvEncoder::encodeVis(int visCode, double freqOffsetHz) {
  resetState();
  out_.reserve(static_cast<std::size_t>(VIS_TOTAL_SECONDS * sampleRate_) + 8);
  // Masked because writeVis sends exactly bits 0 to 6.
  writeVis(visCode & 0x7F, freqOffsetHz);
  std::vector<float> result;
  result.swap(out_);
  return result;
}

std::int64_t SstvEncoder::estimateSampleCount(const SstvMode& mode, bool includeVis) const {
  // The extra 0.05 s and 64 samples add headroom over the nominal duration.
  const double seconds = (includeVis ? VIS_TOTAL_SECONDS : 0.0) + mode.lineSeconds * mode.radioLines() + 0.05;
  return static_cast<std::int64_t>(seconds * sampleRate_) + 64;
}

}  // namespace velkor::data::sstv
