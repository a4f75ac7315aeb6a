// FT8 codec speed: encoding one slot, decoding a slot with a signal, decoding pure noise
// (the slowest case: every candidate reaches the LDPC decoder).
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/facade/ft8_bridge.h"

namespace {

using velkor::facade::Ft8Bridge;

// A slot holding our own signal at about -16 dB in 2500 Hz, noise around -30 dBFS.
std::vector<std::uint8_t> noisySlot(bool withSignal) {
  const auto clean = Ft8Bridge::encodeToPcm("CQ K1ABC FN42", "", "");
  std::mt19937 rng(5);
  const double noiseRms = 1036.0;  // -30 dBFS
  // Signal power / (noise power * 2500 / 6000) = 10^(-16/10).
  const double amp = std::sqrt(2.0 * std::pow(10.0, -1.6) * noiseRms * noiseRms * 2500.0 / 6000.0) / 32000.0;
  std::normal_distribution<double> noise(0.0, noiseRms);
  std::vector<std::uint8_t> out(clean.size());
  for (std::size_t i = 0; i + 1 < clean.size(); i += 2) {
    const auto s = static_cast<std::int16_t>(clean[i] | (clean[i + 1] << 8));
    const double v = (withSignal ? amp * s : 0.0) + noise(rng);
    const auto q = static_cast<std::int16_t>(std::max(-32768.0, std::min(32767.0, v)));
    out[i] = static_cast<std::uint8_t>(q & 0xFF);
    out[i + 1] = static_cast<std::uint8_t>((q >> 8) & 0xFF);
  }
  return out;
}

void BM_Ft8Encode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Ft8Bridge::encodeToPcm("K1ABC W9XYZ R-09", "", ""));
}
BENCHMARK(BM_Ft8Encode)->Unit(benchmark::kMillisecond);

void BM_Ft8DecodeSlot(benchmark::State& state) {
  const auto slot = noisySlot(true);
  for (auto _ : state) benchmark::DoNotOptimize(Ft8Bridge::decodePcm(slot));
}
BENCHMARK(BM_Ft8DecodeSlot)->Unit(benchmark::kMillisecond);

void BM_Ft8DecodeNoise(benchmark::State& state) {
  const auto slot = noisySlot(false);
  for (auto _ : state) benchmark::DoNotOptimize(Ft8Bridge::decodePcm(slot));
}
BENCHMARK(BM_Ft8DecodeNoise)->Unit(benchmark::kMillisecond);

}  // namespace
