/*
 * Checks the demodulator that turns audio into a per-sample frequency track around a centre, its
 * noise and quality estimates, and the static rules that map quality to tiers and differencing
 * spans. SstvSpanController is then driven through rising and falling quality to show when its
 * tier and span change. tone() supplies the test audio and meanFrom averages a track past its
 * start-up transient.
 */
#include "core/data/sstv/sstv_demodulator.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace velkor::data::sstv;

namespace {

// Sine at amplitude 0.8 starting at phase zero.
std::vector<float> tone(double hz, int n, int rate = 48000) {
  std::vector<float> s(n);
  for (int i = 0; i < n; ++i) s[i] = static_cast<float>(0.8 * std::sin(2 * std::numbers::pi * hz * i / rate));
  return s;
}

// Needs from < v.size(); the average runs from there to the end.
double meanFrom(const std::vector<float>& v, std::size_t from) {
  double sum = 0;
  for (std::size_t i = from; i < v.size(); ++i) sum += v[i];
  return sum / (v.size() - from);
}

}  // namespace

TEST(SstvDemodulator, TracksTonesWithinItsRange) {
  SstvDemodulator d(48000, 1900.0, 1200.0, 16);
  const auto track = d.process(tone(2300, 6000));
  // The first span of samples, 16 here, reads as the centre frequency.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(track[i], 1900.0f);
  // Averaging from sample 2000 stays clear of the 272-sample transient.
  EXPECT_NEAR(meanFrom(track, 2000), 2300.0, 1.0);
  EXPECT_EQ(d.transientSamples(), 272);
  // 1600 Hz above the centre is beyond ±1500 Hz: the phase difference wraps.
  SstvDemodulator w(48000, 1900.0, 1200.0, 16);
  // With span 16 the range is 48000 / (2 · 16) = 1500 Hz; 1600 Hz is 0.533 cycles per span,
  // wrapping to −0.467, i.e. −1400 Hz, so 1900 − 1400 = 500 Hz.
  EXPECT_NEAR(meanFrom(w.process(tone(3500, 6000)), 2000), 500.0, 30.0);
  SstvDemodulator one(48000, 1900.0, 1200.0, 1);
  // With span 1 only the first sample holds the centre.
  const auto t1 = one.process(tone(1500, 10));
  EXPECT_EQ(t1[0], 1900.0f);
  EXPECT_NE(t1[1], 1900.0f);
}

TEST(SstvDemodulator, BlocksAndResetGiveTheSameTrack) {
  auto audio = tone(1700, 5000);
  const auto more = tone(2100, 3000);
  audio.insert(audio.end(), more.begin(), more.end());
  SstvDemodulator a(48000, 1900.0, 1200.0, 5);
  const auto whole = a.process(audio);
  SstvDemodulator b(48000, 1900.0, 1200.0, 5);
  // Splitting at 3333 must give the whole-buffer track, so state carries across calls; reset must
  // restore the fresh state.
  auto first = b.process(std::span<const float>(audio).first(3333));
  const auto second = b.process(std::span<const float>(audio).subspan(3333));
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(first, whole);
  a.reset();
  EXPECT_EQ(a.process(audio), whole);
  EXPECT_TRUE(a.process({}).empty());
}

TEST(SstvDemodulator, ArgumentChecks) {
  try {
    SstvDemodulator d(48000, 1900.0, 1200.0, 0);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "相位差分间隔必须 ≥ 1，实际为 0");
  }
  try {
    // A centre equal to the cutoff is rejected, not only one below it.
    SstvDemodulator d(48000, 1200.0, 1200.0, 4);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "中心频率必须高于低通截止频率");
  }
}

