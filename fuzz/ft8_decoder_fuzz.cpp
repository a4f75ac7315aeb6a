// Raw audio (any bytes, as 16-bit little-endian samples at 12 kHz) through the whole FT8
// decoder: spectrogram, sync search, baseband and every candidate's decoding. The bytes are
// the slot; a shorter input is repeated until it fills one, so the noise floor is the input's
// own. (Laid into silence, as this target once did, a short input leaves the median floor of
// every bin at zero, and nothing after the sync search ever ran.)
//
// One run costs a whole slot's decoding, a few runs a second in the sanitizer build, so the
// short fuzz runs in CI leave this target out (it is built in fuzz/long/); ft8_candidate
// fuzzes the later stages there from a spectrum. For a long run by hand, the reference slots
// make good seeds, e.g.
//   build-asan/fuzz/long/ft8_decoder_fuzz -max_len=376320 -max_total_time=3600 \
//     fuzz/corpus/ft8_decoder tests/fixtures/ft8/slots
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/data/ft8/ft8_decoder.h"
#include "core/facade/ft8_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::data::ft8::Ft8Decoder;
  using velkor::facade::Ft8Bridge;
  size &= ~std::size_t(1);  // whole samples
  // Shorter than any frame: the decoder says so.
  Ft8Bridge::decodePcm(std::span<const std::uint8_t>(data, std::min<std::size_t>(size, 4096)));
  if (size == 0) return 0;
  const std::size_t slotBytes =
      std::clamp<std::size_t>(size, 2 * std::size_t(Ft8Decoder::MIN_SAMPLES), 2 * std::size_t(Ft8Decoder::MAX_SAMPLES));
  std::vector<std::uint8_t> slot(slotBytes);
  for (std::size_t i = 0; i < slotBytes; ++i) slot[i] = data[i % size];
  const auto decoded = Ft8Bridge::decodePcm(std::span<const std::uint8_t>(slot));
  if (decoded && decoded->message.empty()) __builtin_trap();
  return 0;
}
