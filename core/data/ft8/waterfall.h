#pragma once
// The receiver's view of a slot: power per half symbol (rows) and per half tone (bins,
// 3.125 Hz from 200 Hz), each row a Hann-windowed FFT centred on a symbol-long span.
// Powers are divided by a per-bin noise floor (the median over time), so every figure
// below is relative to the noise and independent of the recording level.

#include <cstdint>
#include <span>
#include <vector>

namespace velkor::data::ft8 {

class Waterfall {
 public:
  static constexpr int ROWS_PER_SYMBOL = 2;  // time steps per symbol
  static constexpr int BINS_PER_TONE = 2;    // frequency steps per tone spacing
  static constexpr int STEP_SAMPLES = 960;   // samples between rows
  static constexpr int FFT_SIZE = 3840;      // window and FFT length (two symbols)
  static constexpr int FIRST_FFT_BIN = 64;   // 200 Hz at 3.125 Hz per FFT bin
  static constexpr int BIN_COUNT = 897;      // 200 ... 3000 Hz
  static constexpr float BIN_HZ = 3.125f;    // width of one bin, Hz
  static constexpr float LOW_HZ = 200.0f;    // frequency of bin 0, Hz

  // Rows firstRow ... firstRow + rowCount - 1; row j covers the symbol that starts at
  // sample STEP_SAMPLES * j. Only the first `samples.size()` samples exist.
  Waterfall(std::span<const float> samples, int firstRow, int rowCount);

  int firstRow() const { return firstRow_; }
  int rowCount() const { return rowCount_; }
  // True when row j's symbol lies inside the recording.
  bool valid(int j) const;
  // Noise-normalised power (noise mean ~1.44, median 1); 0 outside the grid.
  float power(int j, int bin) const;
  // The same in dB, -100 for zero power.
  float level(int j, int bin) const;
  // Mean noise power of a bin in units of its floor (exponential noise: 1 / ln 2).
  static constexpr float NOISE_MEAN = 1.442695f;

 private:
  std::size_t index(int j, int bin) const {
    return static_cast<std::size_t>(j - firstRow_) * BIN_COUNT + static_cast<std::size_t>(bin);
  }

  int firstRow_;
  int rowCount_;
  std::vector<std::uint8_t> valid_;
  std::vector<float> power_;
  std::vector<float> level_;
};

}  // namespace velkor::data::ft8