TEST(SstvDemodulator, NoiseAndQualityEstimates) {
  SstvDemodulator d(48000, 1900.0, 1200.0, 4);
  // After 2049 silent samples noise reads 1e9 Hz and quality 0 dB; one more sample turns these
  // into 0 Hz and 90 dB.
  d.process(std::vector<float>(2049, 0.0f));
  EXPECT_EQ(d.estimatedFrequencyNoiseHz(), 1.0e9);
  EXPECT_EQ(d.estimatedQualityDb(), 0.0);
  d.process(std::vector<float>(1, 0.0f));
  EXPECT_EQ(d.estimatedFrequencyNoiseHz(), 0.0);
  EXPECT_EQ(d.estimatedQualityDb(), 90.0);
  // 2399 samples falls just short of 0.05 s at 48000 Hz and gives 0 dB.
  EXPECT_EQ(SstvDemodulator::estimateQualityDb(std::vector<float>(2399, 0.0f), 48000), 0.0);
  EXPECT_GT(SstvDemodulator::estimateQualityDb(tone(1900, 20000), 48000), 52.0);
  EXPECT_NEAR(SstvDemodulator::estimateGroupDelaySamples(48000, 1200.0, 8), 32.63, 0.01);
  EXPECT_EQ(SstvDemodulator::estimateGroupDelaySamples(48000, 1200.0, 1), 0.0);
}

TEST(SstvDemodulator, TiersSpansAndController) {
  // Tier 0 from 52 dB, tier 1 from 48, tier 2 from 42, tier 3 below 42 and for NaN; a bound counts
  // toward the higher tier.
  EXPECT_EQ(SstvDemodulator::qualityTier(52.0), 0);
  EXPECT_EQ(SstvDemodulator::qualityTier(51.99), 1);
  EXPECT_EQ(SstvDemodulator::qualityTier(48.0), 1);
  EXPECT_EQ(SstvDemodulator::qualityTier(42.0), 2);
  EXPECT_EQ(SstvDemodulator::qualityTier(41.99), 3);
  EXPECT_EQ(SstvDemodulator::qualityTier(NAN), 3);
  EXPECT_EQ(SstvDemodulator::tierLowerBound(-1), 52.0);
  EXPECT_EQ(SstvDemodulator::tierLowerBound(3), 42.0);
  EXPECT_EQ(SstvDemodulator::recommendPhaseSpan(0.5), 1);
  EXPECT_EQ(SstvDemodulator::recommendPhaseSpan(3.0), 2);
  EXPECT_EQ(SstvDemodulator::recommendPhaseSpan(40.0), 16);
  EXPECT_THROW(SstvDemodulator::recommendPhaseSpan(NAN), std::invalid_argument);
  EXPECT_EQ(SstvDemodulator::recommendAdaptiveSpan(10.0, 3), 10);
  EXPECT_EQ(SstvDemodulator::recommendAdaptiveSpan(40.0, 3), 32);
  EXPECT_EQ(SstvDemodulator::recommendAdaptiveSpan(1.0, 3), 2);
  EXPECT_EQ(SstvDemodulator::recommendAdaptiveSpan(0.4, 3), 1);

  // A tier changes only once quality passes its bound by a margin: 47.5 stays in tier 1, 46.9
  // drops to tier 2; 52.5 stays, 53.1 rises to tier 0 while the span stays 5. A fresh controller
  // at 30 dB jumps straight to tier 3.
  SstvSpanController c(10.0);
  EXPECT_EQ(c.tier(), 1);
  EXPECT_EQ(c.span(), 5);
  EXPECT_EQ(c.update(47.5), 5);
  EXPECT_EQ(c.tier(), 1);
  EXPECT_EQ(c.update(46.9), 8);
  EXPECT_EQ(c.tier(), 2);
  SstvSpanController d(10.0);
  EXPECT_EQ(d.update(30.0), 10);
  EXPECT_EQ(d.tier(), 3);
  SstvSpanController e(10.0);
  e.update(52.5);
  EXPECT_EQ(e.tier(), 1);
  EXPECT_EQ(e.update(53.1), 5);
  EXPECT_EQ(e.tier(), 0);
}
