/*
 * Checks the scan that names an SSTV mode from audio with no header. Encoded test cards of four
 * modes must each be found with positive confidence and no slant, and too short or silent audio
 * must give a reason, zero confidence and no candidates. The helpers it builds on are checked one
 * by one on small hand-made frequency tracks.
 */
#include "core/data/sstv/sstv_blind_scan.h"

#include <gtest/gtest.h>

#include "core/data/sstv/sstv_encoder.h"
#include "tests/core/data/sstv/test_card.h"

using namespace velkor::data::sstv;
namespace bs = velkor::data::sstv::SstvBlindScan;

namespace {

constexpr int RATE = 48000;

// Encodes the test card without its header, then cuts or zero-pads it to the given length: 10 s at
// 48000 Hz keeps 480000 samples.
std::vector<float> transmission(SstvModeId id, double seconds) {
  const auto& m = SstvMode::of(id);
  const auto card = velkor::testing::makeTestCard(m.linePixels, m.imageLines);
  SstvEncoder enc(RATE);
  auto s = enc.encode(SstvPixelImageSource(m.linePixels, m.imageLines, card), m, 0.0, false);
  s.resize(static_cast<std::size_t>(seconds * RATE));
  return s;
}

}  // namespace

TEST(SstvBlindScan, FindsTheModeWithoutAHeader) {
  for (SstvModeId id : {SstvModeId::MARTIN_1, SstvModeId::SCOTTIE_1, SstvModeId::ROBOT_36, SstvModeId::PD_120}) {
    const auto r = bs::scan(transmission(id, 10.0), RATE);
    ASSERT_TRUE(r.usable()) << r.reason.value_or("");
    EXPECT_EQ(r.best->mode->id, id) << bs::toString(r);
    EXPECT_GT(r.confidence, 0.0);
    EXPECT_NEAR(r.best->slantRatio, 1.0, 1e-3);
    // The best candidate must also head the ranked list.
    EXPECT_EQ(r.candidates.front(), *r.best);
  }
}

TEST(SstvBlindScan, ReasonsWhenNothingIsFound) {
  // 67200 samples is 1.4 s at 48000 Hz; the 72000 below is exactly 1.5 s, long enough to scan but
  // silent.
  auto r = bs::scan(std::vector<float>(67200, 0.0f), RATE);
  EXPECT_FALSE(r.usable());
  EXPECT_EQ(r.reason, "音频过短（需至少 1.5 秒）");
  r = bs::scan(std::vector<float>(72000, 0.0f), RATE);
  EXPECT_EQ(r.reason, "未能在任何已知模式下串出同步脉冲串");
  EXPECT_EQ(r.confidence, 0.0);
  EXPECT_TRUE(r.candidates.empty());
}

TEST(SstvBlindScan, Measures) {
  // 240 samples at 1230 Hz are 5 ms at 48000 Hz; the 239 below fall one sample short and give no
  // shift.
  std::vector<float> t(1000, 1900.0f);
  std::fill(t.begin() + 100, t.begin() + 340, 1230.0f);
  EXPECT_DOUBLE_EQ(bs::estimateSyncShift(t, RATE, 0), 35.0);
  std::fill(t.begin() + 100, t.begin() + 340, 1900.0f);
  std::fill(t.begin() + 100, t.begin() + 339, 1230.0f);
  EXPECT_EQ(bs::estimateSyncShift(t, RATE, 0), 0.0);  // fewer than 5 ms of samples

  // The same flat 4 × 3 picture scores 0 with a last argument of 3 but MAX_SMOOTHNESS with 1.
  const std::vector<std::int32_t> flat(12, 0x336699);
  EXPECT_EQ(bs::horizontalRoughness(flat, 4, 3, 3), 0.0);
  EXPECT_EQ(bs::horizontalRoughness(flat, 4, 3, 1), bs::MAX_SMOOTHNESS);

  bs::Candidate a, b;
  a.score = 0.8;
  b.score = 0.6;
  // 0.25 matches (0.8 − 0.6) / 0.8; a lone candidate gets full confidence.
  EXPECT_DOUBLE_EQ(bs::confidenceOf({a, b}), 0.25);
  EXPECT_DOUBLE_EQ(bs::confidenceOf({a}), 1.0);

  SstvSync::SyncFit fit;
  fit.lineSamples = fit.nominalLineSamples = 7200;
  // With the first line far past the 1000-sample track, neither mode finds a gap to score.
  fit.firstLineStart = 1.0e7;  // every gap beyond the track
  EXPECT_EQ(bs::gapStructureScore(t, SstvMode::of(SstvModeId::MARTIN_1), fit, RATE, 0.0, 40), 0.0);
  EXPECT_EQ(bs::gapStructureScore(t, SstvMode::of(SstvModeId::ROBOT_36), fit, RATE, 0.0, 40), 0.0);
}
