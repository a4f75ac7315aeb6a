#include "core/data/sstv/hf_fax_decoder.h"

#include <cmath>
#include <random>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "tests/core/data/sstv/fax_signal.h"

using namespace velkor::data::sstv;
using velkor::testing::FaxSignal;

namespace {

HfFaxDecoder makeDecoder(int maxLines = 1200) { return HfFaxDecoder(48000, maxLines, 2.0, 50.0); }

}  // namespace

TEST(HfFaxDecoder, DerivedFigures) {
  const auto d = makeDecoder();
  EXPECT_EQ(d.lineSamples(), 24000);
  EXPECT_EQ(d.startToneSamples(), 96000);
  EXPECT_NEAR(d.smoothingCoefficient(), 0.28340, 1e-5);
  EXPECT_EQ(HfFaxDecoder(48000, 10, -1.0, 50.0).startToneSamples(), 1);
  EXPECT_TRUE(d.isWaitingForStartTone());
  EXPECT_FALSE(d.isStartToneDetected());
}

TEST(HfFaxDecoder, ConstructorChecks) {
  const auto message = [](auto make) {
    try {
      make();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  EXPECT_EQ(message([] { HfFaxDecoder(0, 10, 2.0, 50.0); }), "采样率必须为正，实际为 0");
  EXPECT_EQ(message([] { HfFaxDecoder(48000, 0, 2.0, 50.0); }), "行数上限必须为正，实际为 0");
  EXPECT_EQ(message([] { HfFaxDecoder(48000, 10, 2.0, 0.0); }), "启动音容差必须为正，实际为 0.0");
  EXPECT_EQ(message([] { HfFaxDecoder(48000, 10, 2.0, NAN); }), "启动音容差必须为正，实际为 NaN");
  EXPECT_EQ(message([] { HfFaxDecoder(48000, 3355444, 2.0, 50.0); }), "行数上限过大，实际为 3355444");
  EXPECT_EQ(message([] { HfFaxDecoder(48000, 10, NAN, 50.0); }), "启动音时长无效，实际为 NaN");
}

TEST(HfFaxDecoder, LevelsRowsAndLineLimit) {
  auto d = makeDecoder(3);
  d.startImmediately();
  FaxSignal s;
  s.hold(1400, 0.5);  // below black
  s.hold(1900, 0.5);
  s.hold(2400, 0.5);  // above white
  s.hold(1900, 0.75);
  std::vector<float> t = s.track();
  t[30000] = NAN;  // non-finite values repeat the last finite one
  t[30001] = INFINITY;
  EXPECT_EQ(d.feed(t, 0), 3);
  EXPECT_EQ(d.feed(t, 0), 0);  // the limit is reached
  const auto img = d.snapshot();
  ASSERT_EQ(img.height, 3);
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(img.grayAt(x, 0), 0);
    ASSERT_EQ(img.grayAt(x, 1), 128);
    ASSERT_EQ(img.grayAt(x, 2), 255);
  }
  EXPECT_FALSE(img.aligned);  // uniform brightness: nothing to align on
  EXPECT_EQ(img.shiftPixels, 0);
  EXPECT_EQ(img.grayAt(-1, 0), 0);
  EXPECT_EQ(img.grayAt(0, 3), 0);
  const auto rgb = img.toRgbPixels();
  EXPECT_EQ(rgb[640 * 2], 0xFFFFFF);
  EXPECT_EQ(rgb[0], 0);
}

// The start signal is the black/white alternation; the picture begins where it stops and
// its mean gives the tuning offset. The phasing lines, white pulses on black or black
// pulses on white, set the line start at the pulses' centres.
TEST(HfFaxDecoder, StartSignalBeginsThePicture) {
  for (const auto& [offset, inverted] : {std::pair{0.0, false}, std::pair{60.0, false}, std::pair{0.0, true}}) {
    SCOPED_TRACE(testing::Message() << offset << (inverted ? " inverted" : ""));
    FaxSignal s;
    s.offsetHz = offset;
    s.hold(1900, 1.0);  // unrelated audio before the signal
    s.startSignal(5.0);
    s.phasing(4, inverted);
    for (int k = 0; k < 6; ++k) s.line([](double x) { return x < 0.5 ? 0.25 : 0.75; });
    s.hold(1500, 0.1);  // where exactly the signal ends is known to half a switch period
    auto d = makeDecoder();
    // The phasing lines set the line start and are not part of the picture.
    EXPECT_EQ(d.feed(s.track(), 0), 6);
    EXPECT_FALSE(d.isWaitingForStartTone());
    ASSERT_TRUE(d.measuredOffsetHz().has_value());
    EXPECT_NEAR(*d.measuredOffsetHz(), offset, 2.0);
    const auto img = d.snapshot();
    ASSERT_EQ(img.height, 6);
    EXPECT_TRUE(img.aligned);
    EXPECT_EQ(img.shiftPixels, 0);
    for (int y : {0, 5}) {
      EXPECT_NEAR(img.grayAt(150, y), 64, 3);
      EXPECT_NEAR(img.grayAt(500, y), 191, 3);
      EXPECT_NEAR(img.grayAt(2, y), 64, 3);  // the first columns are the line's, not the pulse's
    }
  }
}

TEST(HfFaxDecoder, ShortOrFalseStartSignals) {
  // Too short a start signal (1.5 s of the required 2 s): still waiting.
  FaxSignal s;
  s.startSignal(1.5);
  s.phasing(3);
  auto d = makeDecoder();
  EXPECT_EQ(d.feed(s.track(), 0), 0);
  EXPECT_EQ(d.state(), HfFaxDecoder::State::WAITING_START_TONE);
  // The stop signal alternates at 450 Hz: not a start.
  FaxSignal stop;
  stop.startSignal(5.0, 450.0);
  auto d2 = makeDecoder();
  d2.feed(stop.track(), 0);
  EXPECT_EQ(d2.state(), HfFaxDecoder::State::WAITING_START_TONE);
  // A signal that never ends leaves the decoder in the start signal.
  FaxSignal endless;
  endless.startSignal(4.0);
  auto d3 = makeDecoder();
  d3.feed(endless.track(), 0);
  EXPECT_TRUE(d3.isStartToneDetected());
  d3.reset();
  EXPECT_EQ(d3.state(), HfFaxDecoder::State::WAITING_START_TONE);
  EXPECT_EQ(d3.snapshot().height, 0);
}

// The brightest column becomes column 0 only when it stands clearly above the rest.
TEST(HfFaxDecoder, AlignmentNeedsAClearEdge) {
  FaxSignal margin;
  for (int k = 0; k < 5; ++k) margin.line([](double x) { return x >= 100.0 / 640 && x < 110.0 / 640 ? 1.0 : 0.2; });
  auto d = makeDecoder();
  d.startImmediately();
  d.feed(margin.track(), 0);
  auto img = d.snapshot();
  EXPECT_TRUE(img.aligned);
  EXPECT_NEAR(img.shiftPixels, 100, 1);

  // A white chart with faint noise: left as it was received.
  FaxSignal chart;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0.0, 0.06);
  for (int k = 0; k < 5; ++k) chart.line([&](double) { return 0.9 + u(rng); });
  auto d2 = makeDecoder();
  d2.startImmediately();
  d2.feed(chart.track(), 0);
  img = d2.snapshot();
  EXPECT_FALSE(img.aligned);
  EXPECT_EQ(img.shiftPixels, 0);
}

// The stop signal (450 alternations a second) ends the picture: neither it nor the black
// after it become rows, whether or not phasing lines set the line start.
TEST(HfFaxDecoder, StopSignalEndsThePicture) {
  for (int phasing : {0, 5}) {
    FaxSignal s;
    s.startSignal(5.0);
    s.phasing(phasing);
    for (int k = 0; k < 7; ++k) s.line([](double x) { return x < 0.5 ? 0.25 : 0.75; });
    s.startSignal(5.0, 450.0);
    s.hold(1500, 10.0);
    auto d = makeDecoder();
    d.feed(s.track(), 0);
    EXPECT_EQ(d.snapshot().height, 7) << phasing;
    EXPECT_EQ(d.feed(s.track(), 0), 0);  // nothing more after the stop
  }
}
