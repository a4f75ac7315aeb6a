/*
 * Turns real audio into a frequency track: each sample is mixed down by a quadrature oscillator at
 * the centre frequency, both arms pass through identical four-biquad Butterworth low-passes, and
 * the phase change over phaseSpan samples becomes Hz. The filters, the oscillator, the phase ring
 * and the noise ring persist across process calls until reset, which the constructor also calls.
 * Alongside the track, absolute second differences of phase fill a ring whose median gives a
 * frequency-noise and quality figure. qualityTier buckets that figure, and SstvSpanController
 * turns the tiers into phase spans with hysteresis.
 */
#include "core/data/sstv/sstv_demodulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

#include "core/data/sstv/sstv_color.h"

namespace velkor::data::sstv {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
// Quality of at least 52 dB is tier 0, at least 48 is tier 1, at least 42 is tier 2, and anything
// lower is tier 3.
constexpr double TIER_BOUNDS[] = {52.0, 48.0, 42.0};  // lower bounds of tiers 0..2, dB
// Multiplies the half-pixel span per tier. With a base of 5, tier 2 wants roundHalfUp(8.0) = 8 and
// tier 3 wants 10.
constexpr double TIER_SPAN_FACTOR[] = {1.0, 1.0, 1.6, 2.0};
constexpr double QUALITY_REFERENCE_HZ = 400.0;                  // deviation the quality figure compares against
constexpr double MEDIAN_FACTOR = 0.6745;                        // median of |N(0,1)|
constexpr double SECOND_DIFFERENCE_FACTOR = 2.449489742783178;  // √6
constexpr double NOISE_UNKNOWN_HZ = 1.0e9;
constexpr int MIN_NOISE_VALUES = 2048;
constexpr double ADAPTIVE_CEILING_PIXELS = 1.5;

// A difference of two atan2 results lies in [−2π, 2π], so a single correction brings it into [−π,
// π].
double wrapOnce(double d) {
  if (d > std::numbers::pi) return d - TWO_PI;
  if (d < -std::numbers::pi) return d + TWO_PI;
  return d;
}

// atan2 to within 3e-9 rad, several times faster than the library's: range reduction to
// |u| ≤ tan(π/8) and the Taylor series of atan up to u^17.
double fastAtan2(double y, double x) {
  const double ax = std::abs(x), ay = std::abs(y);
  if (ax == 0.0 && ay == 0.0) return std::atan2(y, x);
  // Swapping keeps t at most 1. A swapped angle is rebuilt as π/2 − r.
  const bool swapped = ay > ax;
  const double t = swapped ? ax / ay : ay / ax;
  constexpr double TAN_PI_8 = 0.41421356237309503;
  const bool reduced = t > TAN_PI_8;
  // atan t = π/4 + atan((t−1)/(t+1)), so u falls in (−0.4143, 0] and the short series stays
  // accurate.
  const double u = reduced ? (t - 1.0) / (t + 1.0) : t;
  const double u2 = u * u;
  constexpr double C[] = {1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0};
  double p = C[0];
  // Horner in u² with alternating signs gives p = 1 − u²/3 + u⁴/5 − … − u¹⁶/17.
  for (int k = 1; k < 9; ++k) p = C[k] - u2 * p;
  double r = u * p;
  if (reduced) r += std::numbers::pi / 4.0;
  if (swapped) r = std::numbers::pi / 2.0 - r;
  if (x < 0.0) r = std::numbers::pi - r;
  return y < 0.0 ? -r : r;
}

// The oscillator turns by complex multiplication and is reset from its phase this often.
constexpr int OSCILLATOR_RESYNC = 1024;

// For example, 10 samples per pixel gives a span of 5.
int halfPixelSpan(double samplesPerPixel) { return std::clamp(roundHalfUp(samplesPerPixel * 0.5), 1, 16); }

}  // namespace

// Bilinear transform with a prewarped K. The four sections take pole angles (2k+1)π/16, which
// makes an 8th-order filter. The b terms sum to 4K²n, as does 1 + a1 + a2, so the DC gain is 1.
ButterworthLowpass::ButterworthLowpass(int sampleRate, double cutoffHz) {
  const double K = std::tan(std::numbers::pi * cutoffHz / sampleRate);
  for (int k = 0; k < 4; ++k) {
    const double c = std::cos((2 * k + 1) * std::numbers::pi / 16.0);
    const double a = 2.0 * K * c;
    const double n = 1.0 / (K * K + a + 1.0);
    Section& s = sections_[k];
    s.b0 = K * K * n;
    s.b1 = 2.0 * s.b0;
    s.b2 = s.b0;
    s.a1 = 2.0 * (K * K - 1.0) * n;
    s.a2 = (K * K - a + 1.0) * n;
  }
}

