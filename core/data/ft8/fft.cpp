/*
 * Builds an FFT plan for any size made only of the factors 2, 3 and 5, and runs it by recursive
 * decimation in time. The constructor splits n into its factors and fills a table of the n roots
 * exp(-2 pi i k / n). transform starts pass at level 0, and each recursion depth uses the factor
 * stored at that position. Every call keeps n * stride equal to the full size, so tw[k * stride]
 * is exp(-2 pi i k / n) for that level's length.
 */
#include "core/data/ft8/fft.h"

#include <cmath>
#include <stdexcept>

namespace velkor::data::ft8 {

Fft::Fft(int n) : n_(n) {
  if (n < 1) throw std::invalid_argument("FFT size must be positive");
  int rest = n;
  // Taking 4 before 2 lets most of a power of two run in radix-4 butterflies. For example, 24
  // splits into 4, then 2, then 3.
  for (int p : {4, 2, 3, 5}) {
    while (rest % p == 0) {
      factors_.push_back(p);
      rest /= p;
    }
  }
  // A size with another prime factor, such as 14 with its 7, is rejected here before any table is
  // built.
  if (rest != 1) throw std::invalid_argument("FFT size must factor into 2, 3 and 5");
  twiddles_.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double a = -2.0 * 3.14159265358979323846 * k / n;
    twiddles_[static_cast<std::size_t>(k)] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
  }
}

void Fft::transform(const std::complex<float>* in, std::complex<float>* out) const { pass(in, out, n_, 1, 0); }

// Decimation in time: p interleaved sub-transforms of length n / p, then radix-p butterflies.
void Fft::pass(const std::complex<float>* in, std::complex<float>* out, int n, int stride, std::size_t level) const {
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  const int p = factors_[level];
  const int m = n / p;
  // Sub-transform q reads every p-th input starting at q and writes its m results to out[q * m
  // ...]. The butterflies below then combine these blocks in place.
  for (int q = 0; q < p; ++q) pass(in + q * stride, out + q * m, m, stride * p, level + 1);
  const auto* tw = twiddles_.data();
  if (p == 2) {
    for (int k = 0; k < m; ++k) {
      const std::complex<float> a = out[k];
      const std::complex<float> t = out[k + m] * tw[k * stride];
      out[k] = a + t;
      out[k + m] = a - t;
    }
    return;
  }
  if (p == 4) {
    for (int k = 0; k < m; ++k) {
      const std::complex<float> a0 = out[k];
      const std::complex<float> a1 = out[k + m] * tw[k * stride];
      const std::complex<float> a2 = out[k + 2 * m] * tw[2 * k * stride];
      const std::complex<float> a3 = out[k + 3 * m] * tw[3 * k * stride];
      const std::complex<float> b0 = a0 + a2;
      const std::complex<float> b1 = a0 - a2;
      const std::complex<float> b2 = a1 + a3;
      const std::complex<float> d = a1 - a3;
      const std::complex<float> b3(d.imag(), -d.real());  // (a1 - a3) * -i
      out[k] = b0 + b2;
      out[k + m] = b1 + b3;
      out[k + 2 * m] = b0 - b2;
      out[k + 3 * m] = b1 - b3;
    }
    return;
  }
  // Radix 3 and 5: the p-point DFT with its roots taken from the twiddle table.
  std::complex<float> root[5];
  // These entries are exp(-2 pi i j / p), the p-th roots of unity.
  for (int j = 0; j < p; ++j) root[j] = tw[j * (n_ / p)];
  std::complex<float> tmp[5];
  for (int k = 0; k < m; ++k) {
    // Indices stay below the table size, because q * k < n and n * stride equals the full size.
    for (int q = 0; q < p; ++q) tmp[q] = out[q * m + k] * tw[q * k * stride];
    for (int u = 0; u < p; ++u) {
      std::complex<float> sum = tmp[0];
      for (int q = 1; q < p; ++q) sum += tmp[q] * root[(q * u) % p];
      out[u * m + k] = sum;
    }
  }
}

}  // namespace velkor::data::ft8
