// LDPC (174,91): systematic encoding by the generator rows and sum-product decoding over
// the sparse parity checks, with rational tanh/atanh approximations in single precision.
#include "core/data/ft8/ft8_ldpc.h"

#include <stdexcept>

#include "core/data/ft8/ldpc_tables.h"

namespace velkor::data::ft8 {

namespace {

// Tables derived once from the raw tables: the generator rows as bytes, the number of used entries
// in each check list, and for each bit the checks that contain it.
struct Tables {
  std::vector<std::array<std::uint8_t, 12>> generator;
  std::array<int, 83> nmLengths{};
  std::array<std::array<int, 3>, 174> mn{};
};

// A static local whose initialisation the language runs exactly once, even when threads race on
// the first call.
const Tables& built() {
  static const Tables t = [] {
    Tables b;
    for (auto row : tables::GENERATOR_HEX) b.generator.push_back(Ft8Ldpc::ub(row));
    // Counts how many checks are already stored for each bit; a bit keeps at most three, in rising
    // check order, and unused entries stay 0.
    std::array<int, 174> filled{};
    for (int m = 0; m < 83; ++m) {
      int len = 0;
      for (int j = 0; j < 7; ++j) {
        const int bit = tables::NM[static_cast<std::size_t>(m)][static_cast<std::size_t>(j)];
        // Zero entries pad check lists that are shorter than 7.
        if (bit == 0) continue;
        ++len;
        auto& count = filled[static_cast<std::size_t>(bit - 1)];
        // Stored 1-based (m + 1), like the entries of NM.
        if (count < 3) b.mn[static_cast<std::size_t>(bit - 1)][static_cast<std::size_t>(count++)] = m + 1;
      }
      b.nmLengths[static_cast<std::size_t>(m)] = len;
    }
    return b;
  }();
  return t;
}

// Any character that is not a hex digit reads as 0.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Rational approximation of tanh, clamped to ±1 beyond ±4.97; at x = 1 it gives 1051/1380 ≈
// 0.7616.
float tanhP(float x) {
  if (x < -4.97f) return -1.0f;
  if (x > 4.97f) return 1.0f;
  const float x2 = x * x;
  return x * (945.0f + x2 * (105.0f + x2)) / (945.0f + x2 * (420.0f + x2 * 15.0f));
}

// Rational approximation of atanh without a clamp: x = 0.5 gives ≈ 0.5493, and x = ±1 gives a
// finite ±274/120 ≈ ±2.28 instead of infinity.
float atanhP(float x) {
  const float x2 = x * x;
  return x * (945.0f + x2 * (-735.0f + x2 * 64.0f)) / (945.0f + x2 * (-1050.0f + x2 * 225.0f));
}

// XOR-folds the low byte down to bit 0, e.g. 0b1011 has three ones and gives true.
bool parity8(unsigned v) {
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return (v & 1u) != 0;
}

}  // namespace

// Spaces are skipped and every other pair of characters makes one byte; parsing stops after 12
// bytes or when fewer than two characters remain, and missing bytes stay zero.
std::array<std::uint8_t, 12> Ft8Ldpc::ub(std::string_view hexRow) {
  std::array<std::uint8_t, 12> out{};
  std::size_t k = 0;
  for (std::size_t i = 0; i + 1 < hexRow.size() && k < out.size();) {
    if (hexRow[i] == ' ') {
      ++i;
      continue;
    }
    out[k++] = static_cast<std::uint8_t>(hexDigit(hexRow[i]) * 16 + hexDigit(hexRow[i + 1]));
    i += 2;
  }
  return out;
}

const std::vector<std::array<std::uint8_t, 12>>& Ft8Ldpc::generator() { return built().generator; }
const std::array<std::array<std::uint8_t, 7>, 83>& Ft8Ldpc::nm() { return tables::NM; }
const std::array<int, 83>& Ft8Ldpc::nmLengths() { return built().nmLengths; }
const std::array<std::array<int, 3>, 174>& Ft8Ldpc::mn() { return built().mn; }

// Systematic code: the payload bytes are copied unchanged, and parity bit i is the parity of the
// payload ANDed with generator row i, placed at code bit 91 + i (i = 0 sets 0x10 of byte 11, i =
// 82 sets 0x04 of byte 21). Payload bits 91..95 must be zero, because parity bits are ORed into
// byte 11.
Ft8Ldpc::Codeword Ft8Ldpc::encode174(std::span<const std::uint8_t> payload) {
  if (payload.size() != K_BYTES) throw std::invalid_argument("FT8 LDPC expects 12 payload bytes");
  Codeword cw{};
  for (std::size_t i = 0; i < K_BYTES; ++i) cw[i] = payload[i];
  const auto& gen = generator();
  for (int i = 0; i < M; ++i) {
    bool p = false;
    for (std::size_t k = 0; k < K_BYTES; ++k) p ^= parity8(payload[k] & gen[static_cast<std::size_t>(i)][k]);
    if (p) {
      const int bit = K + i;
      cw[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    }
  }
  return cw;
}

// NM entries are 1-based, hence the - 1; only the first 174 bits are read.
int Ft8Ldpc::checkCodeword(std::span<const bool> bits) {
  if (bits.size() < static_cast<std::size_t>(N)) throw std::out_of_range("checkCodeword needs 174 bits");
  const auto& lens = nmLengths();
  int errors = 0;
  for (std::size_t m = 0; m < M; ++m) {
    bool x = false;
    for (int j = 0; j < lens[m]; ++j) x ^= bits[tables::NM[m][static_cast<std::size_t>(j)] - 1u];
    if (x) ++errors;
  }
  return errors;
}

// tov holds the check-to-bit message for each of a bit's three checks; toc holds tanh(-t/2) of the
// bit-to-check message for each check's bits.
std::pair<int, Ft8Ldpc::HardBits> Ft8Ldpc::bpDecode(std::span<const float> log174, int maxIter) {
  if (log174.size() < static_cast<std::size_t>(N)) throw std::out_of_range("bpDecode needs 174 values");
  const auto& lens = nmLengths();
  const auto& mnTab = mn();
  std::array<std::array<float, 3>, N> tov{};
  std::array<std::array<float, 7>, M> toc{};
  int best = M;
  HardBits bestWord{};
  HardBits decision{};
  for (int iter = 0; iter < maxIter; ++iter) {
    bool any = false;
    for (std::size_t n = 0; n < N; ++n) {
      // On the first pass tov is zero, so the decision rests on the channel values alone.
      decision[n] = log174[n] + tov[n][0] + tov[n][1] + tov[n][2] > 0.0f;
      any = any || decision[n];
    }
    // An all-zero word satisfies every check trivially, so it stops the search without being
    // recorded; if this happens first, the result is 83 with all bits false.
    if (!any) break;
    const int e = checkCodeword(decision);
    // Only a strict improvement replaces the stored word, so on a tie the earlier word is kept.
    if (e < best) {
      best = e;
      bestWord = decision;
      if (e == 0) break;
    }
    for (std::size_t m = 0; m < M; ++m) {
      for (int j = 0; j < lens[m]; ++j) {
        const std::size_t n = tables::NM[m][static_cast<std::size_t>(j)] - 1u;
        float t = log174[n];
        for (std::size_t k = 0; k < 3; ++k)
          if (mnTab[n][k] != static_cast<int>(m) + 1) t += tov[n][k];
        toc[m][static_cast<std::size_t>(j)] = tanhP(-t / 2.0f);
      }
    }
    for (std::size_t n = 0; n < N; ++n) {
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t m = static_cast<std::size_t>(mnTab[n][k] - 1);
        float p = 1.0f;
        for (int j = 0; j < lens[m]; ++j)
          if (tables::NM[m][static_cast<std::size_t>(j)] - 1u != n) p *= toc[m][static_cast<std::size_t>(j)];
        tov[n][k] = -2.0f * atanhP(p);
      }
    }
  }
  // With maxIter of 0 or less, this is 83 with all bits false.
  return {best, bestWord};
}

// infoBits goes into bytes 4..11, top byte first, while bytes 0..3 stay zero; code bit i lands at
// bit i % 64 of word i / 64, e.g. code bit 70 becomes bit 6 of out[1].
std::array<std::uint64_t, 3> Ft8Ldpc::encode(std::uint64_t infoBits) {
  std::array<std::uint8_t, 12> block{};
  for (int i = 0; i < 8; ++i)
    block[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(infoBits >> (56 - 8 * i));
  const Codeword cw = encode174(block);
  std::array<std::uint64_t, 3> out{};
  for (int i = 0; i < N; ++i) {
    if ((cw[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1u)
      out[static_cast<std::size_t>(i / 64)] |= 1ULL << (i % 64);
  }
  return out;
}

}  // namespace velkor::data::ft8
