/*
 * Cleans a received 0xRRGGBB picture, held row-major, in a copy of the input. process checks the
 * size, then runs the enabled steps in a fixed order: dropout-row repair edits the copy in place,
 * and the median filter and the contrast stretch each build a new vector. The median therefore
 * sees repaired rows, and the stretch sees filtered levels.
 */
#include "core/data/sstv/sstv_post_process.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace velkor::data::sstv::SstvPostProcess {

namespace {

constexpr int FLAT_SPREAD = 9;          // a row is flat when its luminance spread is below this
constexpr int DARK_MEAN = 32;           // a dropout row's mean luminance is at most this
constexpr int NEIGHBOUR_MEAN_GAP = 60;  // its neighbours may differ by at most this
constexpr double TAIL_SHARE = 0.005;    // each end of the stretch ignores this share
constexpr int MIN_STRETCH_SPAN = 15;    // a narrower channel is left alone

// The weights add up to 256, so white gives 255 and black gives 0. The top byte is never read.
int luma(std::int32_t p) { return (77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF)) / 256; }

// Row y is replaced only if it is flat and dark, both its neighbours are not flat, and their means
// differ by at most 60. For example, neighbour means of 100 and 150 differ by 50, so the row is
// repaired. The first and last rows are never replaced.
void repairBadLines(std::vector<std::int32_t>& px, int width, int height) {
  if (height < 3) return;
  std::vector<bool> flat(height);
  std::vector<int> mean(height);
  for (int y = 0; y < height; ++y) {
    long sum = 0;
    int lo = 255, hi = 0;
    for (int x = 0; x < width; ++x) {
      const int l = luma(px[static_cast<std::size_t>(y) * width + x]);
      sum += l;
      lo = std::min(lo, l);
      hi = std::max(hi, l);
    }
    flat[y] = hi - lo < FLAT_SPREAD;
    mean[y] = static_cast<int>(sum / width);
  }
  // Averages read from this copy, so every replaced row is built from received values only.
  const std::vector<std::int32_t> src(px);
  for (int y = 1; y < height - 1; ++y) {
    if (!flat[y] || mean[y] > DARK_MEAN || flat[y - 1] || flat[y + 1]) continue;
    if (std::abs(mean[y - 1] - mean[y + 1]) > NEIGHBOUR_MEAN_GAP) continue;
    for (int x = 0; x < width; ++x) {
      const std::int32_t a = src[static_cast<std::size_t>(y - 1) * width + x] & 0xFFFFFF;
      const std::int32_t b = src[static_cast<std::size_t>(y + 1) * width + x] & 0xFFFFFF;
      std::int32_t v = 0;
      // Each byte is averaged on its own. For example, 0x10 and 0x21 give 0x18. The top byte of
      // the result is 0.
      for (int s = 0; s < 24; s += 8) v |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2) << s;
      px[static_cast<std::size_t>(y) * width + x] = v;
    }
  }
}

// Coordinates are clamped at the borders, so edge pixels reuse their nearest row or column.
// Element 4 of the nine, after nth_element, is the median of each channel.
std::vector<std::int32_t> medianFilter(const std::vector<std::int32_t>& px, int width, int height) {
  std::vector<std::int32_t> out(px.size(), 0);
  std::array<int, 9> v;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::int32_t result = 0;
      for (int s = 16; s >= 0; s -= 8) {
        int k = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          const int yy = std::clamp(y + dy, 0, height - 1);
          for (int dx = -1; dx <= 1; ++dx) {
            const int xx = std::clamp(x + dx, 0, width - 1);
            v[k++] = (px[static_cast<std::size_t>(yy) * width + xx] >> s) & 0xFF;
          }
        }
        std::nth_element(v.begin(), v.begin() + 4, v.end());
        result |= v[4] << s;
      }
      out[static_cast<std::size_t>(y) * width + x] = result;
    }
  }
  return out;
}

// With 10000 pixels the tail is 50. lo is the last level whose running count is at most 50, and hi
// is the first level reaching 9950. If every pixel is 128, this gives lo 127 and hi 128.
std::pair<int, int> percentileBounds(const std::array<long, 256>& hist, long total) {
  if (total < 1) return {0, 255};
  const auto tail = static_cast<long>(total * TAIL_SHARE);
  int lo = 0, hi = 255;
  long cum = 0;
  for (int i = 0; i < 256; ++i) {
    cum += hist[i];
    if (cum <= tail) lo = i;
  }
  cum = 0;
  for (int j = 0; j < 256; ++j) {
    cum += hist[j];
    if (cum >= total - tail) {
      hi = j;
      break;
    }
  }
  return {lo, hi};
}

// With lo 20 and span 200, level 120 maps to 100 × 255 / 200 = 127. Levels below lo map to 0, and
// levels above lo + span are clamped to 255.
std::optional<std::array<int, 256>> stretchLut(int lo, int span) {
  if (span <= MIN_STRETCH_SPAN) return std::nullopt;
  std::array<int, 256> lut;
  for (int i = 0; i < 256; ++i) lut[i] = std::min(std::max(i - lo, 0) * 255 / span, 255);
  return lut;
}

// Shift 16 − 8c picks red, then green, then blue. A channel without a table keeps its levels.
std::vector<std::int32_t> histogramStretch(const std::vector<std::int32_t>& px) {
  std::array<std::array<long, 256>, 3> hist{};
  for (std::int32_t p : px) {
    for (int c = 0; c < 3; ++c) ++hist[c][(p >> (16 - 8 * c)) & 0xFF];
  }
  std::array<std::optional<std::array<int, 256>>, 3> luts;
  for (int c = 0; c < 3; ++c) {
    const auto [lo, hi] = percentileBounds(hist[c], static_cast<long>(px.size()));
    luts[c] = stretchLut(lo, hi - lo);
  }
  std::vector<std::int32_t> out(px.size());
  for (std::size_t i = 0; i < px.size(); ++i) {
    std::int32_t v = 0;
    for (int c = 0; c < 3; ++c) {
      const int shift = 16 - 8 * c;
      const int level = (px[i] >> shift) & 0xFF;
      v |= (luts[c] ? (*luts[c])[level] : level) << shift;
    }
    out[i] = v;
  }
  return out;
}

}  // namespace

std::string toString(const Options& o) {
  const auto b = [](bool v) { return v ? "true" : "false"; };
  return std::string("Options(histogramStretch=") + b(o.histogramStretch) + ", medianFilter=" + b(o.medianFilter) +
         ", repairBadLines=" + b(o.repairBadLines) + ")";
}

std::vector<std::int32_t> process(std::span<const std::int32_t> pixels, int width, int height, const Options& options) {
  std::vector<std::int32_t> px(pixels.begin(), pixels.end());
  if (!options.anyEnabled() || width < 1 || height < 1) return px;
  // The product is taken in 64 bits so that a large width × height cannot overflow int.
  if (static_cast<std::int64_t>(pixels.size()) < static_cast<std::int64_t>(width) * height) {
    throw std::invalid_argument("像素数组长度 " + std::to_string(pixels.size()) + " 小于 " + std::to_string(width) +
                                " × " + std::to_string(height));
  }
  if (options.repairBadLines) repairBadLines(px, width, height);
  if (options.medianFilter) px = medianFilter(px, width, height);
  if (options.histogramStretch) px = histogramStretch(px);
  return px;
}

}  // namespace velkor::data::sstv::SstvPostProcess
