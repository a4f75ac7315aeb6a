#pragma once
// A generated WEFAX transmission (120 lpm): start signal (the carrier switched between
// black and white 300 times a second), phasing lines (black with a white pulse of 5 % of
// the line centred on the line start, or the same inverted) and picture lines from a
// grey-level function.

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace velkor::testing {

struct FaxSignal {
  int rate = 48000;
  double offsetHz = 0.0;
  std::vector<double> freqs;  // one frequency per sample

  void hold(double hz, double seconds) {
    const auto n = static_cast<std::size_t>(std::lround(seconds * rate));
    freqs.insert(freqs.end(), n, hz + offsetHz);
  }
  void startSignal(double seconds, double alternationHz = 300.0) {
    const auto n = static_cast<std::size_t>(std::lround(seconds * rate));
    for (std::size_t i = 0; i < n; ++i) {
      const bool white = static_cast<long>(std::floor(i * 2.0 * alternationHz / rate)) % 2 == 0;
      freqs.push_back((white ? 2300.0 : 1500.0) + offsetHz);
    }
  }
  // grey(x) for x in [0, 1) along the line, 0..1 brightness.
  void line(const std::function<double(double)>& grey) {
    const int n = rate / 2;
    for (int i = 0; i < n; ++i) freqs.push_back(1500.0 + 800.0 * grey((i + 0.5) / n) + offsetHz);
  }
  // Each line white for its first and last 2.5 % (half a pulse on each side of the line
  // start), black between; inverted, black pulses in white lines.
  void phasing(int lines, bool inverted = false) {
    const double pulse = inverted ? 0.0 : 1.0;
    for (int k = 0; k < lines; ++k) line([&](double x) { return x < 0.025 || x >= 0.975 ? pulse : 1.0 - pulse; });
  }
  std::vector<float> audio(double amplitude = 0.5) const {
    std::vector<float> s(freqs.size());
    double ph = 0.0;
    for (std::size_t i = 0; i < freqs.size(); ++i) {
      s[i] = static_cast<float>(amplitude * std::sin(ph));
      ph += 2.0 * std::numbers::pi * freqs[i] / rate;
      if (ph > 2.0 * std::numbers::pi) ph -= 2.0 * std::numbers::pi;
    }
    return s;
  }
  std::vector<float> track() const { return std::vector<float>(freqs.begin(), freqs.end()); }
};

}  // namespace velkor::testing
