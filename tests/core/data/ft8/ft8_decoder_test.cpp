/*
 * Runs Ft8Decoder::decode on ft8sim reference recordings and on slots built by Ft8Encoder, some
 * with noise, clipping or a cut-off start added. Each decode is checked for its text, CRC, time
 * offset, frequency and SNR. Input that is too short, silent, constant or only noise must fail,
 * and the failure must carry its reason text. The last test fixes the string forms of Candidate
 * and DecodeResult.
 */
#include "core/data/ft8/ft8_decoder.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/data/ft8/ft8_encoder.h"
#include "core/data/ft8/ft8_protocol.h"
#include "tests/core/data/ft8/ft8_test_support.h"

namespace velkor::data::ft8 {
namespace {

using testing::withNoise;

// 32767 × 10^(−30/20) ≈ 32767 × 0.0316 ≈ 1036, so noise of this RMS sits 30 dB below 16-bit full
// scale.
constexpr double NOISE_30_DBFS = 1036.0;  // RMS of noise at -30 dBFS

// ft8sim slots: the text, and time, frequency and SNR within their tolerances.
TEST(Ft8DecoderTest, DecodesReferenceSlots) {
  const auto slots = testing::loadOracleSlots();
  ASSERT_EQ(slots.size(), 4u);
  for (const auto& s : slots) {
    SCOPED_TRACE(s.file);
    // readWav returns only the samples of the WAV data chunk, so file headers never reach the
    // decoder.
    const auto r = Ft8Decoder::decode(testing::readWav(s.file));
    ASSERT_TRUE(r.success) << r.messageText;
    // The decoder has no table of heard calls, so each call given in angle brackets comes back as
    // its H22 placeholder; hashedForm builds that form from the ft8sim text.
    EXPECT_EQ(r.messageText, testing::hashedForm(s.message, "H22:", Ft8Protocol::hash22));
    EXPECT_TRUE(r.crcValid);
    EXPECT_NEAR(r.dt, 0.5 + s.dt, 0.04);
    EXPECT_NEAR(r.freqHz, s.f0, 1.0);
    EXPECT_NEAR(r.snr, s.snr, 2.0);
    // Twenty hex digits are ten bytes, which hold the 77 payload bits padded to 80.
    EXPECT_EQ(r.raw77Hex.size(), 20u);
  }
}

TEST(Ft8DecoderTest, DecodesOurOwnSlotsOfEveryType) {
  const char* messages[] = {"CQ BH4XYZ OM44",       "K1ABC W9XYZ R-09", "PA9XYZ G4ABC/P RR73",
                            "W9XYZ <PJ4/K1ABC> 73", "TNX BOB 73 GL",    "K1ABC W9XYZ -50"};
  for (const char* m : messages) {
    SCOPED_TRACE(m);
    const auto r = Ft8Decoder::decode(Ft8Encoder::encodeToPcm(m));
    ASSERT_TRUE(r.success) << r.messageText;
    // The expected text is the message packed and then unpacked, so <PJ4/K1ABC> returns as its
    // hash placeholder and free text returns as it was packed.
    EXPECT_EQ(r.messageText, Ft8Protocol::unpackMessage(*Ft8Protocol::packMessage(m)));
    EXPECT_NEAR(r.freqHz, 1000.0, 0.3);
    // 1.18 s is the 14160 samples of leading silence at 12000 Hz that the encoder puts before the
    // frame.
    EXPECT_NEAR(r.dt, 1.18, 0.02);
    EXPECT_GT(r.snr, 20.0f);  // no noise at all
  }
}

// The same signal decodes at any recording level, and hard clipping does not stop it.
TEST(Ft8DecoderTest, DecodeDoesNotDependOnLevel) {
  const auto clean = Ft8Encoder::encodeToPcm("K1ABC W9XYZ RR73");
  // Noise RMS 30 is about −61 dBFS and 8000 about −12 dBFS; the signal is scaled to −15 dB SNR at
  // every level.
  for (double noiseRms : {30.0, NOISE_30_DBFS, 8000.0}) {
    SCOPED_TRACE(noiseRms);
    const auto r = Ft8Decoder::decode(withNoise(clean, -15.0, noiseRms, 1));
    ASSERT_TRUE(r.success) << r.messageText;
    EXPECT_EQ(r.messageText, "K1ABC W9XYZ RR73");
    EXPECT_NEAR(r.snr, -15.0, 2.0);
  }
  auto clipped = withNoise(clean, -5.0, NOISE_30_DBFS, 2);
  // The product s * 40 is an int, so it cannot overflow before the clamp. Noise of about 41 440
  // RMS lies above full scale, so a large share of samples is flattened to the rails.
  for (auto& s : clipped) s = static_cast<std::int16_t>(std::clamp(s * 40, -32768, 32767));
  const auto r = Ft8Decoder::decode(clipped);
  ASSERT_TRUE(r.success) << r.messageText;
  EXPECT_EQ(r.messageText, "K1ABC W9XYZ RR73");
}

TEST(Ft8DecoderTest, SnrFollowsTheSignal) {
  const auto clean = Ft8Encoder::encodeToPcm("CQ K1ABC FN42");
  for (double snr : {-18.0, -10.0, 0.0, 5.0}) {
    const auto r = Ft8Decoder::decode(withNoise(clean, snr, NOISE_30_DBFS, 3));
    ASSERT_TRUE(r.success) << snr;
    EXPECT_NEAR(r.snr, snr, 2.0) << snr;
  }
}

// A frame that starts before the recording is still found through its later blocks.
TEST(Ft8DecoderTest, FrameStartingBeforeTheRecording) {
  const auto clean = withNoise(Ft8Encoder::encodeToPcm("CQ K1ABC FN42"), -10.0, NOISE_30_DBFS, 4);
  // 18000 samples are 1.5 s. The frame starts at sample 14160, so 3840 samples, two 1920-sample
  // symbols of the first Costas block, are lost. The 162000 samples left still exceed the minimum
  // length.
  const std::vector<std::int16_t> late(clean.begin() + 18000, clean.end());
  const auto r = Ft8Decoder::decode(late);
  ASSERT_TRUE(r.success) << r.messageText;
  EXPECT_EQ(r.messageText, "CQ K1ABC FN42");
  // 1.18 − 1.5 = −0.32 s, a negative offset because the frame begins before the first kept sample.
  EXPECT_NEAR(r.dt, 1.18 - 1.5, 0.02);
}

TEST(Ft8DecoderTest, FailuresCarryTheirReason) {
  // 79 symbols × 1920 samples = 151680 is the minimum length, so one sample fewer fails on length
  // before any sync search is done.
  EXPECT_EQ(Ft8Decoder::decode(std::vector<std::int16_t>(151679)).messageText, "音频太短 (需至少 79 个符号槽)");
  const auto silence = Ft8Decoder::decode(std::vector<std::int16_t>(151680));
  EXPECT_FALSE(silence.success);
  EXPECT_EQ(silence.messageText, "未检测到 FT8 同步信号");
  // The whole result, not only its text, must equal what failed() builds.
  EXPECT_EQ(silence, Ft8Decoder::DecodeResult::failed("未检测到 FT8 同步信号"));
  // A constant 1234 is a DC offset with no tones, so there is no sync to find.
  EXPECT_FALSE(Ft8Decoder::decode(std::vector<std::int16_t>(180000, 1234)).success);
}

// A few noise-only slots at several levels (the soak script runs hundreds).
TEST(Ft8DecoderTest, NoiseGivesNoDecode) {
  const std::vector<std::int16_t> none(180000, 0);
  for (unsigned seed = 10; seed < 13; ++seed) {
    // Seed 10 uses noise RMS 3, seed 11 uses 1036 and seed 12 uses 2072. NAN makes the signal
    // amplitude zero, so the zero input only sets the length of 180000.
    const auto r = Ft8Decoder::decode(withNoise(none, NAN, seed == 10 ? 3.0 : NOISE_30_DBFS * (seed - 10), seed));
    EXPECT_FALSE(r.success) << r.messageText;
  }
}

TEST(Ft8DecoderTest, TextForms) {
  // Fields are in the order toString prints them: timeOffset, timeSub, freqOffset, freqSub, score.
  const Ft8Decoder::Candidate c{7, 1, 128, 0, 9.5f};
  EXPECT_EQ(toString(c), "Candidate(timeOffset=7, timeSub=1, freqOffset=128, freqSub=0, score=9.5)");
  EXPECT_EQ(toString(Ft8Decoder::DecodeResult::failed("x")),
            "DecodeResult(success=false, syncScore=0.0, freqOffset=0, messageText=x, raw77Hex=, crcValid=false, "
            "snr=0.0, dt=0.0, freqHz=0.0)");
}

}  // namespace
}  // namespace velkor::data::ft8
