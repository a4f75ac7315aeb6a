// Raw audio (any bytes, as 16-bit little-endian samples at 12 kHz) through the FT8 decoder.
// The bytes are laid into a slot of silence where a frame would start, and the slot is
// decoded whole: a decode is then a real text of the alphabet. A slot is the least the
// decoder reads; inputs are kept short so each run gets to the sync search and the LDPC
// decoder quickly rather than carrying seconds of audio.
#include "core/data/ft8/ft8_decoder.h"
#include "core/facade/ft8_bridge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr std::size_t MAX_BYTES = 8192;  // a third of a second of audio

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::data::ft8::Ft8Decoder;
  size = std::min(size, MAX_BYTES);
  // Whole slot, the fuzzed audio half a second in, where a sender's frame begins.
  std::vector<std::uint8_t> slot(2 * std::size_t(Ft8Decoder::MIN_SAMPLES), 0);
  std::copy(data, data + size, slot.begin() + 2 * 6000);
  const auto decoded = velkor::facade::Ft8Bridge::decodePcm(std::span<const std::uint8_t>(slot));
  if (decoded && decoded->message.empty()) __builtin_trap();
  // The same bytes alone, shorter than any frame.
  velkor::facade::Ft8Bridge::decodePcm(std::span<const std::uint8_t>(data, size));
  return 0;
}
