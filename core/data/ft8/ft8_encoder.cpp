/*
 * Turns a message into a 15 s slot of 16-bit FT8 audio. The text is packed, given its CRC-14 and
 * LDPC-encoded, and the 174 code bits become 79 tones with the Costas blocks interleaved.
 * synthGfsk writes those tones as continuous-phase, Gaussian-smoothed FSK into a zeroed float
 * slot, which is then scaled and clamped to int16. tonesFromCodeword also works on its own: it
 * accepts any buffer of at least 22 bytes and rebuilds the tone sequence.
 */
#include "core/data/ft8/ft8_encoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/data/ft8/ft8_ldpc.h"
#include "core/data/ft8/ft8_protocol.h"
#include "core/shared/text/text.h"

namespace velkor::data::ft8 {

namespace {

constexpr float TWO_PI = 6.2831855f;  // 2*pi in single precision
// pi * sqrt(2 / ln 2): the Gaussian pulse constant per unit of BT.
constexpr float GAUSS_K_PER_BT = 5.336446f;

// Abramowitz and Stegun 7.1.26.
float erfApprox(float x) {
  // erf is odd, so the approximation is computed for |x| and the sign is restored at the end.
  const float ax = std::fabs(x);
  const float u = 1.0f / (1.0f + 0.3275911f * ax);
  const float poly = u * (0.2548296f + u * (-0.28449672f + u * (1.4214138f + u * (-1.4531521f + u * 1.0614054f))));
  const float y = 1.0f - poly * std::exp(-x * x);
  return x < 0 ? -y : y;
}

}  // namespace

std::vector<std::int16_t> Ft8Encoder::encodeToPcm(std::string_view messageText, std::string_view, std::string_view) {
  const auto payload = Ft8Protocol::packMessage(messageText);
  // A message that does not pack gives an empty vector, not a silent slot.
  if (!payload) return {};
  const Block91 a91 = Ft8Protocol::addCrc(*payload);
  const auto codeword = Ft8Ldpc::encode174(a91);
  const std::vector<int> tones = tonesFromCodeword(codeword);
  // The whole slot starts at zero, so the samples before FRAME_START_SAMPLE and after the frame
  // stay silent.
  std::vector<float> buffer(FT8_SLOT_SAMPLES, 0.0f);
  synthGfsk(tones, BASE_FREQ_HZ, SAMPLE_RATE, buffer, FRAME_START_SAMPLE);
  std::vector<std::int16_t> out(buffer.size());
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const std::int64_t v = shared::text::saturatingToInt64(static_cast<double>(buffer[i]) * PEAK_AMPLITUDE);
    // Clamping keeps a sample beyond full scale from wrapping around in the int16 cast.
    out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
  }
  return out;
}

std::vector<int> Ft8Encoder::tonesFromCodeword(std::span<const std::uint8_t> codeword) {
  // 174 bits need 22 bytes. Bits are read most significant first within each byte.
  if (codeword.size() * 8 < static_cast<std::size_t>(Ft8Ldpc::N)) throw std::out_of_range("code word needs 174 bits");
  std::vector<int> tones(FT8_FRAME_SYMBOLS);
  int bit = 0;
  auto next = [&]() {
    const int b = (codeword[static_cast<std::size_t>(bit / 8)] >> (7 - bit % 8)) & 1;
    ++bit;
    return b;
  };
  for (int s = 0; s < FT8_FRAME_SYMBOLS; ++s) {
    // Symbols 0-6, 36-42 and 72-78 open a 36-symbol block and carry the Costas tones. The 58
    // symbols between them take three code bits each, so all 174 bits are used. For example, bits
    // 1, 0, 1 give index 5, which maps to tone 6.
    const int block = s / FT8_SYNC_SPACING;
    const int inBlock = s - block * FT8_SYNC_SPACING;
    if (inBlock < FT8_SYNC_LENGTH) {
      tones[static_cast<std::size_t>(s)] = FT8_COSTAS[static_cast<std::size_t>(inBlock)];
    } else {
      const int b0 = next();
      const int b1 = next();
      const int b2 = next();
      tones[static_cast<std::size_t>(s)] = FT8_GRAY_MAP[static_cast<std::size_t>(4 * b0 + 2 * b1 + b2)];
    }
  }
  return tones;
}

