/*
 * Checks Ft8Ldpc: its generator and check tables against fixed entries, the 174-bit encoding of a
 * known 91-bit block, parity checks on encoded and corrupted words, and belief-propagation
 * decoding of clean, noisy and degenerate log-likelihoods. bitsOf unpacks the 22-byte codeword
 * into 174 bits, most significant bit first.
 */
#include "core/data/ft8/ft8_ldpc.h"

#include <random>

#include <gtest/gtest.h>

#include "core/data/ft8/ft8_protocol.h"

namespace velkor::data::ft8 {
namespace {

Ft8Ldpc::HardBits bitsOf(const Ft8Ldpc::Codeword& cw) {
  Ft8Ldpc::HardBits b{};
  for (int i = 0; i < Ft8Ldpc::N; ++i)
    b[static_cast<std::size_t>(i)] = (cw[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1;
  return b;
}

const Ft8Ldpc::Codeword& knownWord() {
  // These 12 bytes are the 91-bit block of "CQ BH4XYZ OM44" with its CRC, the same bytes
  // KnownPayloadAndCrc expects.
  static const Ft8Ldpc::Codeword cw = Ft8Ldpc::encode174(
      std::array<std::uint8_t, 12>{0x00, 0x00, 0x00, 0x22, 0xD2, 0xBE, 0x73, 0x99, 0xD3, 0x0C, 0x89, 0x80});
  return cw;
}

TEST(Ft8LdpcTest, TablesAreThePublishedOnes) {
  EXPECT_EQ(Ft8Ldpc::generator().front(), Ft8Ldpc::ub("83 29 CE 11 BF 31 EA F5 09 F2 7F C0"));
  EXPECT_EQ(Ft8Ldpc::generator().back(), Ft8Ldpc::ub("60 8C C8 57 59 4B FB B5 5D 69 60 00"));
  EXPECT_EQ(Ft8Ldpc::nm()[0], (std::array<std::uint8_t, 7>{4, 31, 59, 91, 92, 96, 153}));
  // Row 1 lists six checks, so its seventh entry is a 0 filler.
  EXPECT_EQ(Ft8Ldpc::nm()[1], (std::array<std::uint8_t, 7>{5, 32, 60, 93, 115, 146, 0}));
  int sixes = 0;
  for (int len : Ft8Ldpc::nmLengths()) sixes += len == 6;
  // Fifty-nine rows of nm have six entries; the rest have seven.
  EXPECT_EQ(sixes, 59);
  for (const auto& checks : Ft8Ldpc::mn()) {
    // Each bit's three check indices must be positive and strictly increasing.
    EXPECT_GT(checks[0], 0);
    EXPECT_LT(checks[0], checks[1]);
    EXPECT_LT(checks[1], checks[2]);
  }
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Ft8Ldpc::GRAY_MAP[static_cast<std::size_t>(Ft8Ldpc::GRAY_MAP_INV[static_cast<std::size_t>(i)])], i);
}

TEST(Ft8LdpcTest, EncodesTheKnownWordAndEveryWordPassesTheChecks) {
  // The first 11 bytes repeat the input. 0x9A begins with 100, as 0x80 does, which completes the
  // 91 message bits; the rest is parity.
  const Ft8Ldpc::Codeword expected = {0x00, 0x00, 0x00, 0x22, 0xD2, 0xBE, 0x73, 0x99, 0xD3, 0x0C, 0x89,
                                      0x9A, 0x64, 0x25, 0xEA, 0x01, 0x16, 0x7D, 0xD2, 0x4C, 0xF8, 0xD4};
  EXPECT_EQ(knownWord(), expected);
  auto bits = bitsOf(knownWord());
  EXPECT_EQ(Ft8Ldpc::checkCodeword(bits), 0);
  for (int i = 0; i < Ft8Ldpc::N; ++i) {
    bits[static_cast<std::size_t>(i)] = !bits[static_cast<std::size_t>(i)];
    // Every single flipped bit breaks exactly 3 checks, so each bit takes part in three parity
    // checks.
    EXPECT_EQ(Ft8Ldpc::checkCodeword(bits), 3) << i;
    bits[static_cast<std::size_t>(i)] = !bits[static_cast<std::size_t>(i)];
  }
  std::mt19937 rng(3);
  for (int k = 0; k < 200; ++k) {
    Payload77 p{};
    for (auto& b : p) b = static_cast<std::uint8_t>(rng());
    // Bytes 0–8 plus the top five bits of byte 9 are the 77 payload bits; the low three bits are
    // cleared.
    p[9] &= 0xF8;
    EXPECT_EQ(Ft8Ldpc::checkCodeword(bitsOf(Ft8Ldpc::encode174(Ft8Protocol::addCrc(p)))), 0);
  }
  // A zero block encodes to the zero codeword.
  EXPECT_EQ(Ft8Ldpc::encode174(std::array<std::uint8_t, 12>{}), Ft8Ldpc::Codeword{});
  EXPECT_THROW(Ft8Ldpc::encode174(std::array<std::uint8_t, 11>{}), std::invalid_argument);
  EXPECT_THROW(Ft8Ldpc::encode174(std::array<std::uint8_t, 13>{}), std::invalid_argument);
  EXPECT_EQ(Ft8Ldpc::encode(0), (std::array<std::uint64_t, 3>{0, 0, 0}));
}

TEST(Ft8LdpcTest, BeliefPropagation) {
  const auto bits = bitsOf(knownWord());
  std::array<float, 174> clean{};
  for (int i = 0; i < 174; ++i) clean[static_cast<std::size_t>(i)] = bits[static_cast<std::size_t>(i)] ? 4.0f : -4.0f;
  auto [errors, word] = Ft8Ldpc::bpDecode(clean, 25);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(word, bits);

  const auto none = Ft8Ldpc::bpDecode(clean, 0);
  // 83 is 174 − 91, the number of parity checks. With no iterations, bpDecode reports all of them
  // and returns an all-zero word.
  EXPECT_EQ(none.first, 83);
  EXPECT_EQ(none.second, Ft8Ldpc::HardBits{});
  std::array<float, 174> negative;
  negative.fill(-1.0f);
  EXPECT_EQ(Ft8Ldpc::bpDecode(negative, 25).first, 83);

  // Noisy log-likelihoods (about 7 % hard errors) still decode to the sent word.
  std::mt19937 rng(11);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  int decoded = 0;
  for (int trial = 0; trial < 20; ++trial) {
    std::array<float, 174> soft{};
    for (int i = 0; i < 174; ++i)
      soft[static_cast<std::size_t>(i)] = 3.0f * ((bits[static_cast<std::size_t>(i)] ? 1.5f : -1.5f) + noise(rng));
    const auto r = Ft8Ldpc::bpDecode(soft, 25);
    decoded += r.first == 0 && r.second == bits;
  }
  EXPECT_GE(decoded, 18);
  const std::array<float, 173> tooShort{};
  // An input of 173 values, one short of 174, must throw.
  EXPECT_THROW(Ft8Ldpc::bpDecode(tooShort, 5), std::out_of_range);
}

}  // namespace
}  // namespace velkor::data::ft8
