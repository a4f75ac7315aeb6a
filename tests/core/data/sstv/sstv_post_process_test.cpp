#include "core/data/sstv/sstv_post_process.h"

#include <gtest/gtest.h>

using namespace velkor::data::sstv;
namespace pp = velkor::data::sstv::SstvPostProcess;

namespace {

constexpr pp::Options REPAIR{false, false, true};
constexpr pp::Options MEDIAN{false, true, false};
constexpr pp::Options STRETCH{true, false, false};

// Three rows of width 4: a textured row of mean ≈ `top`, the middle row, a textured row.
std::vector<std::int32_t> threeRows(int top, int middleGrey, int bottom, int middleSpread = 0) {
  std::vector<std::int32_t> px;
  for (int x = 0; x < 4; ++x) px.push_back((top + (x % 2 ? 10 : -10)) * 0x010101);
  for (int x = 0; x < 4; ++x) px.push_back((middleGrey + (x == 0 ? middleSpread : 0)) * 0x010101);
  for (int x = 0; x < 4; ++x) px.push_back((bottom + (x % 2 ? 10 : -10)) * 0x010101);
  return px;
}

}  // namespace

TEST(SstvPostProcess, NothingToDoKeepsThePicture) {
  const std::vector<std::int32_t> px = {1, 2, 3, 4};
  EXPECT_EQ(pp::process(px, 2, 2, pp::NONE), px);
  EXPECT_EQ(pp::process(px, 0, 2, STRETCH), px);
  EXPECT_EQ(pp::process(px, 2, 2, REPAIR), px);  // fewer than 3 rows
  EXPECT_EQ(pp::toString(REPAIR), "Options(histogramStretch=false, medianFilter=false, repairBadLines=true)");
}

TEST(SstvPostProcess, RepairsIsolatedDarkRows) {
  auto px = threeRows(100, 30, 140);
  auto out = pp::process(px, 4, 3, REPAIR);
  EXPECT_EQ(out[4], 110 * 0x010101);  // (90 + 130) / 2
  EXPECT_EQ(out[5], 130 * 0x010101);
  EXPECT_EQ(pp::process(threeRows(100, 30, 161), 4, 3, REPAIR)[5], 30 * 0x010101);     // neighbours too far apart
  EXPECT_EQ(pp::process(threeRows(100, 33, 140), 4, 3, REPAIR)[5], 33 * 0x010101);     // not dark
  EXPECT_NE(pp::process(threeRows(100, 30, 140, 8), 4, 3, REPAIR)[5], 30 * 0x010101);  // spread 8: flat
  EXPECT_EQ(pp::process(threeRows(100, 30, 140, 9), 4, 3, REPAIR)[5], 30 * 0x010101);  // spread 9: not flat
  // Channel-wise average, truncated.
  std::vector<std::int32_t> blue = {0x0000FF, 0x808080, 0x0000FF, 0x808080, 0, 0, 0, 0, 0, 0x808080, 0, 0x808080};
  EXPECT_EQ(pp::process(blue, 4, 3, REPAIR)[4], 0x00007F);
}

TEST(SstvPostProcess, MedianRemovesImpulses) {
  std::vector<std::int32_t> px(25, 0);
  px[12] = 0xFFFFFF;
  px.push_back(0x123456);  // beyond width × height: 0 after the median
  const auto out = pp::process(px, 5, 5, MEDIAN);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(out[i], 0);
  EXPECT_EQ(out[25], 0);
  std::vector<std::int32_t> corner = {10, 20, 30, 40};  // (0,0) 4×, (1,0) and (0,1) 2×, (1,1) once
  EXPECT_EQ(pp::process(corner, 2, 2, MEDIAN)[0], 20);  // 10 10 10 10 [20] 20 30 30 40
}

TEST(SstvPostProcess, StretchesEachChannel) {
  const std::vector<std::int32_t> flat(100, 0x646464);
  EXPECT_EQ(pp::process(flat, 10, 10, STRETCH), flat);
  // 1 000 red levels: 5 at 20, then 985 at 21, one at 120, four at 220, five at 250:
  // tail 5, lo 20, hi 220.
  std::vector<std::int32_t> px(5, 20 << 16);
  px.insert(px.end(), 985, 21 << 16);
  px.push_back(120 << 16);
  px.insert(px.end(), 4, 220 << 16);
  px.insert(px.end(), 5, 250 << 16);
  const auto out = pp::process(px, 100, 10, STRETCH);
  EXPECT_EQ(out[0] >> 16, 0);
  EXPECT_EQ(out[990] >> 16, 127);  // 100 × 255 / 200
  EXPECT_EQ(out[991] >> 16, 255);
  EXPECT_EQ(out[999] >> 16, 255);
  EXPECT_EQ(out[0] & 0xFFFF, 0);  // green and blue have no spread: unchanged
}
