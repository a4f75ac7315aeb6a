/*
 * Tests the SSTV bridge and the PCM16 helpers it relies on: byte-to-float conversion both ways,
 * the listing of the mode table, argument checks in encodePcm, a round trip of the generated test
 * card through Robot 24, and the failure outcomes of decodePcm. Decoded pictures are scored
 * against the card with psnr from test_card.h.
 */
#include "core/facade/sstv_bridge.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/shared/pcm16.h"
#include "tests/core/data/sstv/test_card.h"

using namespace velkor::facade;
using velkor::shared::floatsToPcm16;
using velkor::shared::pcm16ToFloats;

TEST(Pcm16, ReadsAndWritesLittleEndian) {
  // Decoding divides by 32768: bytes 00 80 are -32768, giving -1.0, and bytes FF 7F are 32767,
  // giving 32767/32768.
  const std::vector<std::uint8_t> bytes = {0x00, 0x80, 0xFF, 0x7F, 0x42};  // odd byte dropped
  const auto f = pcm16ToFloats(bytes);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0], -1.0f);
  EXPECT_EQ(f[1], 32767.0f / 32768.0f);
  const std::vector<float> s = {1.0f, -1.0f, -0.5f, NAN, 3.0f, -7.0f};
  // Encoding scales by 32767: 1.0 becomes 7FFF, -1.0 becomes 8001 (-32767), -0.5·32767 = -16383.5
  // truncates to C001, NaN becomes 0, and 3.0 and -7.0 clip to 7FFF and 8000.
  const std::vector<std::uint8_t> want = {0xFF, 0x7F, 0x01, 0x80, 0x01, 0xC0, 0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80};
  EXPECT_EQ(floatsToPcm16(s), want);  // -0.5 → -16383 (truncation), clipping at both ends
}

TEST(SstvBridge, ModesListTheWholeTable) {
  const auto modes = SstvBridge::modes();
  // The first entry is Robot 8 B/W with VIS code 2, 160×120 pixels and 8.04 s. No entry uses code
  // 0, which encodePcm treats as "no mode".
  ASSERT_EQ(modes.size(), 19u);
  EXPECT_EQ(modes[0].visCode, 2);
  EXPECT_EQ(modes[0].name, "Robot 8 B/W");
  EXPECT_EQ(modes[0].width, 160);
  EXPECT_EQ(modes[0].height, 120);
  EXPECT_NEAR(modes[0].frameSeconds, 8.04, 1e-12);
  bool pd120 = false;
  for (const auto& m : modes) {
    EXPECT_NE(m.visCode, 0);
    if (m.name == "PD-120") {
      pd120 = true;
      EXPECT_EQ(m.visCode, 95);
      EXPECT_EQ(m.width, 640);
      EXPECT_EQ(m.height, 496);
      EXPECT_NEAR(m.frameSeconds, 126.10304, 1e-9);
    }
  }
  EXPECT_TRUE(pd120);
  EXPECT_EQ(SstvBridge::sampleRate(), 48000);
}

TEST(SstvBridge, EncodeRejectsUnusableArguments) {
  const std::vector<std::int32_t> px(4, 0x123456);
  EXPECT_TRUE(SstvBridge::encodePcm(px, 2, 2, 0, 0.0).empty());          // no mode
  EXPECT_TRUE(SstvBridge::encodePcm(px, 2, 2, 1, 0.0).empty());          // unknown code
  EXPECT_TRUE(SstvBridge::encodePcm(px, 0, 2, 2, 0.0).empty());          // width 0
  EXPECT_TRUE(SstvBridge::encodePcm(px, 2, -1, 2, 0.0).empty());         // negative height
  EXPECT_TRUE(SstvBridge::encodePcm(px, 5, 1, 2, 0.0).empty());          // one pixel short
  // 65536·65536 does not fit in a 32-bit int, so the pixel-count check must not overflow into a
  // small value that the 4-element array would seem to satisfy.
  EXPECT_TRUE(SstvBridge::encodePcm(px, 65536, 65536, 2, 0.0).empty());  // no overflow
  // 859200 bytes is 429600 samples, or 8.95 s at 48000 Hz, for mode 2; a 1×3 picture gives the
  // same length, so the size depends on the mode and not on the picture.
  EXPECT_EQ(SstvBridge::encodePcm(px, 2, 2, 2, 0.0).size(), 859200u);
  // Longer arrays are fine; the extra values are never read.
  EXPECT_EQ(SstvBridge::encodePcm(px, 1, 3, 2, 0.0).size(), 859200u);
}

