#pragma once
// Complex baseband of one FT8 signal, cut out of the whole slot's spectrum: 100 samples per
// second (16 per symbol) with tone 0 of the chosen frequency near 0 Hz. The receiver
// fine-tunes time and frequency on it and reads the 8 tone powers of every symbol with
// symbol-long windows, which is where the weak-signal sensitivity comes from.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "core/data/ft8/fft.h"

namespace velkor::data::ft8 {

class Baseband {
 public:
  static constexpr int SLOT_FFT = 192000;        // whole-slot FFT: 16 s at 12 kHz, 0.0625 Hz bins
  static constexpr int SIGNAL_FFT = 1600;        // baseband length: 16 s at 100 Hz
  static constexpr int DECIMATION = 120;         // input samples per baseband sample
  static constexpr int SYMBOL = 16;              // baseband samples per symbol
  static constexpr float RATE_HZ = 100.0f;       // baseband sample rate (= the kept band), Hz
  static constexpr float SLOT_BIN_HZ = 0.0625f;  // bin width of the slot FFT, Hz
  static constexpr float LOW_EDGE_HZ = -25.0f;   // band kept below tone 0, Hz
  static constexpr float HIGH_EDGE_HZ = 75.0f;   // band kept above tone 0, Hz

  // Transforms at most SLOT_FFT samples once; extract() may then be called many times.
  explicit Baseband(std::span<const float> samples);
  // The same from the slot spectrum itself, of a recording of `sampleCount` samples:
  // `bins` holds the spectrum from bin `firstBin` on, and bins outside it are zero. The
  // constructor above builds the whole spectrum and comes here; the decoder's later
  // stages can so be driven from the bins around one signal alone.
  Baseband(std::vector<std::complex<float>> bins, int firstBin, std::size_t sampleCount);

  // 1600 samples with tone 0 at f0Hz moved to (near) 0 Hz.
  std::vector<std::complex<float>> extract(float f0Hz) const;
  // Baseband samples that lie inside the recording.
  int validSamples() const { return validSamples_; }

 private:
  std::vector<std::complex<float>> spectrum_;  // slot-FFT bins from firstBin_ on
  int firstBin_;
  Fft inverse_;
  int validSamples_;
};

}  // namespace velkor::data::ft8
