#pragma once
// Sample conversions shared by the audio recorders and players: float samples to 16-bit
// little-endian PCM, linear resampling and a low-pass filter to run before going down in
// rate. Pure functions, safe on any thread.

#include <QByteArray>
#include <span>
#include <vector>

namespace velkor::app {

// Clamped to [-1, 1], × 32767, truncated toward zero; two bytes per sample, low byte first.
QByteArray toPcm16(std::span<const float> samples);

// Linear interpolation from `fromHz` to `toHz`; no filtering. Empty for an empty input or a
// rate not above 0; the input itself when the rates differ by less than 1 Hz. The output has
// ⌊count × to / from⌋ samples, the last ones held at the final input sample.
std::vector<float> resample(std::span<const float> samples, double fromHz, double toHz);

// A linear-phase windowed-sinc low-pass at `cutoffHz` (same length, no delay), so that a
// later decimation does not fold the band above the new Nyquist frequency into the signal.
std::vector<float> lowPass(std::span<const float> samples, double rateHz, double cutoffHz);

}  // namespace velkor::app