void Ft8Encoder::synthGfsk(std::span<const int> symbols, float f0, int signalRate, std::span<float> signal,
                           int offset) {
  // This is the number of samples per symbol, rounded to the nearest integer. The writes are not
  // bounds-checked, so signal must hold offset + nsym * nsps samples.
  const int nsps = static_cast<int>(static_cast<float>(signalRate) * SYMBOL_PERIOD + 0.5f);
  const int nsym = static_cast<int>(symbols.size());
  if (nsym == 0 || nsps <= 0) return;
  const int nwave = nsym * nsps;
  const float hmod = TWO_PI / static_cast<float>(nsps);
  // Each entry is the phase step per sample, starting at the carrier f0, with one spare symbol of
  // room before and after the frame.
  std::vector<float> increment(static_cast<std::size_t>(nsps) * static_cast<std::size_t>(nsym + 2),
                               TWO_PI * f0 / static_cast<float>(signalRate));
  // The pulse spans three symbols: a one-symbol rectangle smoothed by a Gaussian with product
  // SYMBOL_BT, centred at 1.5 symbols.
  std::vector<float> pulse(static_cast<std::size_t>(3 * nsps));
  const float k = GAUSS_K_PER_BT * SYMBOL_BT;
  for (int j = 0; j < 3 * nsps; ++j) {
    const float t = static_cast<float>(j) / static_cast<float>(nsps) - 1.5f;
    pulse[static_cast<std::size_t>(j)] = (erfApprox(k * (t + 0.5f)) - erfApprox(k * (t - 0.5f))) / 2.0f;
  }
  for (int i = 0; i < nsym; ++i) {
    const float step = hmod * static_cast<float>(symbols[static_cast<std::size_t>(i)]);
    for (int j = 0; j < 3 * nsps; ++j)
      increment[static_cast<std::size_t>(i * nsps + j)] += step * pulse[static_cast<std::size_t>(j)];
  }
  const float first = hmod * static_cast<float>(symbols.front());
  const float last = hmod * static_cast<float>(symbols.back());
  for (int j = 0; j < 2 * nsps; ++j) {
    // Dummy symbols carrying the first and last tones sit just outside the frame. At both edges
    // the frequency therefore settles on those tones instead of sliding back toward f0.
    increment[static_cast<std::size_t>(j)] += first * pulse[static_cast<std::size_t>(j + nsps)];
    increment[static_cast<std::size_t>(j + nsym * nsps)] += last * pulse[static_cast<std::size_t>(j)];
  }
  float phi = 0.0f;
  // Reading at kk + nsps skips the leading spare symbol, so sample kk of symbol i sees the middle
  // third of its own pulse.
  for (int kk = 0; kk < nwave; ++kk) {
    signal[static_cast<std::size_t>(offset + kk)] = std::sin(phi);
    // The floating remainder by 2*pi, computed only when it changes anything (fmod is
    // the slowest step of the loop otherwise).
    phi += increment[static_cast<std::size_t>(kk + nsps)];
    if (phi >= TWO_PI || phi <= -TWO_PI) phi = std::fmod(phi, TWO_PI);
  }
  // Applies a raised-cosine ramp over the first and last nsps / 8 samples, starting from zero. For
  // example, 1920 samples per symbol give 240-sample ramps.
  if (nsps >= 8) {
    const int n = nsps / 8;
    for (int i = 0; i < n; ++i) {
      const float env = (1.0f - std::cos(TWO_PI * static_cast<float>(i) / static_cast<float>(2 * n))) / 2.0f;
      signal[static_cast<std::size_t>(offset + i)] *= env;
      signal[static_cast<std::size_t>(offset + nwave - 1 - i)] *= env;
    }
  }
}

}  // namespace velkor::data::ft8
