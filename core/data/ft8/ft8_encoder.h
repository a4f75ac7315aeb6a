#pragma once
// Renders one FT8 message as a 15 s slot at 12 kHz: pack + CRC, LDPC code word, 79 tones
// (three Costas blocks, 58 Gray-coded data symbols), continuous-phase GFSK with raised-
// cosine ramps, the frame starting 1.18 s into the slot. Stateless; never throws on text.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/data/ft8/ft8_constants.h"

namespace velkor::data::ft8 {

class Ft8Encoder {
 public:
  static constexpr int SAMPLE_RATE = FT8_SAMPLE_RATE;               // output rate, Hz
  static constexpr int SYMBOL_PERIOD_SAMPLES = FT8_SYMBOL_SAMPLES;  // samples per symbol
  static constexpr float TONE_SPACING_HZ = 6.25f;                   // tone distance, Hz
  static constexpr float BASE_FREQ_HZ = 1000.0f;                    // tone 0 of our signal, Hz
  static constexpr int NUM_TONES = FT8_FRAME_SYMBOLS;               // channel symbols per frame
  static constexpr float SYMBOL_PERIOD = 0.16f;                     // symbol length, s
  static constexpr float SLOT_TIME = 15.0f;                         // slot length, s
  static constexpr float SYMBOL_BT = 2.0f;                          // Gaussian filter BT product
  static constexpr int FRAME_START_SAMPLE = 14160;                  // 1.18 s of lead-in silence
  static constexpr float PEAK_AMPLITUDE = 32000.0f;                 // sample peak of the output

  // 180 000 samples, or none when the text cannot be packed. callsign and grid are unused.
  static std::vector<std::int16_t> encodeToPcm(std::string_view messageText, std::string_view callsign = {},
                                               std::string_view grid = {});
  // 79 tone numbers of a 174-bit code word (code bit 0 the top bit of byte 0).
  static std::vector<int> tonesFromCodeword(std::span<const std::uint8_t> codeword);
  // Writes symbols.size() * nsps samples of GFSK into signal from offset on.
  static void synthGfsk(std::span<const int> symbols, float f0, int signalRate, std::span<float> signal, int offset);
};

}  // namespace velkor::data::ft8
