/*
 * Converts between 0..255 RGB and full-range YCbCr centred on CHROMA_OFFSET, rounding each result
 * half up and clamping it to a byte, and packs components as 0xRRGGBB.
 */
#include "core/data/sstv/sstv_color.h"

#include <algorithm>

namespace velkor::data::sstv::SstvColor {

namespace {

int clampByte(double x) { return std::clamp(roundHalfUp(x), 0, 255); }

}  // namespace

int rgbToY(int r, int g, int b) { return clampByte(0.299 * r + 0.587 * g + 0.114 * b); }

int rgbToCr(int r, int g, int b) { return clampByte(0.5 * r - 0.418688 * g - 0.081312 * b + CHROMA_OFFSET); }

int rgbToCb(int r, int g, int b) { return clampByte(-0.168736 * r - 0.331264 * g + 0.5 * b + CHROMA_OFFSET); }

// Grey stays grey: cr = cb = 128 makes dr = db = 0, so y = 100 gives (100, 100, 100).
void ycbcrToRgbComponents(int y, int cr, int cb, int out[3]) {
  const double dr = cr - CHROMA_OFFSET;
  const double db = cb - CHROMA_OFFSET;
  out[0] = clampByte(y + 1.402 * dr);
  out[1] = clampByte(y - 0.344136 * db - 0.714136 * dr);
  out[2] = clampByte(y + 1.772 * db);
}

std::int32_t ycbcrToRgb(int y, int cr, int cb) {
  int c[3];
  ycbcrToRgbComponents(y, cr, cb, c);
  // The components are already clamped, so shifting cannot spill into a neighbour.
  return (c[0] << 16) | (c[1] << 8) | c[2];
}

std::int32_t pack(int r, int g, int b) {
  return std::clamp(r, 0, 255) * 65536 + std::clamp(g, 0, 255) * 256 + std::clamp(b, 0, 255);
}

}  // namespace velkor::data::sstv::SstvColor