double ButterworthLowpass::process(double x) {
  for (Section& s : sections_) {
    const double y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    x = y;
  }
  return x;
}

void ButterworthLowpass::reset() {
  for (Section& s : sections_) s.x1 = s.x2 = s.y1 = s.y2 = 0.0;
}

SstvDemodulator::SstvDemodulator(int sampleRate, double centerHz, double cutoffHz, int phaseSpan)
    : sampleRate_(sampleRate),
      centerHz_(centerHz),
      cutoffHz_(cutoffHz),
      phaseSpan_(phaseSpan),
      iFilter_(sampleRate, cutoffHz),
      qFilter_(sampleRate, cutoffHz),
      omega_(centerHz * TWO_PI / sampleRate) {
  // Both checks come before reset, which sizes the phase ring from phaseSpan.
  if (phaseSpan < 1) throw std::invalid_argument("相位差分间隔必须 ≥ 1，实际为 " + std::to_string(phaseSpan));
  if (!(centerHz > cutoffHz)) throw std::invalid_argument("中心频率必须高于低通截止频率");
  reset();
}

void SstvDemodulator::reset() {
  iFilter_.reset();
  qFilter_.reset();
  oscPhase_ = 0.0;
  oscCount_ = 0;
  history_.assign(static_cast<std::size_t>(phaseSpan_) + 1, 0.0);
  historyIndex_ = 0;
  historyFill_ = 0;
  // NaN marks the absence of a previous phase. The first sample yields no step, and the second
  // yields no noise value.
  prevPhase_ = std::numeric_limits<double>::quiet_NaN();
  prevStep_ = std::numeric_limits<double>::quiet_NaN();
  noise_.assign(NOISE_WINDOW, 0.0f);
  noiseIndex_ = 0;
  noiseFill_ = 0;
}

std::vector<float> SstvDemodulator::process(std::span<const float> block) {
  std::vector<float> out(block.size());
  const int ring = phaseSpan_ + 1;
  // A phase change Δ over the span sits Δ·fs/(2π·span) above the centre. At 48000 Hz with span 4,
  // Δ = 0.1 rad gives 190.99 Hz, for 2090.99 Hz in all.
  const double toHz = sampleRate_ / (TWO_PI * phaseSpan_);
  const double stepCos = std::cos(omega_), stepSin = std::sin(omega_);
  for (std::size_t i = 0; i < block.size(); ++i) {
    // Every 1024 samples the rotator restarts from the accumulated phase, so rounding drift in the
    // repeated complex products cannot build up.
    if (oscCount_ == 0) {
      oscCos_ = std::cos(oscPhase_);
      oscSin_ = std::sin(oscPhase_);
    }
    const double s = block[i];
    const double I = iFilter_.process(s * oscCos_);
    // Negating the sine mixes by e^(−jωn). A tone above the centre then makes θ rise, which reads
    // as a positive offset.
    const double Q = qFilter_.process(-s * oscSin_);
    const double theta = fastAtan2(Q, I);
    oscPhase_ += omega_;
    if (oscPhase_ >= TWO_PI) oscPhase_ -= TWO_PI;
    oscCount_ = (oscCount_ + 1) % OSCILLATOR_RESYNC;
    // Advances the rotator one step by angle addition, after its current values have mixed this
    // sample.
    const double c = oscCos_ * stepCos - oscSin_ * stepSin;
    oscSin_ = oscSin_ * stepCos + oscCos_ * stepSin;
    oscCos_ = c;

    if (!std::isnan(prevPhase_)) {
      const double d = wrapOnce(theta - prevPhase_);
      if (!std::isnan(prevStep_)) {
        // Holds the absolute second difference of phase, θₙ − 2θₙ₋₁ + θₙ₋₂.
        noise_[noiseIndex_] = static_cast<float>(std::abs(d - prevStep_));
        noiseIndex_ = (noiseIndex_ + 1) % NOISE_WINDOW;
        if (noiseFill_ < NOISE_WINDOW) ++noiseFill_;
      }
      prevStep_ = d;
    }
    prevPhase_ = theta;

    history_[historyIndex_] = theta;
    historyIndex_ = (historyIndex_ + 1) % ring;
    if (historyFill_ < ring) ++historyFill_;
    double h = 0.0;
    // After the write, historyIndex_ points at the oldest entry, exactly phaseSpan samples back.
    // Until the ring is full, the output is exactly centerHz.
    if (historyFill_ >= ring) h = wrapOnce(theta - history_[historyIndex_]);
    out[i] = static_cast<float>(centerHz_ + h * toHz);
  }
  return out;
}

