#include "core/data/sstv/hf_fax_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

#include "core/data/sstv/sstv_color.h"
#include "core/shared/text/text.h"

namespace velkor::data::sstv {

namespace {

using shared::text::formatDouble;

constexpr double CENTER_HZ = (HfFaxSpec::BLACK_HZ + HfFaxSpec::WHITE_HZ) / 2.0;
constexpr double TONE_BAND_SLACK_HZ = 0.000001;
// The start signal is judged in blocks of this length; each must alternate at the start
// rate and spend at least a quarter of its time on each side.
constexpr double BLOCK_SECONDS = 0.1;
constexpr double MIN_SIDE_SHARE = 0.25;
// Half the black/white swing: the track must pass mid ± this to count as a switch.
constexpr double SWITCH_HYSTERESIS_HZ = 100.0;
// No switch for this long ends the start signal (six half periods at 300 Hz).
constexpr double END_GAP_SECONDS = 0.01;
// The column profile must peak this far above its median (in 0..1 brightness) before the
// rows are rotated onto it; a white-background chart would otherwise rotate by noise.
constexpr double ALIGN_MIN_CONTRAST = 0.25;
// Phasing: a run of 0.75..1.5 pulse lengths is a pulse (the half pulse that ends the last
// phasing line is not); pulses whole lines apart (within 2 % of a line) form the grid, and
// three of them are needed before a line start without one starts the picture.
constexpr double MIN_PULSE_SHARE = 0.75;
constexpr double MAX_PULSE_SHARE = 1.5;
constexpr double PULSE_SPACING_TOLERANCE = 0.02;
constexpr int MIN_PHASING_PULSES = 3;
// A glitch of the other colour shorter than this (in seconds) does not end a run.
constexpr double RUN_GLITCH_SECONDS = 0.0005;
// A phasing line has the pulse's colour only in its pulse: more of it than this share of a
// line after the last pulse makes it a picture line.
constexpr double MAX_PHASING_BRIGHT_SHARE = 0.1;
// Phasing must begin within this many lines after the start signal.
constexpr int PHASING_SEARCH_LINES = 120;
// The stop signal must alternate for this long (in blocks) before it ends the picture.
constexpr int STOP_BLOCKS = 10;

}  // namespace

std::vector<std::int32_t> HfFaxImage::toRgbPixels() const {
  std::vector<std::int32_t> out(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const int g = pixels[i];
    out[i] = g | (g << 8) | (g << 16);
  }
  return out;
}

int HfFaxImage::grayAt(int x, int y) const {
  if (x < 0 || x >= width || y < 0 || y >= height) return 0;
  return pixels[static_cast<std::size_t>(y) * width + x];
}

std::string toString(const HfFaxImage& v) {
  std::string px = "[";
  for (std::size_t i = 0; i < v.pixels.size(); ++i) {
    if (i) px += ", ";
    px += std::to_string(v.pixels[i]);
  }
  return "HfFaxImage(width=" + std::to_string(v.width) + ", height=" + std::to_string(v.height) + ", pixels=" + px +
         "], aligned=" + (v.aligned ? "true" : "false") + ", shiftPixels=" + std::to_string(v.shiftPixels) + ")";
}

HfFaxDecoder::HfFaxDecoder(int sampleRate, int maxLines, double startToneSeconds, double startToneToleranceHz)
    : sampleRate_(sampleRate), maxLines_(maxLines), startToneToleranceHz_(startToneToleranceHz) {
  if (sampleRate < 1) throw std::invalid_argument("采样率必须为正，实际为 " + std::to_string(sampleRate));
  if (maxLines < 1) throw std::invalid_argument("行数上限必须为正，实际为 " + std::to_string(maxLines));
  if (!(startToneToleranceHz > 0.0)) {
    throw std::invalid_argument("启动音容差必须为正，实际为 " + formatDouble(startToneToleranceHz));
  }
  if (static_cast<std::int64_t>(maxLines) * HfFaxSpec::WIDTH > INT32_MAX) {
    throw std::invalid_argument("行数上限过大，实际为 " + std::to_string(maxLines));
  }
  if (std::isnan(startToneSeconds * sampleRate)) {
    throw std::invalid_argument("启动音时长无效，实际为 " + formatDouble(startToneSeconds));
  }
  lineSamples_ = std::max(1, roundHalfUp(sampleRate * HfFaxSpec::LINE_SECONDS));
  startToneSamples_ = std::max(1, roundHalfUp(startToneSeconds * sampleRate));
  const double fc = HfFaxSpec::WIDTH / HfFaxSpec::LINE_SECONDS / 2.0;  // half the pixel rate: 640 Hz
  const double c = std::cos(2.0 * std::numbers::pi * fc / sampleRate);
  const double alpha = std::clamp(c - 1.0 + std::sqrt(std::max(0.0, c * c - 4.0 * c + 3.0)), 0.0, 1.0);
  smoothingCoefficient_ = std::sqrt(alpha);
  blockSamples_ = std::max(1, roundHalfUp(sampleRate * BLOCK_SECONDS));
  endGapSamples_ = std::max(2, roundHalfUp(sampleRate * END_GAP_SECONDS));
  halfPeriodSamples_ = roundHalfUp(sampleRate / (2.0 * HfFaxSpec::START_TONE_HZ));
  pixelRows_.assign(static_cast<std::size_t>(maxLines) * width_, 0);
  lineBuffer_.assign(lineSamples_, 0.0f);
  columnProfile_.assign(width_, 0.0);
  recent_.assign(static_cast<std::size_t>(endGapSamples_) + 2, 0.0f);
  pulseSamples_ = std::max(1, roundHalfUp(lineSamples_ * HfFaxSpec::PHASING_PULSE_FRACTION));
  recentLevels_.assign(static_cast<std::size_t>(lineSamples_) + static_cast<std::size_t>(pulseSamples_) * 3 + 2, 0.0f);
}

void HfFaxDecoder::reset() {
  decodedLines_ = 0;
  profileLines_ = 0;
  std::fill(columnProfile_.begin(), columnProfile_.end(), 0.0);
  std::fill(pixelRows_.begin(), pixelRows_.end(), 0);
  lastFrequencyHz_ = HfFaxSpec::BLACK_HZ;
  lineFill_ = 0;
  measuredOffsetHz_.reset();
  state_ = State::WAITING_START_TONE;
  sampleCounter_ = 0;
  lastTransition_ = -1;
  level_ = 0;
  blockFill_ = blockTransitions_ = blockHigh_ = blockLow_ = 0;
  blockSum_ = 0.0;
  runSamples_ = 0;
  runSum_ = 0.0;
  watchPhasing_ = phased_ = false;
  position_ = 0;
  whitePulses_ = PhasingTrack{1};
  blackPulses_ = PhasingTrack{-1};
  stopped_ = false;
  stopLevel_ = stopBlockFill_ = stopTransitions_ = stopHigh_ = stopLow_ = stopBlocks_ = 0;
  linesAtBlockStart_ = linesAtStopStart_ = 0;
}

void HfFaxDecoder::startImmediately() {
  if (state_ == State::DECODING) return;
  lineFill_ = 0;
  runSamples_ = 0;
  runSum_ = 0.0;
  state_ = State::DECODING;
}

int HfFaxDecoder::feed(std::span<const float> freqs, int fromIndex) {
  const int before = decodedLines_;
  for (std::size_t i = static_cast<std::size_t>(std::max(fromIndex, 0)); i < freqs.size(); ++i) {
    double f = freqs[i];
    if (std::isfinite(f)) {
      lastFrequencyHz_ = f;
    } else {
      f = lastFrequencyHz_;
    }
    if (state_ == State::DECODING) {
      if (!decodeSample(f)) break;
    } else {
      watchStartSignal(f);
    }
  }
  return decodedLines_ - before;
}

void HfFaxDecoder::watchStartSignal(double f) {
  const std::int64_t now = sampleCounter_++;
  recent_[static_cast<std::size_t>(now % static_cast<std::int64_t>(recent_.size()))] = static_cast<float>(f);
  const double mid = CENTER_HZ + frequencyOffsetHz_.value_or(0.0);
  int side = level_;
  if (f > mid + SWITCH_HYSTERESIS_HZ) side = 1;
  if (f < mid - SWITCH_HYSTERESIS_HZ) side = -1;
  if (side != level_ && level_ != 0) {
    ++blockTransitions_;
    lastTransition_ = now;
  }
  level_ = side;
  if (level_ > 0) ++blockHigh_;
  if (level_ < 0) ++blockLow_;
  blockSum_ += f;
  ++blockFill_;
  if (state_ == State::IN_START_TONE && now - lastTransition_ > endGapSamples_) {
    beginDecodingAfterSignal();
    return;
  }
  if (blockFill_ >= blockSamples_) endBlock();
}

void HfFaxDecoder::endBlock() {
  const double rate = blockTransitions_ / (2.0 * blockSamples_ / sampleRate_);
  const int minSide = static_cast<int>(blockSamples_ * MIN_SIDE_SHARE);
  const bool alternating = std::abs(rate - HfFaxSpec::START_TONE_HZ) <= startToneToleranceHz_ + TONE_BAND_SLACK_HZ &&
                           blockHigh_ >= minSide && blockLow_ >= minSide;
  if (alternating) {
    runSamples_ += blockSamples_;
    runSum_ += blockSum_;
    if (state_ == State::WAITING_START_TONE && runSamples_ >= startToneSamples_) state_ = State::IN_START_TONE;
  } else if (state_ == State::IN_START_TONE) {
    // The alternation went on but left the start rate: the picture has begun.
    measuredOffsetHz_ = runSum_ / static_cast<double>(runSamples_) - CENTER_HZ;
    lineFill_ = 0;
    state_ = State::DECODING;
    watchPhasing_ = true;
  } else {
    runSamples_ = 0;
    runSum_ = 0.0;
  }
  blockFill_ = blockTransitions_ = blockHigh_ = blockLow_ = 0;
  blockSum_ = 0.0;
}

void HfFaxDecoder::beginDecodingAfterSignal() {
  measuredOffsetHz_ = runSum_ / static_cast<double>(runSamples_) - CENTER_HZ;
  lineFill_ = 0;
  state_ = State::DECODING;
  watchPhasing_ = true;
  // The signal's last half period follows its last switch; the picture starts after it.
  const std::int64_t now = sampleCounter_ - 1;
  const auto ring = static_cast<std::int64_t>(recent_.size());
  for (std::int64_t k = std::max(lastTransition_ + halfPeriodSamples_, now - ring + 1); k <= now; ++k) {
    if (!decodeSample(recent_[static_cast<std::size_t>(k % ring)])) break;
  }
}

bool HfFaxDecoder::decodeSample(double f) {
  if (stopped_ || decodedLines_ >= maxLines_) return false;
  watchStopSignal(f);
  if (stopped_) return false;
  const double offset = frequencyOffsetHz_.value_or(measuredOffsetHz_.value_or(0.0));
  const double level = (f - offset - HfFaxSpec::BLACK_HZ) / (HfFaxSpec::WHITE_HZ - HfFaxSpec::BLACK_HZ);
  const auto kept = static_cast<float>(std::clamp(level, -1.0, 2.0));
  if (watchPhasing_) {
    recentLevels_[static_cast<std::size_t>(position_ % static_cast<std::int64_t>(recentLevels_.size()))] = kept;
    watchPhasing(level);
    if (phased_ && !watchPhasing_) {
      ++position_;
      return true;
    }
  }
  ++position_;
  lineBuffer_[lineFill_++] = kept;
  if (lineFill_ == lineSamples_) {
    renderLine();
    ++decodedLines_;
    ++profileLines_;
    lineFill_ = 0;
  }
  return true;
}

void HfFaxDecoder::watchPhasing(double level) {
  if (trackPhasing(whitePulses_, level > 0.5) || trackPhasing(blackPulses_, level < 0.5)) return;
  if (decodedLines_ >= PHASING_SEARCH_LINES && whitePulses_.count < MIN_PHASING_PULSES &&
      blackPulses_.count < MIN_PHASING_PULSES) {
    watchPhasing_ = false;
  }
}

bool HfFaxDecoder::trackPhasing(PhasingTrack& t, bool on) {
  const std::int64_t now = position_;
  const auto glitch = static_cast<std::int64_t>(RUN_GLITCH_SECONDS * sampleRate_);
  const auto line = static_cast<std::int64_t>(lineSamples_);
  const auto tolerance = static_cast<std::int64_t>(PULSE_SPACING_TOLERANCE * lineSamples_);
  const auto gridMean = [&] { return t.count > 1 ? t.gridSum / (t.count - 1) : 0; };
  if (on) {
    if (t.runStart < 0) t.runStart = now;
    t.offSince = -1;
    if (now - t.runStart > MAX_PULSE_SHARE * pulseSamples_) ++t.bright;
  } else if (t.runStart >= 0) {
    if (t.offSince < 0) t.offSince = now;
    if (now - t.offSince >= glitch) {
      const std::int64_t length = t.offSince - t.runStart;
      if (length >= MIN_PULSE_SHARE * pulseSamples_ && length <= MAX_PULSE_SHARE * pulseSamples_) {
        const std::int64_t centre = t.runStart + length / 2;
        // Whole lines from the first pulse; a pulse lost in noise leaves a line out.
        const std::int64_t k = t.count > 0 ? (centre - t.firstCentre - gridMean() + line / 2) / line : 0;
        const std::int64_t offset = centre - (t.firstCentre + k * line);
        if (t.count > 0 && k > t.lastLine && std::abs(offset - gridMean()) <= tolerance) {
          t.gridSum += offset;
          t.lastLine = k;
          ++t.count;
        } else {
          t.firstCentre = centre;
          t.gridSum = 0;
          t.lastLine = 0;
          t.count = 1;
        }
        t.bright = 0;
      }
      t.runStart = -1;
      t.offSince = -1;
    }
  }
  if (t.count < MIN_PHASING_PULSES) return false;
  const std::int64_t lastCentre = t.firstCentre + gridMean() + t.lastLine * line;
  if (t.bright > MAX_PHASING_BRIGHT_SHARE * lineSamples_) {
    // The pulse's colour fills a line after the last pulse: the picture (a chart with a
    // margin of that colour) began at the line start before it.
    beginPictureAt(lastCentre + (now - lastCentre) / line * line, now);
    return true;
  }
  // No pulse at the next line start once two pulse lengths have passed: the picture has
  // begun there.
  const std::int64_t next = lastCentre + line;
  const bool pulseUnderway = t.runStart >= 0 && std::abs(t.runStart + pulseSamples_ / 2 - next) <= tolerance &&
                             now - t.runStart <= MAX_PULSE_SHARE * pulseSamples_ + glitch;
  if (now >= next + 2 * pulseSamples_ && !pulseUnderway) {
    beginPictureAt(next, now);
    return true;
  }
  return false;
}

void HfFaxDecoder::beginPictureAt(std::int64_t start, std::int64_t now) {
  watchPhasing_ = false;
  phased_ = true;
  // Everything so far was start signal and phasing: the picture begins again at `start`.
  decodedLines_ = 0;
  profileLines_ = 0;
  linesAtBlockStart_ = linesAtStopStart_ = 0;
  lineFill_ = 0;
  const auto ring = static_cast<std::int64_t>(recentLevels_.size());
  for (std::int64_t k = std::max(start, now - ring + 1); k <= now && lineFill_ < lineSamples_; ++k) {
    lineBuffer_[lineFill_++] = recentLevels_[static_cast<std::size_t>(k % ring)];
  }
}

void HfFaxDecoder::watchStopSignal(double f) {
  const double mid = CENTER_HZ + frequencyOffsetHz_.value_or(measuredOffsetHz_.value_or(0.0));
  int side = stopLevel_;
  if (f > mid + SWITCH_HYSTERESIS_HZ) side = 1;
  if (f < mid - SWITCH_HYSTERESIS_HZ) side = -1;
  if (side != stopLevel_ && stopLevel_ != 0) ++stopTransitions_;
  stopLevel_ = side;
  if (side > 0) ++stopHigh_;
  if (side < 0) ++stopLow_;
  // A block alternates at the stop rate only when the signal filled most of it: lines
  // finished in its first fifth are still the picture's.
  if (stopBlockFill_ == blockSamples_ / 5) linesAtBlockStart_ = decodedLines_;
  if (++stopBlockFill_ < blockSamples_) return;
  const double rate = stopTransitions_ / (2.0 * blockSamples_ / sampleRate_);
  const int minSide = static_cast<int>(blockSamples_ * MIN_SIDE_SHARE);
  const bool alternating = std::abs(rate - HfFaxSpec::STOP_TONE_HZ) <= startToneToleranceHz_ + TONE_BAND_SLACK_HZ &&
                           stopHigh_ >= minSide && stopLow_ >= minSide;
  if (alternating) {
    if (stopBlocks_++ == 0) linesAtStopStart_ = linesAtBlockStart_;
    if (stopBlocks_ >= STOP_BLOCKS) {
      // Lines finished after the stop signal began hold it, not the picture.
      decodedLines_ = std::min(decodedLines_, linesAtStopStart_);
      stopped_ = true;
    }
  } else {
    stopBlocks_ = 0;
  }
  stopBlockFill_ = stopTransitions_ = stopHigh_ = stopLow_ = 0;
}

void HfFaxDecoder::renderLine() {
  const int n = lineSamples_, W = width_;
  const double a = smoothingCoefficient_;
  float* x = lineBuffer_.data();
  double y = x[0];
  for (int m = 0; m < n; ++m) {
    y = m == 0 ? x[0] : y + a * (x[m] - y);
    x[m] = static_cast<float>(y);
  }
  y = x[n - 1];
  for (int m = n - 1; m >= 0; --m) {
    y = m == n - 1 ? x[m] : y + a * (x[m] - y);
    x[m] = static_cast<float>(y);
  }
  int* row = pixelRows_.data() + static_cast<std::size_t>(decodedLines_) * W;
  for (int j = 0; j < W; ++j) {
    double v = x[0];
    if (n > 1) {
      const double pos = std::clamp(static_cast<double>(n) / W * (j + 0.5), 0.0, n - 1.0);
      const int i0 = std::clamp(static_cast<int>(std::floor(pos)), 0, n - 1);
      const int i1 = std::min(i0 + 1, n - 1);
      v = x[i0] + (pos - i0) * (x[i1] - x[i0]);
    }
    const double g = std::clamp(v, 0.0, 1.0);
    row[j] = roundHalfUp(g * 255.0);
    columnProfile_[j] =
        profileLines_ == 0 ? g : HfFaxSpec::COLUMN_DECAY * columnProfile_[j] + (1.0 - HfFaxSpec::COLUMN_DECAY) * g;
  }
}

HfFaxImage HfFaxDecoder::snapshot() const {
  HfFaxImage img;
  img.width = width_;
  img.height = decodedLines_;
  int shift = 0;
  if (phased_) {
    img.aligned = decodedLines_ > 0;  // the phasing lines set the left edge
  } else if (profileLines_ >= 1) {
    const int peak =
        static_cast<int>(std::max_element(columnProfile_.begin(), columnProfile_.end()) - columnProfile_.begin());
    std::vector<double> sorted(columnProfile_);
    std::nth_element(sorted.begin(), sorted.begin() + width_ / 2, sorted.end());
    if (columnProfile_[peak] - sorted[width_ / 2] >= ALIGN_MIN_CONTRAST) {
      shift = peak;
      img.aligned = true;
    }
  }
  img.shiftPixels = shift;
  img.pixels.resize(static_cast<std::size_t>(decodedLines_) * width_);
  for (int r = 0; r < decodedLines_; ++r) {
    for (int j = 0; j < width_; ++j) {
      img.pixels[static_cast<std::size_t>(r) * width_ + j] =
          pixelRows_[static_cast<std::size_t>(r) * width_ + (j + shift) % width_];
    }
  }
  return img;
}

}  // namespace velkor::data::sstv
