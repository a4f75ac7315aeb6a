#pragma once
// The one colour arithmetic of the SSTV codec: full-range YCbCr (JFIF, ITU-T T.871) with
// BT.601 luminance weights, all components 0..255 and chroma centred on 128, plus the
// 0xRRGGBB packing of the pixel arrays.

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace velkor::data::sstv {

// ⌊x + 0.5⌋ saturating at the 32-bit range; a NaN is a programming error here.
inline int roundHalfUp(double x) {
  if (std::isnan(x)) throw std::invalid_argument("Cannot round NaN value.");
  const double r = std::floor(x + 0.5);
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

namespace SstvColor {

inline constexpr double CHROMA_OFFSET = 128.0;

int rgbToY(int r, int g, int b);
int rgbToCr(int r, int g, int b);
int rgbToCb(int r, int g, int b);
// Note the order: luminance, then R−Y, then B−Y.
std::int32_t ycbcrToRgb(int y, int cr, int cb);
void ycbcrToRgbComponents(int y, int cr, int cb, int out[3]);
// Each argument clamped to 0..255, then packed.
std::int32_t pack(int r, int g, int b);
inline int redOf(std::int32_t rgb) { return (rgb >> 16) & 0xFF; }
inline int greenOf(std::int32_t rgb) { return (rgb >> 8) & 0xFF; }
inline int blueOf(std::int32_t rgb) { return rgb & 0xFF; }

}  // namespace SstvColor

}  // namespace velkor::data::sstv
