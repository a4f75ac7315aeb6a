// The FT8 decoder's later stages on hostile input: one sync position, anywhere the
// candidate search can put one, and the slot spectrum around it go through fine tuning,
// symbol extraction, soft bits, LDPC, CRC-14, unpacking and the SNR measurement, as
// Ft8Decoder::decode takes every candidate. A whole slot of audio costs a spectrogram,
// the full sync search and a 192 000-point FFT before any of this; starting from the
// spectrum costs one candidate. (ft8_slot_fuzz feeds raw audio through all of it.)
//
// Input: byte 0 start position in half symbols from the earliest (mod 60); bytes 1-2 tone
// 0 in half bins above 200 Hz (little-endian, mod 884); byte 3 the recording's length
// between one frame and the most the decoder reads; byte 4 a power-of-two scale; then
// (re, im) signed-byte pairs, slot-spectrum bins from 3700 below tone 0 upwards (8200 at
// most: the signal's band and the noise bands 100 and 200 Hz either side).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/data/ft8/baseband.h"
#include "core/data/ft8/ft8_decoder.h"
#include "core/data/ft8/waterfall.h"

namespace {

using velkor::data::ft8::Baseband;
using velkor::data::ft8::Ft8Decoder;
using velkor::data::ft8::Waterfall;

constexpr std::size_t HEADER = 5;  // position, length and scale bytes
constexpr int START_POSITIONS = 2 * (Ft8Decoder::MAX_TIME_OFFSET - Ft8Decoder::MIN_TIME_OFFSET) + 2;
constexpr int TONE_POSITIONS = 2 * Ft8Decoder::MAX_FREQ_OFFSET + 2;
constexpr int FIRST_BIN_BELOW = 3700;   // first input bin, slot-FFT bins below tone 0
constexpr std::size_t MAX_BINS = 8200;  // up to the top of the noise band 200 Hz above
constexpr int SCALE_STEPS = 27;         // scales 2^-16 ... 2^10: |bin| up to what 16-bit audio gives

}  // namespace

// Every run allocates some 200 KB of buffers; behind the default 256 MB quarantine each of
// them is fresh memory, and the page faults took more time than the decoding. 16 MB still
// holds the frees of dozens of runs, so a use after free within a run is caught as before.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < HEADER) return 0;
  const int j0 = 2 * Ft8Decoder::MIN_TIME_OFFSET + data[0] % START_POSITIONS;
  const int half = (data[1] | (data[2] << 8)) % TONE_POSITIONS;
  const std::size_t samples =
      Ft8Decoder::MIN_SAMPLES + std::size_t(data[3]) * (Ft8Decoder::MAX_SAMPLES - Ft8Decoder::MIN_SAMPLES) / 255;
  const float scale = std::ldexp(1.0f, data[4] % SCALE_STEPS - 16);

  // The candidate as the sync search reports it (a start before the recording rounds down).
  Ft8Decoder::Candidate c;
  c.timeOffset = j0 >= 0 ? j0 / 2 : -((-j0 + 1) / 2);
  c.timeSub = j0 - 2 * c.timeOffset;
  c.freqOffset = half / 2;
  c.freqSub = half % 2;
  c.score = Ft8Decoder::SYNC_THRESHOLD;

  const float toneHz = Waterfall::LOW_HZ + Waterfall::BIN_HZ * static_cast<float>(half);
  const int first = static_cast<int>(std::lround(toneHz / Baseband::SLOT_BIN_HZ)) - FIRST_BIN_BELOW;
  const std::size_t count = std::min((size - HEADER) / 2, MAX_BINS);
  std::vector<std::complex<float>> bins;
  bins.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    bins.emplace_back(scale * static_cast<std::int8_t>(data[HEADER + 2 * i]),
                      scale * static_cast<std::int8_t>(data[HEADER + 2 * i + 1]));
  const auto r = Ft8Decoder::decodeCandidate(Baseband(std::move(bins), first, samples), c);
  if (!r) return 0;
  // A decode is a whole message found where the candidate pointed.
  if (!r->success || !r->crcValid || r->messageText.empty() || r->raw77Hex.size() != 20) __builtin_trap();
  if (!std::isfinite(r->dt) || std::fabs(r->freqHz - toneHz) > 2.0f || std::isnan(r->snr)) __builtin_trap();
  return 0;
}
