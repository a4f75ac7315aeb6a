#pragma once
// A generated SSTV test card and the signal helpers the codec tests and benchmarks share:
// colour bars, grey and colour gradients and a band of fine text, drawn at any size.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "core/data/sstv/sstv_encoder.h"
#include "core/data/sstv/sstv_mode.h"

namespace velkor::testing {

// 5 × 7 glyphs, one row per byte, bit 4 the leftmost column.
inline const std::uint8_t* glyph(char c) {
  static const std::uint8_t SPACE[7] = {0, 0, 0, 0, 0, 0, 0};
  static const std::uint8_t V[7] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04};
  static const std::uint8_t E[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
  static const std::uint8_t L[7] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F};
  static const std::uint8_t K[7] = {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11};
  static const std::uint8_t O[7] = {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
  static const std::uint8_t R[7] = {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
  static const std::uint8_t D7[7] = {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08};
  static const std::uint8_t D3[7] = {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E};
  switch (c) {
    case 'V': return V;
    case 'E': return E;
    case 'L': return L;
    case 'K': return K;
    case 'O': return O;
    case 'R': return R;
    case '7': return D7;
    case '3': return D3;
    default: return SPACE;
  }
}

// Row-major 0xRRGGBB: the top 40 % colour bars, then a grey ramp, a hue ramp, and at the
// bottom black text on white.
inline std::vector<std::int32_t> makeTestCard(int width, int height) {
  static const std::int32_t BARS[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  std::vector<std::int32_t> px(static_cast<std::size_t>(width) * height);
  const int barsEnd = height * 4 / 10, greyEnd = height * 6 / 10, hueEnd = height * 8 / 10;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::int32_t v;
      if (y < barsEnd) {
        v = BARS[std::min(7, x * 8 / width)];
      } else if (y < greyEnd) {
        const int g = x * 255 / std::max(1, width - 1);
        v = g * 0x010101;
      } else if (y < hueEnd) {
        const double t = static_cast<double>(x) / std::max(1, width - 1);
        const int r = static_cast<int>(255 * (0.5 + 0.5 * std::cos(2 * M_PI * t)));
        const int g = static_cast<int>(255 * (0.5 + 0.5 * std::cos(2 * M_PI * (t - 1.0 / 3))));
        const int b = static_cast<int>(255 * (0.5 + 0.5 * std::cos(2 * M_PI * (t - 2.0 / 3))));
        v = (r << 16) | (g << 8) | b;
      } else {
        v = 0xFFFFFF;
      }
      px[static_cast<std::size_t>(y) * width + x] = v;
    }
  }
  // Fine text with 2-pixel strokes (the narrowest SSTV carries cleanly), repeated along
  // the bottom band.
  constexpr std::string_view TEXT = "VELKOR 73 ";
  constexpr int S = 2;
  const int top = hueEnd + 2;
  for (int line = 0; top + line * 9 * S + 7 * S <= height; ++line) {
    for (int col = 0; col * 6 * S + 5 * S <= width; ++col) {
      const std::uint8_t* g = glyph(TEXT[(col + line) % TEXT.size()]);
      for (int gy = 0; gy < 7 * S; ++gy) {
        for (int gx = 0; gx < 5 * S; ++gx) {
          if (g[gy / S] & (0x10 >> (gx / S))) {
            px[static_cast<std::size_t>(top + line * 9 * S + gy) * width + col * 6 * S + gx] = 0;
          }
        }
      }
    }
  }
  return px;
}

// Peak signal-to-noise ratio over the three channels of the first `rows` rows.
inline double psnr(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b, int width, int rows) {
  double se = 0.0;
  const std::size_t n = static_cast<std::size_t>(width) * rows;
  for (std::size_t i = 0; i < n; ++i) {
    for (int s = 0; s < 24; s += 8) {
      const double d = ((a[i] >> s) & 0xFF) - ((b[i] >> s) & 0xFF);
      se += d * d;
    }
  }
  const double mse = se / (3.0 * n);
  return mse <= 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Adds white Gaussian noise for the given SNR measured in a 3 kHz bandwidth.
inline void addNoise(std::vector<float>& s, double snrDb, int sampleRate, unsigned seed = 1) {
  double power = 0.0;
  for (float v : s) power += static_cast<double>(v) * v;
  power /= std::max<std::size_t>(1, s.size());
  const double noiseIn3k = power / std::pow(10.0, snrDb / 10.0);
  const double sigma = std::sqrt(noiseIn3k * (sampleRate / 2.0) / 3000.0);
  std::mt19937 rng(seed);
  std::normal_distribution<double> n(0.0, sigma);
  for (float& v : s) v = static_cast<float>(v + n(rng));
}

// Linear resampling by `ratio` (output length = input length × ratio).
inline std::vector<float> resampleLinear(const std::vector<float>& in, double ratio) {
  const auto n = static_cast<std::size_t>(in.size() * ratio);
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double pos = i / ratio;
    const auto k = static_cast<std::size_t>(pos);
    const double f = pos - k;
    const float a = in[std::min(k, in.size() - 1)], b = in[std::min(k + 1, in.size() - 1)];
    out[i] = static_cast<float>(a + (b - a) * f);
  }
  return out;
}

// Rows by which the decoded picture lies below the card (the shift with the least error).
inline int rowOffset(const std::vector<std::int32_t>& decoded, const std::vector<std::int32_t>& card, int width,
                     int rows) {
  int best = 0;
  double bestErr = -1.0;
  for (int d = -8; d <= 8; ++d) {
    double err = 0.0;
    int n = 0;
    for (int r = std::max(0, d); r < rows && r - d < rows; ++r) {
      for (int x = 0; x < width; ++x) {
        const auto a = decoded[static_cast<std::size_t>(r) * width + x],
                   b = card[static_cast<std::size_t>(r - d) * width + x];
        for (int s = 0; s < 24; s += 8) err += std::abs(((a >> s) & 0xFF) - ((b >> s) & 0xFF));
        ++n;
      }
    }
    if (n > 0 && (bestErr < 0.0 || err / n < bestErr)) {
      bestErr = err / n;
      best = d;
    }
  }
  return best;
}

// A random 30 % of the sync pulses of an encoded transmission lost: in bursts of noise as
// loud as the signal, or sent as black (1500 Hz).
inline std::vector<float> withoutPulses(std::vector<float> audio, const data::sstv::SstvMode& m, int sampleRate,
                                        unsigned seed = 7, bool asBlack = false) {
  std::mt19937 rng(seed);
  std::bernoulli_distribution lost(0.3);
  std::normal_distribution<double> noise(0.0, 0.5 / std::sqrt(2.0));
  const double first = data::sstv::SstvEncoder::VIS_TOTAL_SECONDS + m.syncOffsetSeconds();
  for (int line = 0; line < m.radioLines(); ++line) {
    if (!lost(rng)) continue;
    const auto a = static_cast<std::size_t>((first + line * m.lineSeconds) * sampleRate);
    const auto b = std::min(audio.size(), a + static_cast<std::size_t>(m.syncSeconds * sampleRate));
    for (std::size_t i = a; i < b; ++i) {
      audio[i] = static_cast<float>(
          asBlack ? 0.5 * std::sin(2.0 * 3.141592653589793 * 1500.0 * static_cast<double>(i) / sampleRate)
                  : noise(rng));
    }
  }
  return audio;
}

}  // namespace velkor::testing
