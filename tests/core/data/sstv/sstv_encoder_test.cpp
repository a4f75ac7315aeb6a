#include "core/data/sstv/sstv_encoder.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/data/sstv/sstv_color.h"
#include "tests/core/data/sstv/test_card.h"

using namespace velkor::data::sstv;

namespace {

constexpr int RATE = 48000;

// Frequency of a stretch of a pure tone from its zero crossings.
double toneHz(const std::vector<float>& s, std::size_t from, std::size_t count) {
  int crossings = 0;
  double first = -1, last = -1;
  for (std::size_t i = from + 1; i < from + count; ++i) {
    if ((s[i - 1] < 0) != (s[i] < 0)) {
      const double pos = (i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = pos;
      last = pos;
      ++crossings;
    }
  }
  return crossings < 2 ? 0.0 : (crossings - 1) / (2.0 * (last - first)) * RATE;
}

std::vector<double> visBitTones(const std::vector<float>& s, double offset = 0.0) {
  std::vector<double> tones;
  // Leader 0.3 + break 0.01 + leader 0.3 + start bit 0.03 = 0.64 s, then 8 bits.
  for (int b = 0; b < 8; ++b) {
    const auto from = static_cast<std::size_t>((0.64 + 0.03 * b) * RATE) + 100;
    tones.push_back(std::round((toneHz(s, from, 1200) - offset) / 100.0) * 100.0);
  }
  return tones;
}

const std::vector<std::int32_t> ONE_PIXEL = {0};

}  // namespace

TEST(SstvColor, ConversionsAndPacking) {
  EXPECT_EQ(SstvColor::ycbcrToRgb(128, 128, 128), 0x808080);
  EXPECT_EQ(SstvColor::ycbcrToRgb(255, 128, 128), 0xFFFFFF);
  EXPECT_EQ(SstvColor::rgbToY(255, 0, 0), 76);
  EXPECT_EQ(SstvColor::rgbToCr(255, 0, 0), 255);
  EXPECT_EQ(SstvColor::rgbToCb(255, 0, 0), 85);
  const auto roundTrip = [](int r, int g, int b) {
    return SstvColor::ycbcrToRgb(SstvColor::rgbToY(r, g, b), SstvColor::rgbToCr(r, g, b), SstvColor::rgbToCb(r, g, b));
  };
  EXPECT_EQ(roundTrip(255, 0, 0), 0xFE0000);
  EXPECT_EQ(roundTrip(0, 255, 0), 0x00FF01);
  EXPECT_EQ(roundTrip(0, 0, 255), 0x0000FE);
  EXPECT_EQ(SstvColor::pack(300, -5, 17), 0xFF0011);
  EXPECT_THROW(roundHalfUp(NAN), std::invalid_argument);
}

TEST(SstvEncoder, LengthsFollowTheRunningTime) {
  SstvEncoder enc(RATE);
  const SstvPixelImageSource src(1, 1, ONE_PIXEL);
  const auto& r8 = SstvMode::of(SstvModeId::ROBOT_8_BW);
  EXPECT_EQ(enc.encode(src, r8, 0.0, true).size(), 429600u);
  EXPECT_EQ(enc.encode(src, r8, 0.0, false).size(), 385920u);
  EXPECT_EQ(enc.encode(src, SstvMode::of(SstvModeId::MARTIN_1), 0.0, true).size(), 5529608u);
  EXPECT_EQ(enc.encodeVis(2, 0.0).size(), 43680u);
  // Every mode: header plus frame, and the reserved capacity covers it.
  for (const auto& m : SstvMode::entries()) {
    if (m.frameSeconds() > 60) continue;  // the long modes are covered by the facade length test
    const auto s = enc.encode(src, m, 0.0, true);
    EXPECT_EQ(static_cast<double>(s.size()), std::floor((0.91 + m.frameSeconds()) * RATE + 0.5)) << m.enumName;
    EXPECT_LE(static_cast<std::int64_t>(s.size()), enc.estimateSampleCount(m, true));
  }
}

TEST(SstvEncoder, ChunksConcatenateToTheWholeSignal) {
  SstvEncoder enc(RATE);
  const auto card = velkor::testing::makeTestCard(64, 48);
  const SstvPixelImageSource src(64, 48, card);
  const auto& m1 = SstvMode::of(SstvModeId::MARTIN_1);
  const auto whole = enc.encode(src, m1, 0.0, true);
  auto seq = enc.encodeChunks(src, m1, 0.0, true);
  std::vector<float> joined;
  int chunks = 0;
  while (auto c = seq.next()) {
    if (chunks > 0) {
      EXPECT_TRUE(c->size() == 21429u || c->size() == 21430u) << c->size();
    }
    joined.insert(joined.end(), c->begin(), c->end());
    ++chunks;
  }
  EXPECT_EQ(chunks, 257);
  EXPECT_EQ(joined, whole);
  const auto vis = enc.encodeVis(44, 0.0);
  EXPECT_TRUE(std::equal(vis.begin(), vis.end(), whole.begin()));
  EXPECT_EQ(whole[0], 0.0f);
}

TEST(SstvEncoder, VisHeaderBitsAndParity) {
  SstvEncoder enc(RATE);
  struct Row {
    int code;
    std::vector<double> tones;  // seven data bits LSB first, then parity
  };
  const Row rows[] = {
      {8, {1300, 1300, 1300, 1100, 1300, 1300, 1300, 1100}},
      {6, {1300, 1100, 1100, 1300, 1300, 1300, 1300, 1100}},  // odd parity for Robot 12 B/W
      {95, {1100, 1100, 1100, 1100, 1100, 1300, 1100, 1300}},
  };
  for (const auto& r : rows) EXPECT_EQ(visBitTones(enc.encodeVis(r.code, 0.0)), r.tones) << r.code;
  // With an offset every tone moves: the leader sits at 2000 Hz.
  const auto shifted = enc.encodeVis(8, 100.0);
  EXPECT_NEAR(toneHz(shifted, 1000, 9000), 2000.0, 2.0);
  EXPECT_EQ(visBitTones(shifted, 100.0), rows[0].tones);
}

TEST(SstvEncoder, BlackPictureTones) {
  SstvEncoder enc(RATE);
  const SstvPixelImageSource black(1, 1, ONE_PIXEL);
  const auto r36 = enc.encode(black, SstvMode::of(SstvModeId::ROBOT_36), 0.0, false);
  // Line 0: sync, Y black, even marker 1500, chroma at level 128; line 1: odd marker 2300.
  EXPECT_NEAR(toneHz(r36, 20, 380), 1200.0, 3.0);
  EXPECT_NEAR(toneHz(r36, 700, 3000), 1500.0, 2.0);
  EXPECT_NEAR(toneHz(r36, 4810, 260), 1500.0, 15.0);
  EXPECT_NEAR(toneHz(r36, 7200 + 4810, 260), 2300.0, 15.0);
  EXPECT_NEAR(toneHz(r36, 5200, 1800), 1901.57, 2.0);
  // Robot 72: the published separator and porch tones between the scans.
  const auto r72 = enc.encode(black, SstvMode::of(SstvModeId::ROBOT_72), 0.0, false);
  EXPECT_NEAR(toneHz(r72, 7210, 200), 1500.0, 20.0);              // separator after Y at 150 ms
  EXPECT_NEAR(toneHz(r72, 7418, 68), 1900.0, 40.0);               // porch before R−Y at 154.5 ms
  EXPECT_NEAR(toneHz(r72, 10805, 200), 2300.0, 20.0);             // separator before B−Y at 225 ms
  EXPECT_NEAR(toneHz(r72, 3 * 14400 - 500, 400), 1901.57, 10.0);  // B−Y ends the line
}

TEST(SstvEncoder, PixelSourceChecksItsSize) {
  const std::vector<std::int32_t> three = {1, 2, 3};
  try {
    SstvPixelImageSource src(2, 2, three);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "像素数组长度 3 小于 2 × 2");
  }
}
