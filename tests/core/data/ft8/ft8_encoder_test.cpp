/*
 * Checks the PCM slot that Ft8Encoder::encodeToPcm builds: its length, its silent margins, its
 * peak level, the Costas tones measured one DFT bin at a time, and empty output for text that
 * cannot be packed.
 */
#include "core/data/ft8/ft8_encoder.h"

#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "core/data/ft8/ft8_constants.h"

namespace velkor::data::ft8 {
namespace {

// Power of the samples [from, from + n) at frequency hz.
double powerAt(const std::vector<std::int16_t>& x, int from, int n, double hz) {
  std::complex<double> acc;
  for (int i = 0; i < n; ++i)
    acc += static_cast<double>(x[static_cast<std::size_t>(from + i)]) * std::polar(1.0, -2.0 * M_PI * hz * i / 12000.0);
  return std::norm(acc);
}

TEST(Ft8EncoderTest, SlotLayout) {
  const auto pcm = Ft8Encoder::encodeToPcm("CQ K1ABC FN42");
  ASSERT_EQ(pcm.size(), 180000u);
  // 180000 samples are 15 s at 12000 Hz. The frame spans samples 14160 to 14160 + 79 × 1920 =
  // 165840, and the checked ranges include indices 14160 and 165839, so the frame's edge samples
  // must be zero too.
  for (int i = 0; i <= 14160; ++i) ASSERT_EQ(pcm[static_cast<std::size_t>(i)], 0) << i;
  for (int i = 165839; i < 180000; ++i) ASSERT_EQ(pcm[static_cast<std::size_t>(i)], 0) << i;
  int peak = 0;
  for (auto s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_LE(peak, 32000);
  EXPECT_GT(peak, 31000);
  EXPECT_EQ(pcm, Ft8Encoder::encodeToPcm("CQ K1ABC FN42", "BH4XYZ", "OM44"));
}

// Symbols 0, 36 and 72 sound the first Costas tone (3) at 1000 + 3 * 6.25 Hz.
TEST(Ft8EncoderTest, CostasTonesAtTheirFrequencies) {
  const auto pcm = Ft8Encoder::encodeToPcm("K1ABC W9XYZ RR73");
  for (int block : {0, 36, 72}) {
    for (int k = 0; k < 7; ++k) {
      const int from = 14160 + (block + k) * 1920;
      const int sent = FT8_COSTAS[static_cast<std::size_t>(k)];
      const double on = powerAt(pcm, from, 1920, 1000.0 + 6.25 * sent);
      for (int other = 0; other < 8; ++other) {
        if (other == sent) continue;
        // The sent tone must carry at least 20 times the power of each of the seven other tones.
        EXPECT_GT(on, 20 * powerAt(pcm, from, 1920, 1000.0 + 6.25 * other)) << block << " " << k;
      }
    }
  }
}

TEST(Ft8EncoderTest, UnsendableTextGivesNoSamples) {
  EXPECT_TRUE(Ft8Encoder::encodeToPcm("").empty());
  // Twenty characters exceed the 13 that free text holds.
  EXPECT_TRUE(Ft8Encoder::encodeToPcm("THIS IS FAR TOO LONG").empty());
  EXPECT_TRUE(Ft8Encoder::encodeToPcm("你好").empty());
}

}  // namespace
}  // namespace velkor::data::ft8
