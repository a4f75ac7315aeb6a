#pragma once
// Numbers of the FT8 frame shared by the transmitter and the receiver.

#include <array>
#include <cstdint>

namespace velkor::data::ft8 {

inline constexpr int FT8_SAMPLE_RATE = 12000;        // audio rate of both directions, Hz
inline constexpr int FT8_SYMBOL_SAMPLES = 1920;      // samples per channel symbol at 12 kHz
inline constexpr double FT8_SYMBOL_SECONDS = 0.16;   // length of one channel symbol, s
inline constexpr double FT8_TONE_SPACING_HZ = 6.25;  // distance between adjacent tones, Hz
inline constexpr int FT8_TONE_COUNT = 8;             // tones of the 8-FSK alphabet
inline constexpr int FT8_FRAME_SYMBOLS = 79;         // channel symbols per frame
inline constexpr int FT8_DATA_SYMBOLS = 58;          // data symbols per frame (3 code bits each)
inline constexpr int FT8_SYNC_LENGTH = 7;            // symbols per Costas block
inline constexpr int FT8_SYNC_BLOCKS = 3;            // Costas blocks per frame
inline constexpr int FT8_SYNC_SPACING = 36;          // symbols from one Costas block to the next
inline constexpr int FT8_SLOT_SAMPLES = 180000;      // one 15 s slot at 12 kHz
inline constexpr int FT8_FRAME_SAMPLES = FT8_FRAME_SYMBOLS * FT8_SYMBOL_SAMPLES;  // 151 680

// Tone numbers of the seven symbols of every Costas block.
inline constexpr std::array<int, 7> FT8_COSTAS = {3, 1, 4, 0, 6, 5, 2};
// Tone that carries each 3-bit data value (Gray code).
inline constexpr std::array<int, 8> FT8_GRAY_MAP = {0, 1, 3, 2, 5, 6, 4, 7};

// Frame symbol of data symbol i (0..57): the data runs sit between the Costas blocks.
constexpr int frameSymbolOfData(int i) { return i < 29 ? i + 7 : i + 14; }

}  // namespace velkor::data::ft8
