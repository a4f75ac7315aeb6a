/*
 * Turns a recording into a grid of spectrum rows, one every STEP_SAMPLES samples, each a windowed
 * FFT_SIZE-point transform centred on a symbol-length span, keeping BIN_COUNT bins from
 * FIRST_FFT_BIN on. The constructor does all the work: it transforms two rows per complex FFT,
 * marks the rows whose span lies inside the recording, then divides every power by a per-bin noise
 * floor and stores its level in dB. The accessors only read these arrays and answer rows or bins
 * outside them with zero power or ZERO_LEVEL_DB.
 */
#include "core/data/ft8/waterfall.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "core/data/ft8/fft.h"
#include "core/data/ft8/ft8_constants.h"

namespace velkor::data::ft8 {

namespace {

// Near the band edges fewer neighbours exist, so the average there covers as few as 7 bins instead
// of 13.
constexpr int FLOOR_SMOOTH_BINS = 6;      // the floor is averaged over +-6 bins
// Also the level reported for rows that are not valid and for bins out of range.
constexpr float ZERO_LEVEL_DB = -100.0f;  // level of zero power

}  // namespace

Waterfall::Waterfall(std::span<const float> samples, int firstRow, int rowCount)
    : firstRow_(firstRow), rowCount_(rowCount) {
  // A negative rowCount gives empty arrays, and every later loop then does nothing.
  const auto rows = static_cast<std::size_t>(std::max(rowCount, 0));
  valid_.assign(rows, 0);
  power_.assign(rows * BIN_COUNT, 0.0f);
  level_.assign(rows * BIN_COUNT, ZERO_LEVEL_DB);
  const long n = static_cast<long>(samples.size());

  std::vector<float> window(FFT_SIZE);
  // Hann window sampled at half-sample offsets, so even the end taps are small but not zero and
  // the shape is symmetric about the centre.
  for (int i = 0; i < FFT_SIZE; ++i)
    window[static_cast<std::size_t>(i)] =
        static_cast<float>(0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * (i + 0.5) / FFT_SIZE));
  const Fft fft(FFT_SIZE);
  std::vector<std::complex<float>> in(FFT_SIZE), out(FFT_SIZE);
  // Samples before 0 or past the end read as zero, so rows at the edges are zero-padded rather
  // than rejected.
  auto sampleAt = [&](long i) { return (i >= 0 && i < n) ? samples[static_cast<std::size_t>(i)] : 0.0f; };

  // Two real rows per complex transform: row a in the real part, row b in the imaginary.
  for (int r = 0; r < rowCount; r += 2) {
    const int ja = firstRow + r;
    const int jb = ja + 1;
    // The window starts half of the excess of FFT_SIZE over the symbol length early, so the symbol
    // span sits in its middle.
    const long startA = static_cast<long>(ja) * STEP_SAMPLES - (FFT_SIZE - FT8_SYMBOL_SAMPLES) / 2;
    const long startB = startA + STEP_SAMPLES;
    for (int i = 0; i < FFT_SIZE; ++i) {
      const float w = window[static_cast<std::size_t>(i)];
      // With an odd rowCount, the last transform carries row a alone and an imaginary part of
      // zero.
      in[static_cast<std::size_t>(i)] = {w * sampleAt(startA + i), r + 1 < rowCount ? w * sampleAt(startB + i) : 0.0f};
    }
    fft.transform(in.data(), out.data());
    for (int b = 0; b < BIN_COUNT; ++b) {
      const int k = FIRST_FFT_BIN + b;
      const std::complex<float> z = out[static_cast<std::size_t>(k)];
      // Splitting the two rows needs conj(Z[N-k]), so every kept bin k must lie in 1..FFT_SIZE-1
      // for this index to stay inside out.
      const std::complex<float> zc = std::conj(out[static_cast<std::size_t>(FFT_SIZE - k)]);
      const std::complex<float> xa = 0.5f * (z + zc);
      // Row b is (Z - conj Z[N-k]) / 2i, written as a multiplication by -i/2.
      const std::complex<float> xb = std::complex<float>(0.0f, -0.5f) * (z - zc);
      power_[index(ja, b)] = std::norm(xa);
      if (r + 1 < rowCount) power_[index(jb, b)] = std::norm(xb);
    }
  }
  for (int r = 0; r < rowCount; ++r) {
    const long start = static_cast<long>(firstRow + r) * STEP_SAMPLES;
    // Validity checks only the symbol span, not the whole window, so a valid row may still use
    // some zero padding.
    valid_[static_cast<std::size_t>(r)] = start >= 0 && start + FT8_SYMBOL_SAMPLES <= n;
  }

  // Noise floor: per-bin median over the rows inside the recording, smoothed over bins.
  std::vector<float> median(BIN_COUNT, 0.0f);

  // The floor counts only valid rows, so padded rows cannot pull it down.
  std::vector<float> column;
  for (int b = 0; b < BIN_COUNT; ++b) {
    column.clear();
    for (int r = 0; r < rowCount; ++r)
      if (valid_[static_cast<std::size_t>(r)])
        column.push_back(power_[static_cast<std::size_t>(r) * BIN_COUNT + static_cast<std::size_t>(b)]);
    if (column.empty()) continue;
    // For an even count this takes the upper median, e.g. index 2 of 4 values.
    auto mid = column.begin() + static_cast<long>(column.size() / 2);
    std::nth_element(column.begin(), mid, column.end());
    median[static_cast<std::size_t>(b)] = *mid;
  }
  for (int b = 0; b < BIN_COUNT; ++b) {
    double sum = 0;
    int count = 0;
    for (int d = -FLOOR_SMOOTH_BINS; d <= FLOOR_SMOOTH_BINS; ++d) {
      const int bb = b + d;
      if (bb < 0 || bb >= BIN_COUNT) continue;
      sum += median[static_cast<std::size_t>(bb)];
      ++count;
    }
    // count is at least 1, because d = 0 is always in range.
    const float floor = static_cast<float>(sum / count);

    for (int r = 0; r < rowCount; ++r) {
      const std::size_t i = static_cast<std::size_t>(r) * BIN_COUNT + static_cast<std::size_t>(b);
      // After division a bin at the floor reads 1 (0 dB) and one at ten times the floor reads 10
      // dB; a zero floor, from silence or from no valid rows nearby, gives power 0 and
      // ZERO_LEVEL_DB.
      const float p = floor > 0.0f ? power_[i] / floor : 0.0f;
      power_[i] = p;
      level_[i] = p > 0.0f ? 10.0f * std::log10(p) : ZERO_LEVEL_DB;
    }
  }
}

// j is an absolute row number; it is shifted by firstRow_ before the arrays are read.
bool Waterfall::valid(int j) const {
  const int r = j - firstRow_;
  return r >= 0 && r < rowCount_ && valid_[static_cast<std::size_t>(r)] != 0;
}

float Waterfall::power(int j, int bin) const {
  if (!valid(j) || bin < 0 || bin >= BIN_COUNT) return 0.0f;
  return power_[index(j, bin)];
}

float Waterfall::level(int j, int bin) const {
  if (!valid(j) || bin < 0 || bin >= BIN_COUNT) return ZERO_LEVEL_DB;
  return level_[index(j, bin)];
}

}  // namespace velkor::data::ft8
