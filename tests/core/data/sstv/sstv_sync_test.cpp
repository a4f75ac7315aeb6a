#include "core/data/sstv/sstv_sync.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

using namespace velkor::data::sstv;
using namespace velkor::data::sstv::SstvSync;

namespace {

constexpr int RATE = 48000;
const SstvMode& R36 = SstvMode::of(SstvModeId::ROBOT_36);  // 0.15 s lines, 9 ms sync (432 samples)

// A track at 1900 Hz with sync pulses of `syncHz` starting at the given samples.
std::vector<float> track(const std::vector<int>& starts, int length = 432, float syncHz = 1200.0f,
                         int size = RATE * 2) {
  std::vector<float> t(size, 1900.0f);
  for (int s : starts) {
    for (int i = s; i < s + length && i < size; ++i) t[i] = syncHz;
  }
  return t;
}

std::vector<int> spaced(int first, double spacing, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(first + static_cast<int>(spacing * i));
  return v;
}

}  // namespace

TEST(SstvSync, FitsRegularAndSlantedPulseTrains) {
  const auto t = track(spaced(1000, 7200, 10));
  const auto fit = findSyncPulses(t, R36, RATE, 0.0, 0, true);
  ASSERT_TRUE(fit.has_value());
  EXPECT_EQ(fit->pulseCount, 10);
  EXPECT_DOUBLE_EQ(fit->lineSamples, 7200.0);
  EXPECT_DOUBLE_EQ(fit->slantRatio(), 1.0);
  EXPECT_DOUBLE_EQ(fit->effectiveRate(RATE), 48000.0);
  EXPECT_NEAR(fit->firstLineStart, 1000.0, 1.0);
  EXPECT_NEAR(fit->measuredShiftHz(), 0.0, 1e-3);

  const auto slow = findSyncPulses(track(spaced(1000, 7200 * 1.04, 10)), R36, RATE, 0.0, 0, true);
  ASSERT_TRUE(slow.has_value());
  EXPECT_NEAR(slow->slantRatio(), 1.04, 1e-4);
  EXPECT_FALSE(findSyncPulses(track(spaced(1000, 7200 * 1.06, 10)), R36, RATE, 0.0, 0, true).has_value());
}

TEST(SstvSync, TooFewPulsesOrABrokenChain) {
  EXPECT_FALSE(findSyncPulses(track(spaced(1000, 7200, 3)), R36, RATE, 0.0, 0, true).has_value());
  auto starts = spaced(1000, 7200, 3);
  starts.push_back(1000 + 7200 * 3 + 2160);  // 30 % of a line off
  EXPECT_FALSE(findSyncPulses(track(starts), R36, RATE, 0.0, 0, true).has_value());
  // Four pulses: all fitted; five: the first is left out of the fit but still counted.
  const auto four = findSyncPulses(track(spaced(1000, 7200, 4)), R36, RATE, 0.0, 0, true);
  ASSERT_TRUE(four.has_value());
  EXPECT_EQ(four->pulseCount, 4);
  auto five = spaced(1000, 7200, 5);
  five[0] -= 300;  // a first pulse off by 300 samples moves the fit only if it is used
  const auto fit5 = findSyncPulses(track(five), R36, RATE, 0.0, 0, true);
  ASSERT_TRUE(fit5.has_value());
  EXPECT_EQ(fit5->pulseCount, 5);
  EXPECT_EQ(fit5->pulseCenters.size(), 5u);
  EXPECT_NEAR(fit5->lineSamples, 7200.0, 1e-6);
  const auto kept = findSyncPulses(track(five), R36, RATE, 0.0, 0, false);
  ASSERT_TRUE(kept.has_value());
  EXPECT_GT(std::abs(kept->lineSamples - 7200.0), 1.0);
}

