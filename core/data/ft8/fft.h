#pragma once
// A small mixed-radix FFT (radices 2, 3, 5) for the receiver's waterfall. Immutable
// after construction; transform() works on caller-owned buffers, so one plan may serve
// several threads.

#include <complex>
#include <vector>

namespace velkor::data::ft8 {

class Fft {
 public:
  // n must factor into 2, 3 and 5 (std::invalid_argument otherwise).
  explicit Fft(int n);
  int size() const { return n_; }
  // Forward transform of `in` (n values) into `out` (n values), unnormalised.
  void transform(const std::complex<float>* in, std::complex<float>* out) const;

 private:
  void pass(const std::complex<float>* in, std::complex<float>* out, int n, int stride, std::size_t level) const;

  int n_;
  std::vector<int> factors_;
  std::vector<std::complex<float>> twiddles_;
};

}  // namespace velkor::data::ft8