namespace {

std::vector<std::uint8_t> robot24Card(std::vector<std::int32_t>& card) {
  card = velkor::testing::makeTestCard(160, 120);
  // VIS code 4 is the mode that the decode test below expects to be reported as "Robot 24".
  return SstvBridge::encodePcm(card, 160, 120, 4, 0.0);
}

}  // namespace

TEST(SstvBridge, DecodesItsOwnTransmission) {
  std::vector<std::int32_t> card;
  auto pcm = robot24Card(card);
  for (int forced : {0, 1, 4}) {  // automatic, an unknown code (automatic too), forced
    const auto o = SstvBridge::decodePcm(pcm, forced);
    ASSERT_TRUE(o.success) << o.error;
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.modeName, "Robot 24");
    EXPECT_EQ(o.width, 160);
    EXPECT_EQ(o.height, 120);
    EXPECT_EQ(o.decodedLines, 120);
    // A slant ratio near 1 means the decoder measured no drift in line timing in its own signal.
    EXPECT_NEAR(o.slantRatio, 1.0, 1e-4);
    // The round trip must keep at least 26 dB PSNR over all 120 rows.
    EXPECT_GE(velkor::testing::psnr(o.pixels, card, 160, 120), 26.0);
  }
  pcm.push_back(0x12);  // an odd byte is ignored
  EXPECT_TRUE(SstvBridge::decodePcm(pcm, 0).success);
}

TEST(SstvBridge, DecodeFailuresAreOutcomes) {
  const auto tooShort = SstvBridge::decodePcm(std::vector<std::uint8_t>(3, 0), 0);
  // The outcome must equal a default one with only the error set, so every other field stays at
  // its default on this failure.
  SstvDecodeOutcome want;
  want.error = "音频过短";
  EXPECT_EQ(tooShort, want);
  // 48000 bytes is 0.5 s of 16-bit audio at 48000 Hz; anything from 4 bytes up to one byte below
  // that gets this message instead of the 3-byte one.
  for (std::size_t n : {4u, 47999u}) {
    EXPECT_EQ(SstvBridge::decodePcm(std::vector<std::uint8_t>(n, 0), 0).error, "音频过短（需至少 0.5 秒）");
  }
  const std::vector<std::uint8_t> silence(48000 * 2 * 2, 0);
  // In automatic mode, silence fails at VIS detection. Forcing mode 8 skips that step, so decoding
  // fails later at the count of line sync pulses.
  EXPECT_EQ(SstvBridge::decodePcm(silence, 0).error, "未识别到 VIS 头，请手动选择模式");
  EXPECT_EQ(SstvBridge::decodePcm(silence, 8).error, "未检测到足够的行同步脉冲，请检查音频质量");
  // Longer than 20 minutes: refused before anything is converted.
  const std::vector<std::uint8_t> huge(std::size_t{48000} * 2 * 60 * 20 + 2, 0);
  const auto o = SstvBridge::decodePcm(huge, 0);
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.error, "录音过长（超过 20 分钟），请截取包含图像的一段再解码");
  want.error = "x";
  want.pixels = {1, 2};
  // Doubles print with a decimal point (0.0) and pixels as a bracketed list, with the fields in
  // declaration order.
  EXPECT_EQ(toString(want),
            "SstvDecodeOutcome(success=false, error=x, modeName=, width=0, height=0, pixels=[1, 2], "
            "hedrShiftHz=0.0, slantRatio=0.0, decodedLines=0)");
}