TEST(SstvSync, PulseThresholdsAndShift) {
  // 0.45 × 432 = 194 samples at least; within 60 Hz inclusive.
  EXPECT_TRUE(findSyncPulses(track(spaced(1000, 7200, 6), 194), R36, RATE, 0.0, 0, true).has_value());
  std::vector<Pulse> p;
  EXPECT_EQ(collectPulses(0, 194, p, track(spaced(1000, 7200, 6), 193), 1200.0), 0);
  EXPECT_EQ(collectPulses(0, 194, p, track(spaced(1000, 7200, 6), 432, 1260.0f), 1200.0), 6);
  EXPECT_EQ(collectPulses(0, 194, p, track(spaced(1000, 7200, 6), 432, 1261.0f), 1200.0), 0);
  const auto shifted = findSyncPulses(track(spaced(1000, 7200, 8), 432, 1250.0f), R36, RATE, 50.0, 0, true);
  ASSERT_TRUE(shifted.has_value());
  EXPECT_NEAR(shifted->measuredShiftHz(), 50.0, 1e-3);
  // Pulses before the start index are not seen.
  const auto late = findSyncPulses(track(spaced(1000, 7200, 8)), R36, RATE, 0.0, 1000 + 7200 * 5, true);
  EXPECT_FALSE(late.has_value());
}

// A pulse entered late (the track undershooting after white) is timed by its end, so the
// picture's content does not move its line.
TEST(SstvSync, PulsesAreTimedByTheirTrailingEdge) {
  std::vector<float> t(RATE * 2, 1500.0f);
  for (int k = 0; k < 10; ++k) {
    const int s = 1000 + 7200 * k;
    const int late = k % 2 ? 30 : 0;
    for (int i = s - 300; i < s; ++i) t[i] = k % 2 ? 2300.0f : 1500.0f;
    for (int i = s; i < s + late; ++i) t[i] = 1100.0f;
    for (int i = s + late; i < s + 432; ++i) t[i] = 1200.0f;
  }
  const auto fit = findSyncPulses(t, R36, RATE, 0.0, 0, true);
  ASSERT_TRUE(fit.has_value());
  EXPECT_NEAR(fit->lineSamples, 7200.0, 1e-6);
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(fit->lineStartRefined(k, 432) - 7200.0 * k, 1000.0, 1.0) << k;
}

TEST(SstvSync, MovingAverageAndRefinedStarts) {
  const std::vector<float> v = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(movingAverage(v, 0), v);
  EXPECT_EQ(movingAverage(v, 1), v);
  EXPECT_EQ(movingAverage(v, 6), v);
  const auto m = movingAverage(v, 2);  // window of 3
  EXPECT_FLOAT_EQ(m[0], 1.5f);
  EXPECT_FLOAT_EQ(m[1], 2.0f);
  EXPECT_FLOAT_EQ(m[5], 5.5f);

  SyncFit fit;
  fit.firstLineStart = 1000;
  fit.lineSamples = 7200;
  fit.nominalLineSamples = 7200;
  fit.pulseCenters = {1216, 8416 + 500};
  EXPECT_DOUBLE_EQ(fit.lineStartRefined(0, 432), 1216 - 216);
  EXPECT_DOUBLE_EQ(fit.lineStartRefined(1, 432), 8416 + 500 - 216);
  EXPECT_DOUBLE_EQ(fit.lineStartRefined(2, 432), fit.lineStart(2));  // nothing within 0.2 lines
  fit.syncOffsetSamples = 3000;                                      // Scottie-type: the sync sits inside the line
  fit.pulseCenters = {1000 + 3000 + 216 + 40};
  EXPECT_DOUBLE_EQ(fit.lineStartRefined(0, 432), 1040);
}

// A sender whose clock runs 4 % slow stretches the sync pulse too: line starts found from
// the trailing edge must step back by the stretched pulse, not the nominal one.
TEST(SstvSync, SlantedPulsesGiveTheirOwnLineStarts) {
  std::vector<float> t(RATE * 2, 1900.0f);
  const double line = 7200 * 1.04, sync = 432 * 1.04;
  for (int k = 0; k < 10; ++k) {
    const double s = 1000 + line * k;
    for (int i = static_cast<int>(s); i < static_cast<int>(s + sync); ++i) t[i] = 1200.0f;
    for (int i = static_cast<int>(s + sync); i < static_cast<int>(s + sync) + 144; ++i) t[i] = 1500.0f;  // porch
  }
  const auto fit = findSyncPulses(t, R36, RATE, 0.0, 0, true);
  ASSERT_TRUE(fit.has_value());
  EXPECT_NEAR(fit->slantRatio(), 1.04, 1e-4);
  EXPECT_NEAR(fit->firstLineStart, 1000.0, 1.0);
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(fit->lineStartRefined(k, sync) - line * k, 1000.0, 1.0) << k;
}

