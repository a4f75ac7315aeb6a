/*
 * Buffers incoming audio and, for every frame the held samples complete, measures the strongest
 * tone into a 45-entry ring, then searches the ring for the VIS header. process() drives this: it
 * appends the samples, measures every complete frame, and moves the held samples to the front of
 * the buffer. measureTone and matchPattern share the re_/im_ scratch arrays and the history ring.
 * The first match is stored in result_ and returned unchanged on every later call until reset().
 */
#include "core/data/sstv/sstv_vis_detector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/shared/text/text.h"

namespace velkor::data::sstv {

namespace {

constexpr double SEARCH_LOW_HZ = 500.0;
constexpr double SEARCH_HIGH_HZ = 3300.0;
constexpr int INVERTED_PARITY_CODE = 6;
constexpr std::size_t INITIAL_BUFFER = 65536;
// Moving the held samples to the front costs their count; doing it only once the consumed
// prefix is large (and at least half of what is held) keeps a whole recording linear.
constexpr std::int64_t COMPACT_MIN_SAMPLES = 65536;

bool near(double x, double want) { return std::abs(x - want) < SstvVisDetector::TONE_TOLERANCE_HZ; }

}  // namespace

// Hop and window are whole sample counts, truncated from milliseconds (e.g. 48000 Hz gives hop 480
// and window 960); hann_ is sized max(window_, 0) so that a non-positive window cannot request a
// negative size.
SstvVisDetector::SstvVisDetector(int sampleRate)
    : sampleRate_(sampleRate),
      hop_(sampleRate * HOP_MS / 1000),
      window_(sampleRate * WINDOW_MS / 1000),
      fft_(FFT_LEN),
      hann_(std::max(window_, 0)),
      re_(FFT_LEN),
      im_(FFT_LEN),
      buffer_(INITIAL_BUFFER) {
  // Dividing by window_ - 1 makes the first and last coefficients exactly zero.
  for (int i = 0; i < window_; ++i) {
    hann_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (window_ - 1)));
  }
}

// The buffer keeps its capacity but its samples are dropped, and frame numbering restarts, so
// stopEndSample counts from the next sample fed.
void SstvVisDetector::reset() {
  held_ = 0;
  firstAbsolute_ = 0;
  frame_ = 0;
  history_.fill(0.0);
  historyIndex_ = 0;
  historyFill_ = 0;
  result_.reset();
}

// Zero-pads the frame to FFT_LEN, takes the strongest bin inside the search band and refines it
// between bins. At 48000 Hz a bin is 23.4375 Hz, so lo = ceil(21.33) = 22 and hi = floor(140.8) =
// 140.
std::optional<double> SstvVisDetector::measureTone(std::size_t start) {
  for (int i = 0; i < window_; ++i) {
    re_[i] = buffer_[start + i] * hann_[i];
    im_[i] = 0.0f;
  }
  // The transform runs in place, so the padding must be cleared on every call.
  std::fill(re_.begin() + window_, re_.end(), 0.0f);
  std::fill(im_.begin() + window_, im_.end(), 0.0f);
  fft_.forward(re_.data(), im_.data());

  const double binHz = static_cast<double>(sampleRate_) / FFT_LEN;
  const int lo = std::max(1, static_cast<int>(std::ceil(SEARCH_LOW_HZ / binHz)));
  const int hi = std::min(FFT_LEN / 2 - 2, static_cast<int>(std::floor(SEARCH_HIGH_HZ / binHz)));
  if (lo >= hi) return std::nullopt;
  const auto power = [this](int k) {
    return static_cast<double>(re_[k]) * re_[k] + static_cast<double>(im_[k]) * im_[k];
  };
  int best = lo;
  double bestPower = power(lo);
  for (int k = lo + 1; k <= hi; ++k) {
    const double p = power(k);
    if (p > bestPower) {
      bestPower = p;
      best = k;
    }
  }
  // A peak on either band edge lacks a neighbour inside the band, so it is rejected and the caller
  // repeats the previous value.
  if (best == lo || best == hi) return std::nullopt;
  const double pm = power(best - 1), p0 = bestPower, pp = power(best + 1);
  if (pm <= 0.0 || p0 <= 0.0 || pp <= 0.0) return std::nullopt;
  // Gaussian interpolation: the offset is ln(pp/pm) / (2 ln(p0²/(pm·pp))). With equal neighbours
  // the offset is 0, and a near-zero denominator keeps the integer bin.
  const double denom = 2.0 * std::log(p0 * p0 / (pm * pp));
  const double pos = std::abs(denom) > 1e-12 ? best + std::log(pp / pm) / denom : best;
  return binHz * pos;
}

