#pragma once
// Radix-2 decimation-in-time complex FFT, in place, single precision, unscaled forward
// transform X[k] = Σ x[n]·e^(−2πi·kn/N). Tables are built once at construction.

#include <vector>

namespace velkor::data::sstv {

class SstvFft {
 public:
  // Throws std::invalid_argument unless size is a power of two ≥ 2.
  explicit SstvFft(int size);
  // Both arrays must hold at least size() values.
  void forward(float* re, float* im) const;
  int size() const { return size_; }
  // Smallest power of two ≥ value, at least 2 (defined up to 2^30).
  static int nextPowerOfTwo(int value);

 private:
  int size_;
  std::vector<float> cos_;
  std::vector<float> sin_;
  std::vector<int> rev_;
};

}  // namespace velkor::data::sstv