// Noise breaks short sync pulses apart, so they are found on the smoothed track; their
// timing must still not depend on the brightness after the porch (white lines and black
// lines alternate here).
TEST(SstvSync, NoisyPulsesAreTimedIndependentlyOfThePicture) {
  const SstvMode& m1 = SstvMode::of(SstvModeId::MARTIN_1);  // 233-sample sync, 27-sample porch
  const double line = m1.lineSeconds * RATE, sync = m1.syncSeconds * RATE, porch = m1.porchSeconds * RATE;
  std::vector<float> t(static_cast<std::size_t>(line * 12), 1900.0f);
  for (int k = 0; k < 12; ++k) {
    const double s = 500 + line * k;
    const auto at = [&](double x) { return static_cast<std::size_t>(s + x); };
    for (auto i = at(0); i < at(sync); ++i) t[i] = 1200.0f;
    for (auto i = at(sync); i < at(sync + porch); ++i) t[i] = 1500.0f;
    for (auto i = at(sync + porch); i < at(line - 500) && i < t.size(); ++i) t[i] = k % 2 ? 2300.0f : 1500.0f;
  }
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 90.0f);
  for (float& v : t) v += noise(rng);
  const auto fit = findSyncPulses(t, m1, RATE, 0.0, 0, false);
  ASSERT_TRUE(fit.has_value());
  EXPECT_NEAR(fit->slantRatio(), 1.0, 2e-4);
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(fit->lineStartRefined(k, sync) - line * k, 500.0, 3.0) << k;
}

// Most pulses broken into short runs by noise spikes and only the last six intact: the
// chain of the intact ones would start the picture at line 10; the smoothed track still
// shows every pulse, and its longer chain starts at line 0.
TEST(SstvSync, AShortChainOfIntactPulsesDoesNotHideTheBrokenOnes) {
  std::vector<float> t(RATE * 3, 1900.0f);
  for (int k = 0; k < 16; ++k) {
    const int s = 1000 + 7200 * k;
    for (int i = s; i < s + 432; ++i) t[i] = 1200.0f;
    for (int i = s + 432; i < s + 576; ++i) t[i] = 1500.0f;  // porch
    const bool broken = k < 10 && k % 3 != 0;
    if (broken) {
      for (int i = s + 150; i < s + 432; i += 150) t[i] = 1500.0f;
    }
  }
  const auto fit = findSyncPulses(t, R36, RATE, 0.0, 0, true);
  ASSERT_TRUE(fit.has_value());
  EXPECT_EQ(fit->pulseCount, 16);
  EXPECT_NEAR(fit->firstLineStart, 1000.0, 2.0);
}

// A third of the pulses lost, never more than three in a row: one fit over all that are
// left, numbered by their line, and every line (the lost ones too) starts on the grid.
TEST(SstvSync, LostPulsesNeitherSplitTheFitNorMoveLines) {
  std::mt19937 rng(5);
  std::bernoulli_distribution lost(0.33);
  std::vector<int> starts;
  int run = 0;
  for (int k = 0; k < 40; ++k) {
    const bool drop = k > 0 && run < 3 && lost(rng);
    run = drop ? run + 1 : 0;
    if (!drop) starts.push_back(1000 + static_cast<int>(7200 * 1.01 * k));
  }
  const auto fit = findSyncPulses(track(starts, 436, 1200.0f, RATE * 7), R36, RATE, 0.0, 0, false);  // 1 % slow sender
  ASSERT_TRUE(fit.has_value());
  EXPECT_EQ(fit->pulseCount, static_cast<int>(starts.size()));
  EXPECT_NEAR(fit->slantRatio(), 1.01, 1e-5);
  EXPECT_NEAR(fit->firstLineStart, 1000.0, 2.0);
  for (int k : {1, 17, 39}) EXPECT_NEAR(fit->lineStart(k), 1000.0 + 7200 * 1.01 * k, 2.0) << k;
}