double SstvDemodulator::estimatedFrequencyNoiseHz() const {
  // Fewer than 2048 values return the 1e9 sentinel, which estimatedQualityDb maps to
  // QUALITY_MIN_DB.
  if (noiseFill_ < MIN_NOISE_VALUES) return NOISE_UNKNOWN_HZ;
  std::vector<float> v(noise_.begin(), noise_.begin() + noiseFill_);
  const auto mid = v.begin() + v.size() / 2;
  // The median is taken on a copy, so the ring's order is untouched.
  std::nth_element(v.begin(), mid, v.end());
  const double m = *mid;
  if (m <= 0.0) return 0.0;
  // For independent Gaussian phase errors the second difference has variance 6σ², so the median of
  // its magnitude is 0.6745·√6·σ. Multiplying σ by fs/2π expresses it in Hz.
  return m / (SECOND_DIFFERENCE_FACTOR * MEDIAN_FACTOR) * sampleRate_ / TWO_PI;
}

double SstvDemodulator::estimatedQualityDb() const {
  const double n = estimatedFrequencyNoiseHz();
  if (n <= 0.0) return QUALITY_MAX_DB;
  if (n >= NOISE_UNKNOWN_HZ) return QUALITY_MIN_DB;
  // For example, noise of 4 Hz gives 20·log10(100) = 40 dB.
  return std::clamp(20.0 * std::log10(QUALITY_REFERENCE_HZ / n), QUALITY_MIN_DB, QUALITY_MAX_DB);
}

int SstvDemodulator::qualityTier(double qualityDb) {
  if (qualityDb >= TIER_BOUNDS[0]) return 0;
  if (qualityDb >= TIER_BOUNDS[1]) return 1;
  if (qualityDb >= TIER_BOUNDS[2]) return 2;
  return 3;  // NaN lands here too
}

// Tier 3 has no bound of its own and shares tier 2's 42 dB.
double SstvDemodulator::tierLowerBound(int tier) { return TIER_BOUNDS[std::clamp(tier, 0, 2)]; }

int SstvDemodulator::recommendPhaseSpan(double samplesPerPixel) { return halfPixelSpan(samplesPerPixel); }

int SstvDemodulator::recommendAdaptiveSpan(double samplesPerPixel, int tier) {
  const int base = halfPixelSpan(samplesPerPixel);
  const int wanted = roundHalfUp(TIER_SPAN_FACTOR[std::clamp(tier, 0, 3)] * base);
  const int ceiling =
      std::min(std::max(roundHalfUp(samplesPerPixel * ADAPTIVE_CEILING_PIXELS), base), MAX_ADAPTIVE_SPAN);
  return std::clamp(wanted, 1, ceiling);
}

// Sums the terms of the N/2 conjugate pole pairs of an order-N Butterworth, giving 1/sin(π/2N),
// and converts seconds to samples. Orders below 2 give 0.
double SstvDemodulator::estimateGroupDelaySamples(int sampleRate, double cutoffHz, int order) {
  if (order < 2) return 0.0;
  double sum = 0.0;
  for (int k = 0; k < order / 2; ++k) sum += 2.0 * std::cos((2 * k + 1) * std::numbers::pi / (2.0 * order));
  return sampleRate * sum / (TWO_PI * cutoffHz);
}

double SstvDemodulator::estimateQualityDb(std::span<const float> audio, int sampleRate) {
  // Less than 1/20 s of audio returns 0.0 instead of a measurement.
  if (static_cast<std::int64_t>(audio.size()) < sampleRate / 20) return 0.0;
  // A span of 1 makes the noise come from one-sample phase steps.
  SstvDemodulator d(sampleRate, 1900.0, DEFAULT_CUTOFF_HZ, 1);
  d.process(audio);
  return d.estimatedQualityDb();
}

SstvSpanController::SstvSpanController(double samplesPerPixel)
    : samplesPerPixel_(samplesPerPixel), span_(SstvDemodulator::recommendAdaptiveSpan(samplesPerPixel, 1)) {}

int SstvSpanController::update(double qualityDb) {
  const int t = SstvDemodulator::qualityTier(qualityDb);
  if (t == tier_) return span_;
  const bool worse = t > tier_;
  // Hysteresis: a worse tier is taken only below the current tier's bound minus the margin, and a
  // better one only above the new tier's bound plus it. At tier 1, a reading of 45 dB switches
  // only if 45 < 48 − QUALITY_HYSTERESIS_DB. Several tiers can be crossed in one call.
  const bool switchTier =
      worse ? qualityDb < SstvDemodulator::tierLowerBound(tier_) - SstvDemodulator::QUALITY_HYSTERESIS_DB
            : qualityDb > SstvDemodulator::tierLowerBound(t) + SstvDemodulator::QUALITY_HYSTERESIS_DB;
  if (switchTier) {
    tier_ = t;
    span_ = SstvDemodulator::recommendAdaptiveSpan(samplesPerPixel_, t);
  }
  return span_;
}

}  // namespace velkor::data::sstv
