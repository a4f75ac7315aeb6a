/*
 * Converts between the app's PCM byte buffers and float samples in either direction; the two
 * functions share no state and each returns a fresh vector.
 */
#include "core/shared/pcm16.h"

#include <algorithm>

#include "core/shared/text/text.h"

namespace velkor::shared {

std::vector<float> pcm16ToFloats(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size() / 2;
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Low byte first, then high; the round trip through uint16 to int16 makes 0xFF 0xFF read as
    // -1, and dividing by 32768 maps -32768 to exactly -1.0.
    const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    out[i] = static_cast<float>(v) / 32768.0f;
  }
  return out;
}

std::vector<std::uint8_t> floatsToPcm16(std::span<const float> samples) {
  std::vector<std::uint8_t> out(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float scaled = samples[i] * 32767.0f;
    const std::int32_t v = std::clamp(text::saturatingToInt32(scaled), -32768, 32767);
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    out[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
  }
  return out;
}

}  // namespace velkor::shared
