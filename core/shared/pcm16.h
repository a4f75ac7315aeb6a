#pragma once
// The PCM byte buffer that crosses between the app and the SSTV / HF fax codecs: mono,
// signed 16-bit little-endian samples back to back, no header.

#include <cstdint>
#include <span>
#include <vector>

namespace velkor::shared {

// floor(length / 2) samples, each v / 32768; a trailing odd byte is ignored.
std::vector<float> pcm16ToFloats(std::span<const std::uint8_t> bytes);
// s × 32767 in single precision, truncated toward zero (NaN → 0), clamped to 16 bits.
std::vector<std::uint8_t> floatsToPcm16(std::span<const float> samples);

}  // namespace velkor::shared
