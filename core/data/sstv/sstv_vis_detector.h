#pragma once
// Finds the VIS header in raw audio: every 10 ms a 20 ms Hann-windowed frame goes through a
// 2048-point FFT, the strongest tone between 500 and 3300 Hz is measured, and the last 45
// measurements are matched against leader, start bit, eight 30 ms bits and stop bit, all
// relative to the leader's own frequency (so a mistuned header is still read and its offset
// measured). Feed it the whole recording or block by block; the first header found freezes
// the detector. VIS code 6 carries inverted parity, as the encoder sends it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/data/sstv/sstv_fft.h"
#include "core/data/sstv/sstv_mode.h"

namespace velkor::data::sstv {

class SstvVisDetector {
 public:
  static constexpr double TONE_TOLERANCE_HZ = 25.0;
  static constexpr double BREAK_OFFSET_HZ = -700.0;
  static constexpr double BIT_ZERO_OFFSET_HZ = -600.0;
  static constexpr double BIT_ONE_OFFSET_HZ = -800.0;
  static constexpr int DEFAULT_SAMPLE_RATE = 48000;
  static constexpr int HOP_MS = 10;
  static constexpr int WINDOW_MS = 20;
  static constexpr int FFT_LEN = 2048;
  static constexpr int HISTORY_LEN = 45;

  struct Result {
    int visCode = 0;
    const SstvMode* mode = nullptr;  // nullptr for a code outside the table
    double hedrShiftHz = 0.0;        // leader frequency minus 1900 Hz
    std::int64_t stopEndSample = 0;  // where the stop bit ends, from the first sample fed
    bool operator==(const Result&) const = default;
  };

  explicit SstvVisDetector(int sampleRate);

  // Analyses every frame the block completes; the header once found, else nullopt.
  std::optional<Result> process(std::span<const float> samples);
  const std::optional<Result>& result() const { return result_; }
  void reset();

 private:
  struct Match {
    int code;
    double hedrShiftHz;
    int phase;
  };
  std::optional<double> measureTone(std::size_t start);
  std::optional<Match> matchPattern() const;

  int sampleRate_;
  int hop_;
  int window_;
  SstvFft fft_;
  std::vector<float> hann_;
  std::vector<float> re_;
  std::vector<float> im_;
  std::vector<float> buffer_;
  std::size_t held_ = 0;
  std::int64_t firstAbsolute_ = 0;
  std::int64_t frame_ = 0;
  std::array<double, HISTORY_LEN> history_{};
  int historyIndex_ = 0;
  int historyFill_ = 0;
  std::optional<Result> result_;
};

std::string toString(const SstvVisDetector::Result& r);

}  // namespace velkor::data::sstv