// Unrolls the ring oldest first. Each entry is one hop, so a 30 ms bit spans three entries. p
// (0..2) picks which third of each bit is sampled and q picks the reference leader entry. The
// highest index read is 2 + 42 = 44, the last entry.
std::optional<SstvVisDetector::Match> SstvVisDetector::matchPattern() const {
  std::array<double, HISTORY_LEN> h;
  for (int i = 0; i < HISTORY_LEN; ++i) h[i] = history_[(historyIndex_ + i) % HISTORY_LEN];
  std::optional<Match> unknown;
  for (int p = 0; p <= 2; ++p) {
    for (int q = 0; q <= 2; ++q) {
      const double L = h[q];
      if (!near(h[p + 3], L) || !near(h[p + 6], L) || !near(h[p + 9], L) || !near(h[p + 12], L)) continue;
      if (!near(h[p + 15], L + BREAK_OFFSET_HZ) || !near(h[p + 42], L + BREAK_OFFSET_HZ)) continue;
      int bits = 0;
      bool ok = true;
      for (int j = 0; j < 8 && ok; ++j) {
        const double x = h[p + 18 + 3 * j];
        if (near(x, L + BIT_ZERO_OFFSET_HZ)) {
          continue;
        } else if (near(x, L + BIT_ONE_OFFSET_HZ)) {
          bits |= 1 << j;
        } else {
          ok = false;
        }
      }
      if (!ok) continue;
      // The low seven bits are the code and bit 7 must give even parity. Code 3 needs bits 0x03,
      // while code 6 needs 0x86.
      const int code = bits & 0x7F;
      int parity = 0;
      for (int j = 0; j < 7; ++j) parity ^= (code >> j) & 1;
      if (code == INVERTED_PARITY_CODE) parity ^= 1;
      if (((bits >> 7) & 1) != parity) continue;
      const Match m{code, L - 1900.0, p};
      // A code found in the mode table wins at once; otherwise the first unknown code with valid
      // parity, in p/q order, is kept as a fallback.
      if (SstvMode::fromVisCode(code) != nullptr) return m;
      if (!unknown) unknown = m;
    }
  }
  return unknown;
}

std::optional<SstvVisDetector::Result> SstvVisDetector::process(std::span<const float> samples) {
  if (result_) return result_;
  if (held_ + samples.size() > buffer_.size()) {
    std::size_t size = std::max<std::size_t>(buffer_.size(), 1);
    while (held_ + samples.size() > size) size *= 2;
    buffer_.resize(size);
  }
  std::copy(samples.begin(), samples.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(held_));
  held_ += samples.size();

  // With unusable frame geometry, samples are still buffered but never analysed.
  if (hop_ < 1 || window_ < 2 || window_ > FFT_LEN) return std::nullopt;
  while (true) {
    // frame_ is the absolute frame number and firstAbsolute_ the absolute index of buffer_[0], so
    // start is relative to the buffer.
    const std::int64_t start = hop_ * frame_ - firstAbsolute_;
    if (static_cast<std::int64_t>(held_) < start + window_) break;
    const auto tone = measureTone(static_cast<std::size_t>(start));
    // A failed measurement repeats the newest entry, keeping the ring aligned in time; before any
    // frame that entry is 0.0.
    const double value = tone ? *tone : history_[(historyIndex_ + HISTORY_LEN - 1) % HISTORY_LEN];
    history_[historyIndex_] = value;
    historyIndex_ = (historyIndex_ + 1) % HISTORY_LEN;
    if (historyFill_ < HISTORY_LEN) ++historyFill_;
    ++frame_;
    if (historyFill_ == HISTORY_LEN) {
      if (const auto m = matchPattern()) {
        // frame_ has already been advanced past the frame just added. With hop 480, frame_ 100 and
        // phase 1, the result is 48480.
        result_ = Result{m->code, SstvMode::fromVisCode(m->code), m->hedrShiftHz, (frame_ + m->phase) * hop_};
        return result_;
      }
    }
  }
  // consumed counts the samples before the next frame's start. With consumed 70000 and held_
  // 100000, both tests pass and the remaining 30000 samples move to the front.
  const std::int64_t consumed = hop_ * frame_ - firstAbsolute_;
  if (consumed >= COMPACT_MIN_SAMPLES && consumed >= static_cast<std::int64_t>(held_) / 2) {
    const auto c = static_cast<std::size_t>(std::min<std::int64_t>(consumed, static_cast<std::int64_t>(held_)));
    std::memmove(buffer_.data(), buffer_.data() + c, (held_ - c) * sizeof(float));
    held_ -= c;
    firstAbsolute_ += static_cast<std::int64_t>(c);
  }
  return std::nullopt;
}

std::string toString(const SstvVisDetector::Result& r) {
  return "Result(visCode=" + std::to_string(r.visCode) + ", mode=" + (r.mode ? r.mode->enumName : "null") +
         ", hedrShiftHz=" + shared::text::formatDouble(r.hedrShiftHz) +
         ", stopEndSample=" + std::to_string(r.stopEndSample) + ")";
}

}  // namespace velkor::data::sstv
