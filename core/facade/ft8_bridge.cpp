#include "core/facade/ft8_bridge.h"

#include <algorithm>
#include <cmath>

#include "core/data/ft8/ft8_decoder.h"
#include "core/data/ft8/ft8_encoder.h"
#include "core/data/ft8/ft8_protocol.h"
#include "core/shared/text/text.h"

namespace velkor::facade {

namespace text = shared::text;

using data::ft8::Ft8Decoder;
using data::ft8::Ft8Encoder;
using data::ft8::Ft8Protocol;

static_assert(Ft8Bridge::SIGNAL_START_SAMPLE == Ft8Encoder::FRAME_START_SAMPLE);
static_assert(Ft8Bridge::SIGNAL_SAMPLES == std::size_t(Ft8Encoder::NUM_TONES) * Ft8Encoder::SYMBOL_PERIOD_SAMPLES);

std::string toString(const Ft8DecodedMessage& m) {
  return "Ft8DecodedMessage(message=" + m.message + ", snr=" + std::to_string(m.snr) +
         ", dtSeconds=" + text::formatDouble(m.dtSeconds) + ", freqHz=" + text::formatDouble(m.freqHz) +
         ", rawHex=" + m.rawHex + ")";
}

bool Ft8Bridge::canPack(std::string_view message) { return Ft8Protocol::packMessage(message).has_value(); }

std::optional<Ft8DecodedMessage> Ft8Bridge::decodePcm(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  // The decoder never looks past its window: convert no more than that of a long buffer.
  const std::size_t n = std::min(bytes.size() / 2, static_cast<std::size_t>(Ft8Decoder::MAX_SAMPLES));
  std::vector<std::int16_t> samples(n);
  for (std::size_t i = 0; i < n; ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  const auto r = Ft8Decoder::decode(samples);
  if (!r.success) return std::nullopt;
  return Ft8DecodedMessage{r.messageText, text::saturatingToInt32(r.snr), static_cast<double>(r.dt),
                           static_cast<double>(r.freqHz), r.raw77Hex};
}

std::vector<std::uint8_t> Ft8Bridge::encodeToPcm(std::string_view message, std::string_view callsign,
                                                 std::string_view grid) {
  const auto samples = Ft8Encoder::encodeToPcm(message, callsign, grid);
  std::vector<std::uint8_t> out(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    out[2 * i] = static_cast<std::uint8_t>(samples[i] & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>((samples[i] >> 8) & 0xFF);
  }
  return out;
}

}  // namespace velkor::facade
