/*
 * The constructor builds the twiddle and bit-reversal tables once; forward reorders the input by
 * bit reversal, then runs log2(size) butterfly stages over it.
 */
#include "core/data/sstv/sstv_fft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

namespace velkor::data::sstv {

SstvFft::SstvFft(int size) : size_(size) {
  if (size < 2 || (size & (size - 1)) != 0) {
    throw std::invalid_argument("FFT 长度必须是 2 的幂，实际为 " + std::to_string(size));
  }
  int bits = 0;
  while ((1 << bits) < size) ++bits;
  cos_.resize(size / 2);
  sin_.resize(size / 2);
  for (int i = 0; i < size / 2; ++i) {
    cos_[i] = static_cast<float>(std::cos(2.0 * std::numbers::pi * i / size));
    sin_[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / size));
  }
  rev_.resize(size);
  for (int i = 0; i < size; ++i) {
    int r = 0;
    // Reverses the low `bits` bits: for size 8, index 1 (001) maps to 4 (100).
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    rev_[i] = r;
  }
}

void SstvFft::forward(float* re, float* im) const {
  for (int i = 0; i < size_; ++i) {
    // Swapping only when i < rev_[i] exchanges each pair once.
    if (i < rev_[i]) {
      std::swap(re[i], re[rev_[i]]);
      std::swap(im[i], im[rev_[i]]);
    }
  }
  for (int len = 2; len <= size_; len <<= 1) {
    const int half = len / 2, step = size_ / len;
    for (int s = 0; s < size_; s += len) {
      for (int k = 0; k < half; ++k) {
        const int a = s + k, b = a + half;
        // The stride k·step lets one size/2-entry table serve every stage; tr + i·ti is the lower
        // value times e^(−iθ).
        const float c = cos_[k * step], d = sin_[k * step];
        const float tr = re[b] * c + im[b] * d;
        const float ti = im[b] * c - re[b] * d;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
    }
  }
}

int SstvFft::nextPowerOfTwo(int value) {
  // Starts at 2, so any value up to 2 returns 2.
  int p = 2;
  while (p < value) p <<= 1;
  return p;
}

}  // namespace velkor::data::sstv
