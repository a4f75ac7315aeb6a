/*
 * Moves one signal to baseband in the frequency domain. The slot is transformed once, and each
 * extract call copies the 1600 bins around a chosen tone 0, tapers their edges and transforms them
 * back with the short SIGNAL_FFT transform. Keeping 1600 of 192000 bins is what decimates by 120.
 * The stored spectrum is only read after construction.
 */
#include "core/data/ft8/baseband.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velkor::data::ft8 {

namespace {

constexpr int TAPER_BINS = 100;  // raised-cosine edge of the kept band, slot-FFT bins

std::vector<std::complex<float>> slotSpectrum(std::span<const float> samples) {
  std::vector<std::complex<float>> in(Baseband::SLOT_FFT);
  const std::size_t n = std::min<std::size_t>(samples.size(), Baseband::SLOT_FFT);
  for (std::size_t i = 0; i < n; ++i) in[i] = samples[i];
  std::vector<std::complex<float>> spectrum(Baseband::SLOT_FFT);
  Fft(Baseband::SLOT_FFT).transform(in.data(), spectrum.data());
  return spectrum;
}

}  // namespace

Baseband::Baseband(std::span<const float> samples) : Baseband(slotSpectrum(samples), 0, samples.size()) {}

// validSamples_ example: 180000 samples (15 s) give 1500 valid baseband samples, and longer input
// is capped at 1600.
Baseband::Baseband(std::vector<std::complex<float>> bins, int firstBin, std::size_t sampleCount)
    : spectrum_(std::move(bins)),
      firstBin_(firstBin),
      inverse_(SIGNAL_FFT),
      validSamples_(static_cast<int>(std::min<std::size_t>(sampleCount, SLOT_FFT) / DECIMATION)) {}

std::vector<std::complex<float>> Baseband::extract(float f0Hz) const {
  const int k0 = static_cast<int>(std::lround(f0Hz / SLOT_BIN_HZ));
  // lo is -400 and hi is 1200, 1600 bins in all, so every m lands on its own band slot. Negative m
  // wrap to the top, so m = -400 goes to slot 1200.
  const int lo = static_cast<int>(LOW_EDGE_HZ / SLOT_BIN_HZ);
  const int hi = static_cast<int>(HIGH_EDGE_HZ / SLOT_BIN_HZ);
  std::vector<std::complex<float>> band(SIGNAL_FFT);
  for (int m = lo; m < hi; ++m) {
    const int k = k0 + m;
    const long stored = static_cast<long>(k) - firstBin_;
    // Skipped bins stay zero: DC, bins at or past half the slot FFT, and bins the stored range
    // lacks.
    if (k <= 0 || k >= SLOT_FFT / 2 || stored < 0 || stored >= static_cast<long>(spectrum_.size())) continue;
    const int edge = std::min(m - lo, hi - 1 - m);
    float w = 1.0f;
    if (edge < TAPER_BINS) w = 0.5f - 0.5f * std::cos(3.14159265f * static_cast<float>(edge) / TAPER_BINS);
    // Conjugate the band: the inverse transform is a forward FFT of conjugates.
    band[static_cast<std::size_t>((m + SIGNAL_FFT) % SIGNAL_FFT)] =
        std::conj(spectrum_[static_cast<std::size_t>(stored)]) * w;
  }
  std::vector<std::complex<float>> out(SIGNAL_FFT);
  inverse_.transform(band.data(), out.data());
  for (auto& v : out) v = std::conj(v);
  return out;
}

}  // namespace velkor::data::ft8
