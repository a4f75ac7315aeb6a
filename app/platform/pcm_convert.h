#pragma once
// Sample conversions shared by the audio recorders and players: float samples to 16-bit
// little-endian PCM, linear resampling and a low-pass filter to run before going down in
// rate. Pure functions, safe on any thread.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include <QByteArray>

namespace velkor::app {

// Clamped to [-1, 1], × 32767, truncated toward zero; two bytes per sample, low byte first.
QByteArray toPcm16(std::span<const float> samples);

// Linear interpolation from `fromHz` to `toHz`; no filtering. Empty for an empty input or a
// rate not above 0; the input itself when the rates differ by less than 1 Hz. The output has
// ⌊count × to / from⌋ samples, the last ones held at the final input sample.
std::vector<float> resample(std::span<const float> samples, double fromHz, double toHz);

// How many samples `resample` gives for `count` input samples.
std::size_t resampledLength(std::size_t count, double fromHz, double toHz);

// The samples `resample` gives, handed one by one to `put(index, value)` in order, so that a
// caller can store them in the form it needs without a float copy of the whole block.
template <class Put>
void forEachResampled(std::span<const float> samples, double fromHz, double toHz, Put put) {
  const std::size_t n = resampledLength(samples.size(), fromHz, toHz);
  if (n == 0) return;
  const float* in = samples.data();
  if (std::abs(fromHz - toHz) < 1.0) {
    for (std::size_t i = 0; i < n; ++i) put(i, in[i]);
    return;
  }
  const double ratio = fromHz / toHz;
  const auto last = static_cast<std::int64_t>(samples.size()) - 1;
  // Signed conversions (cheaper than unsigned ones); the clamp is needed only at the end.
  for (std::size_t i = 0; i < n; ++i) {
    const double pos = ratio * static_cast<double>(static_cast<std::int64_t>(i));
    const auto k = static_cast<std::int64_t>(pos);
    const auto frac = static_cast<float>(pos - static_cast<double>(k));
    if (k < last) {
      put(i, in[k] + (in[k + 1] - in[k]) * frac);
    } else {
      const float lo = in[std::min(k, last)];
      put(i, lo + (in[last] - lo) * frac);
    }
  }
}

// A linear-phase windowed-sinc low-pass at `cutoffHz` (same length, no delay), so that a
// later decimation does not fold the band above the new Nyquist frequency into the signal.
std::vector<float> lowPass(std::span<const float> samples, double rateHz, double cutoffHz);

}  // namespace velkor::app
