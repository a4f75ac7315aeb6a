#pragma once
// The app's one door to the FT8 codec. PCM is mono, 12 000 Hz, signed 16-bit little-endian
// without header; a transmit slot is 360 000 bytes. Stateless, synchronous, reentrant;
// never throws: failures are an absent result or an empty buffer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::facade {

struct Ft8DecodedMessage {
  std::string message;   // decoded text
  std::int32_t snr = 0;  // dB in 2500 Hz, truncated toward zero
  double dtSeconds = 0;  // frame start from the recording's start, s
  double freqHz = 0;     // tone 0, Hz
  std::string rawHex;    // ten payload bytes, 20 lowercase hexadecimal digits
  bool operator==(const Ft8DecodedMessage&) const = default;
};

std::string toString(const Ft8DecodedMessage& m);

class Ft8Bridge {
 public:
  static constexpr std::int32_t SAMPLE_RATE = 12000;  // PCM rate, Hz
  static constexpr double SLOT_SECONDS = 15.0;        // one slot, s
  // Where the signal lies in a transmit slot of encodeToPcm: its first sample (after 1.18 s
  // of silence) and its length (79 symbols), in samples. By the protocol the signal starts
  // 0.5 s after the slot boundary, so a player times this part, not the whole slot.
  static constexpr std::size_t SIGNAL_START_SAMPLE = 14160;
  static constexpr std::size_t SIGNAL_SAMPLES = 151680;

  // True exactly when the text can be sent as an FT8 message.
  static bool canPack(std::string_view message);
  // The best CRC-valid message of the recording, or nothing. An odd last byte is ignored.
  static std::optional<Ft8DecodedMessage> decodePcm(std::span<const std::uint8_t> bytes);
  // One transmit slot (360 000 bytes), or an empty buffer for a text that cannot be sent.
  // callsign and grid do not change the signal.
  static std::vector<std::uint8_t> encodeToPcm(std::string_view message, std::string_view callsign,
                                               std::string_view grid);
};

}  // namespace velkor::facade
