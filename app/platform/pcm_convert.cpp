/*
 * Implements the sample conversions: toPcm16 writes each sample as two little-endian bytes,
 * resample fills a vector sized by resampledLength through forEachResampled, and lowPass builds a
 * normalised Blackman-windowed sinc kernel and convolves it with the block, using only the taps
 * that fall inside it near the edges.
 */
#include "app/platform/pcm_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace velkor::app {

QByteArray toPcm16(std::span<const float> samples) {
  QByteArray pcm(static_cast<qsizetype>(samples.size() * 2), Qt::Uninitialized);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // NaN would make the conversion undefined; it is heard as silence.
    const double x = static_cast<double>(samples[i]);
    const double v = std::isnan(x) ? 0.0 : std::clamp(x, -1.0, 1.0);
    // For example 0.5 gives 16383.5, truncated to 16383; -1 gives -32767, so -32768 never appears.
    const auto s = static_cast<qint16>(v * 32767.0);
    pcm[static_cast<qsizetype>(2 * i)] = static_cast<char>(s & 0xff);
    // The shift of a negative value keeps the sign, and the mask leaves just the high byte.
    pcm[static_cast<qsizetype>(2 * i + 1)] = static_cast<char>((s >> 8) & 0xff);
  }
  return pcm;
}

std::size_t resampledLength(std::size_t count, double fromHz, double toHz) {
  if (count == 0 || !(fromHz > 0) || !(toHz > 0)) return 0;
  if (std::abs(fromHz - toHz) < 1.0) return count;
  // For example 1000 samples from 48 kHz to 12 kHz give 1000 / 4 = 250.
  return static_cast<std::size_t>(static_cast<double>(count) / (fromHz / toHz));
}

std::vector<float> resample(std::span<const float> samples, double fromHz, double toHz) {
  std::vector<float> out(resampledLength(samples.size(), fromHz, toHz));
  float* o = out.data();
  // out already holds every index forEachResampled writes, so plain stores suffice.
  forEachResampled(samples, fromHz, toHz, [o](std::size_t i, float v) { o[i] = v; });
  return out;
}

std::vector<float> lowPass(std::span<const float> samples, double rateHz, double cutoffHz) {
  // 4 ms of taps each side: at 48 kHz a transition band of about 1 kHz, so a 5 kHz cut-off
  // is well down by 6 kHz, the Nyquist frequency of the FT8 rate.
  const int half = std::max(8, static_cast<int>(std::lround(rateHz * 0.004)));
  const double fc = cutoffHz / rateHz;
  std::vector<float> taps(static_cast<std::size_t>(2 * half + 1));
  double sum = 0;
  for (int k = -half; k <= half; ++k) {
    const double sinc = k == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * k) / (std::numbers::pi * k);
    const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * k / half) +
                          0.08 * std::cos(2 * std::numbers::pi * k / half);  // Blackman
    taps[static_cast<std::size_t>(k + half)] = static_cast<float>(sinc * window);
    sum += sinc * window;
  }
  // Dividing by the sum gives the kernel a gain of 1 at zero frequency.
  for (float& t : taps) t = static_cast<float>(t / sum);
  const auto n = static_cast<std::ptrdiff_t>(samples.size());
  std::vector<float> out(samples.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    // Near the start and end of the block the window is cut to the samples that exist, so no
    // padding is read.
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, i - half);
    const std::ptrdiff_t to = std::min<std::ptrdiff_t>(n - 1, i + half);
    float acc = 0;
    for (std::ptrdiff_t j = from; j <= to; ++j)
      acc += samples[static_cast<std::size_t>(j)] * taps[static_cast<std::size_t>(j - i + half)];
    out[static_cast<std::size_t>(i)] = acc;
  }
  return out;
}

}  // namespace velkor::app
