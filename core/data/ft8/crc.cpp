// CRC-14 of the FT8 payload: polynomial 0x6757, register from 0, most significant bit
// first, no reflection, no final XOR. It covers the 77 message bits plus five zero bits.
#include <stdexcept>

#include "core/data/ft8/ft8_protocol.h"

namespace velkor::data::ft8 {

namespace {
void requireBytes(std::span<const std::uint8_t> bytes, std::size_t n, const char* what) {
  if (bytes.size() < n) throw std::out_of_range(what);
}
}  // namespace

int Ft8Protocol::computeCrc(std::span<const std::uint8_t> message, int numBits) {
  if (numBits <= 0) return 0;
  requireBytes(message, static_cast<std::size_t>((numBits + 7) / 8), "CRC input shorter than its bit count");
  unsigned r = 0;
  for (int j = 0; j < numBits; ++j) {
    if (j % 8 == 0) r ^= static_cast<unsigned>(message[static_cast<std::size_t>(j / 8)]) << 6;
    r = (r & TOPBIT) ? ((r << 1) ^ CRC_POLYNOMIAL) : (r << 1);
    r &= 0xFFFF;  // bits above 13 never feed back
  }
  return static_cast<int>(r & 0x3FFF);
}

Block91 Ft8Protocol::addCrc(std::span<const std::uint8_t> payload77) {
  requireBytes(payload77, 10, "payload needs 10 bytes");
  Block91 a{};
  for (std::size_t i = 0; i < 10; ++i) a[i] = payload77[i];
  a[9] &= 0xF8;
  a[10] = 0;
  const int c = computeCrc(a, 82);
  a[9] = static_cast<std::uint8_t>(a[9] | ((c >> 11) & 7));
  a[10] = static_cast<std::uint8_t>((c >> 3) & 0xFF);
  a[11] = static_cast<std::uint8_t>((c << 5) & 0xFF);
  return a;
}

int Ft8Protocol::extractCrc(std::span<const std::uint8_t> a91) {
  requireBytes(a91, 12, "a91 needs 12 bytes");
  return ((a91[9] & 7) << 11) | (a91[10] << 3) | (a91[11] >> 5);
}

}  // namespace velkor::data::ft8
