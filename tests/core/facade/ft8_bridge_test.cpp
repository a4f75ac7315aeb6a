/*
 * Tests the FT8 bridge over byte buffers: encodeToPcm returns a whole slot as 16-bit little-endian
 * PCM, canPack matches whether encoding succeeds, and decodePcm returns an optional message. It is
 * absent for short, silent or noise-only input. noisySlot builds its input by encoding with
 * Ft8Encoder, adding noise through the shared FT8 test support and packing the samples with
 * toBytes.
 */
#include "core/facade/ft8_bridge.h"

#include <gtest/gtest.h>

#include "core/data/ft8/ft8_encoder.h"
#include "tests/core/data/ft8/ft8_test_support.h"

namespace velkor::facade {
namespace {

// Writes the low byte first. For example, -2 (0xFFFE) becomes FE, FF, because the shift and mask
// extract the high byte of the two's-complement value.
std::vector<std::uint8_t> toBytes(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  for (auto s : samples) {
    out.push_back(static_cast<std::uint8_t>(s & 0xFF));
    out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
  }
  return out;
}

std::vector<std::uint8_t> noisySlot(const char* message, double snr, unsigned seed) {
  return toBytes(data::ft8::testing::withNoise(data::ft8::Ft8Encoder::encodeToPcm(message), snr, 1036.0, seed));
}

TEST(Ft8BridgeTest, EncodesLittleEndianSlots) {
  const auto bytes = Ft8Bridge::encodeToPcm("CQ BH4XYZ OM44", "BH4XYZ", "OM44");
  // 360000 bytes is 180000 samples, which is 15 s at the 12000 Hz rate also used below.
  ASSERT_EQ(bytes.size(), 360000u);
  EXPECT_EQ(bytes, toBytes(data::ft8::Ft8Encoder::encodeToPcm("CQ BH4XYZ OM44")));
  // The call-sign and grid arguments do not change the audio for this message, whether they are
  // empty or set to other values.
  EXPECT_EQ(bytes, Ft8Bridge::encodeToPcm("CQ BH4XYZ OM44", "", ""));
  EXPECT_EQ(bytes, Ft8Bridge::encodeToPcm("CQ BH4XYZ OM44", "K1ABC", "FN42"));
}

// canPack agrees with encodeToPcm for texts that can and cannot be sent.
TEST(Ft8BridgeTest, CanPackAgreesWithEncode) {
  const char* texts[] = {"CQ BH4XYZ OM44",
                         "K1ABC W9XYZ -10",
                         "HELLO WORLD",
                         "cq bh4xyz om44",
                         "",
                         "   ",
                         "FREE TEXT TOO LONG",
                         "K1ABC\tW9XYZ",
                         "你好",
                         "K1ABC W9XYZ FN42 X",
                         "K1ABC W9XYZ +50"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    // For every text, canPack must be true exactly when encodeToPcm gives a non-empty buffer. The
    // list includes lowercase, empty, whitespace-only, tab-separated, non-ASCII and over-long
    // texts.
    EXPECT_EQ(Ft8Bridge::canPack(t), !Ft8Bridge::encodeToPcm(t, "", "").empty());
  }
  EXPECT_TRUE(Ft8Bridge::canPack("cq bh4xyz om44"));
  EXPECT_FALSE(Ft8Bridge::canPack(""));
}

TEST(Ft8BridgeTest, DecodesASlot) {
  const auto r = Ft8Bridge::decodePcm(noisySlot("K1ABC W9XYZ R-09", -12.0, 21));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->message, "K1ABC W9XYZ R-09");
  EXPECT_NEAR(r->snr, -12, 2);
  EXPECT_NEAR(r->dtSeconds, 1.18, 0.02);
  EXPECT_NEAR(r->freqHz, 1000.0, 0.3);
  EXPECT_EQ(r->rawHex.size(), 20u);
  EXPECT_NE(toString(*r).find("Ft8DecodedMessage(message=K1ABC W9XYZ R-09, snr="), std::string::npos);
}

TEST(Ft8BridgeTest, ShortAndOddBuffers) {
  // No buffer of these sizes, made of repeated 0x55 bytes, yields a message; this includes sizes
  // below one sample and odd sizes.
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 1000u, 303359u})
    EXPECT_FALSE(Ft8Bridge::decodePcm(std::vector<std::uint8_t>(n, 0x55)).has_value()) << n;
  auto slot = noisySlot("CQ K1ABC FN42", -8.0, 22);
  const auto even = Ft8Bridge::decodePcm(slot);
  ASSERT_TRUE(even.has_value());
  // A trailing odd byte is dropped, so the result stays equal to the even-length decode.
  slot.push_back(0x7F);
  EXPECT_EQ(Ft8Bridge::decodePcm(slot), even);
}

// Ten minutes of audio decode like their first slot, reading only what the decoder needs.
TEST(Ft8BridgeTest, LongRecordingStaysBounded) {
  auto slot = noisySlot("CQ K1ABC FN42", -8.0, 23);
  const auto first = Ft8Bridge::decodePcm(slot);
  ASSERT_TRUE(first.has_value());
  // Ten minutes of 12000 Hz 16-bit audio (14.4 million bytes, all zero), with the noisy slot
  // copied to its start. It must decode exactly like that slot alone.
  std::vector<std::uint8_t> tenMinutes(2u * 12000u * 600u, 0);
  std::copy(slot.begin(), slot.end(), tenMinutes.begin());
  EXPECT_EQ(Ft8Bridge::decodePcm(tenMinutes), first);
}

TEST(Ft8BridgeTest, SilenceAndNoiseAreAbsent) {
  EXPECT_FALSE(Ft8Bridge::decodePcm(std::vector<std::uint8_t>(360000, 0)).has_value());
  // Neither the all-zero slot nor this noisySlot call may produce a message.
  EXPECT_FALSE(Ft8Bridge::decodePcm(noisySlot("CQ K1ABC FN42", NAN, 24)).has_value());
}

}  // namespace
}  // namespace velkor::facade
