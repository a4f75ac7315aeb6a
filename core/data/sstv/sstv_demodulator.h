#pragma once
// Quadrature FM discriminator: audio mixed down at a centre frequency, both arms through an
// 8th-order Butterworth low-pass, the phase taken with atan2 and its advance over
// `phaseSpan` samples turned into Hz. Gives one frequency per input sample; feeding a
// recording in blocks gives the same track as one call. Also keeps a running estimate of
// the phase noise, in Hz and as a quality figure in dB.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace velkor::data::sstv {

// Four second-order sections in cascade (bilinear transform with prewarping).
class ButterworthLowpass {
 public:
  ButterworthLowpass(int sampleRate, double cutoffHz);
  double process(double x);
  void reset();

 private:
  struct Section {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  std::array<Section, 4> sections_;
};

class SstvDemodulator {
 public:
  static constexpr double DEFAULT_CUTOFF_HZ = 1200.0;
  static constexpr int DEFAULT_PHASE_SPAN = 4;
  static constexpr int FILTER_ORDER = 8;
  static constexpr int TRANSIENT_SAMPLES = 256;  // leading track samples that are filter transient
  static constexpr int NOISE_WINDOW = 8192;
  static constexpr double QUALITY_MIN_DB = 0.0;
  static constexpr double QUALITY_MAX_DB = 90.0;
  static constexpr int QUALITY_TIER_COUNT = 4;
  static constexpr double QUALITY_HYSTERESIS_DB = 1.0;
  static constexpr int MAX_ADAPTIVE_SPAN = 32;

  // Throws std::invalid_argument for a span below 1 or a centre not above the cutoff.
  SstvDemodulator(int sampleRate, double centerHz, double cutoffHz, int phaseSpan);

  std::vector<float> process(std::span<const float> block);
  std::vector<float> demodulate(std::span<const float> audio) { return process(audio); }
  // First track index worth reading.
  int transientSamples() const { return TRANSIENT_SAMPLES + phaseSpan_; }
  double estimatedFrequencyNoiseHz() const;
  double estimatedQualityDb() const;
  void reset();

  int sampleRate() const { return sampleRate_; }
  double centerHz() const { return centerHz_; }
  double cutoffHz() const { return cutoffHz_; }
  int phaseSpan() const { return phaseSpan_; }

  static int qualityTier(double qualityDb);
  static double tierLowerBound(int tier);
  // Half a pixel in samples, 1..16.
  static int recommendPhaseSpan(double samplesPerPixel);
  static int recommendAdaptiveSpan(double samplesPerPixel, int tier);
  static double estimateGroupDelaySamples(int sampleRate, double cutoffHz, int order);
  static double estimateQualityDb(std::span<const float> audio, int sampleRate);

 private:
  int sampleRate_;
  double centerHz_;
  double cutoffHz_;
  int phaseSpan_;
  ButterworthLowpass iFilter_;
  ButterworthLowpass qFilter_;
  double oscPhase_ = 0.0;
  double oscCos_ = 1.0;
  double oscSin_ = 0.0;
  int oscCount_ = 0;
  double omega_;
  std::vector<double> history_;
  int historyIndex_ = 0;
  int historyFill_ = 0;
  double prevPhase_;
  double prevStep_;
  std::vector<float> noise_;
  int noiseIndex_ = 0;
  int noiseFill_ = 0;
};

// Lengthens the phase span as quality drops, with hysteresis between tiers.
class SstvSpanController {
 public:
  explicit SstvSpanController(double samplesPerPixel);
  int update(double qualityDb);
  int span() const { return span_; }
  int tier() const { return tier_; }

 private:
  double samplesPerPixel_;
  int tier_ = 1;
  int span_;
};

}  // namespace velkor::data::sstv
