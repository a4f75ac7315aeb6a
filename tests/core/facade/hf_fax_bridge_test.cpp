#include "core/facade/hf_fax_bridge.h"

#include <gtest/gtest.h>

#include "core/shared/pcm16.h"
#include "tests/core/data/sstv/fax_signal.h"

using namespace velkor::facade;
using velkor::shared::floatsToPcm16;
using velkor::testing::FaxSignal;

namespace {

std::vector<std::uint8_t> pcm(const FaxSignal& s) { return floatsToPcm16(s.audio()); }

double chart(double x) { return x < 0.05 ? 1.0 : (x < 0.5 ? 0.2 : 0.6); }

}  // namespace

TEST(HfFaxBridge, DecodesAfterTheStartSignal) {
  FaxSignal s;
  s.hold(1900, 0.5);
  s.startSignal(5.0);
  s.phasing(10);
  for (int k = 0; k < 10; ++k) s.line(chart);
  s.hold(1500, 0.1);
  const auto o = HfFaxBridge::decodePcm(pcm(s), false);
  ASSERT_TRUE(o.success) << o.error;
  EXPECT_EQ(o.width, 640);
  // The phasing lines set the line start; the chart (whose white margin looks like their
  // pulse) is the picture.
  EXPECT_EQ(o.height, 10);
  EXPECT_TRUE(o.aligned);
  EXPECT_EQ(o.shiftPixels, 0);
  const auto grey = [&](int x, int y) { return o.pixels[static_cast<std::size_t>(y) * 640 + x] & 0xFF; };
  for (int y : {0, 5, 9}) {
    EXPECT_NEAR(grey(16, y), 255, 4);
    EXPECT_NEAR(grey(200, y), 51, 4);
    EXPECT_NEAR(grey(500, y), 153, 4);
  }
  EXPECT_EQ(o.pixels[5 * 640 + 200] >> 16, o.pixels[5 * 640 + 200] & 0xFF);  // grey
}

// A recording begun mid-chart has no start signal: it decodes from its beginning.
TEST(HfFaxBridge, WithoutAStartSignalDecodesFromTheStart) {
  FaxSignal s;
  for (int k = 0; k < 8; ++k) s.line(chart);
  s.hold(1900, 0.1);
  for (bool immediately : {false, true}) {
    const auto o = HfFaxBridge::decodePcm(pcm(s), immediately);
    ASSERT_TRUE(o.success) << o.error;
    EXPECT_EQ(o.height, 8);  // (8.2 s − 272 samples) / 0.5 s
  }
}

TEST(HfFaxBridge, FailuresAreOutcomes) {
  EXPECT_EQ(HfFaxBridge::decodePcm(std::vector<std::uint8_t>(3, 0), false).error, "音频过短");
  const auto four = HfFaxBridge::decodePcm(std::vector<std::uint8_t>(4, 0), false);
  EXPECT_FALSE(four.success);
  EXPECT_EQ(four.error, "没有解出有效行（检查录音是否包含 WEFAX 信号）");
  EXPECT_EQ(four.width, 0);
  EXPECT_TRUE(four.pixels.empty());
  // A start signal that never ends gives no line.
  FaxSignal endless;
  endless.startSignal(6.0);
  EXPECT_EQ(HfFaxBridge::decodePcm(pcm(endless), false).error, "没有解出有效行（检查录音是否包含 WEFAX 信号）");
  // The longest standard chart (1 200 lines at 60 a minute) with its start signal,
  // phasing, stop signal and black, recorded from three minutes before it, is taken in.
  const double longestChartSeconds = 5 + 30 + 1200 * 1.0 + 5 + 10 + 3 * 60;
  const std::vector<std::uint8_t> longest(static_cast<std::size_t>(48000 * 2 * longestChartSeconds), 0);
  const auto taken = HfFaxBridge::decodePcm(longest, false);
  EXPECT_TRUE(taken.success) << taken.error;
  const std::vector<std::uint8_t> huge(std::size_t{48000} * 2 * 60 * 26 + 2, 0);
  EXPECT_EQ(HfFaxBridge::decodePcm(huge, true).error, "录音过长（超过 26 分钟），请截取包含传真的一段再解码");
  EXPECT_EQ(HfFaxBridge::sampleRate(), 48000);
  EXPECT_EQ(HfFaxBridge::linesPerMinute(), 120.0);
}
