// MiniJson and the transmitter list reader over a generated list shaped like the SatNOGS DB
// answer (about 3 MB, a few thousand channels).
#include <string>

#include <benchmark/benchmark.h>

#include "core/shared/mini_json.h"
#include "core/shared/satnogs_transmitters.h"

namespace {

// Appends objects until the text reaches targetBytes, so the result slightly exceeds it, plus the
// closing bracket. uplink_low is null on every third entry, uplink_mode is a string on odd
// indices, and norad_cat_id cycles through 3000 numbers, so several channels share one number.
std::string transmitterList(std::size_t targetBytes) {
  std::string json = "[";
  for (int i = 0; json.size() < targetBytes; ++i) {
    if (i > 0) json += ",";
    const std::string n = std::to_string(i);
    const std::string norad = std::to_string(20000 + i % 3000);
    json += R"({"uuid":"a1b2c3d4-)" + n + R"(-4f5e-9a8b-7c6d5e4f3a2b","description":"Mode )" + n +
            R"( [\u4e2d\u7ee7] \"downlink\"","alive":true,"type":"Transmitter","uplink_low":)" +
            (i % 3 == 0 ? "null" : std::to_string(435000000 + i * 25)) + R"(,"uplink_high":null,"uplink_drift":null,)" +
            R"("downlink_low":)" + std::to_string(145800000 + i * 10) +
            R"(,"downlink_high":null,"downlink_drift":-1.5e-3,"mode":"FM","mode_id":1,"uplink_mode":)" +
            (i % 2 ? R"("AFSK")" : "null") + R"(,"invert":false,"baud":9600.0,"sat_id":"SAT-)" + n +
            R"(","norad_cat_id":)" + norad + R"(,"norad_follow_id":null,"status":"active",)" +
            R"("updated":"2024-01-01T12:34:56.789000Z","citation":"https://example.org/doc/)" + n +
            R"(","service":"Amateur","iaru_coordination":"IARU Coordinated","iaru_coordination_url":"",)" +
            R"("itu_notification":{"urls":[]},"frequency_violation":false,"unconfirmed":false})";
  }
  return json + "]";
}

const std::string& list() {
  // Built on first use and shared by both benchmarks, so generating the list is never timed.
  static const std::string text = transmitterList(3 * 1024 * 1024);
  return text;
}

void BM_MiniJsonTransmitterList(benchmark::State& state) {
  const std::string& text = list();
  for (auto _ : state) {
    // The generic array reader, timed against the same text as the typed parser below.
    auto array = velkor::shared::MiniJson::readArray(text);
    benchmark::DoNotOptimize(array);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MiniJsonTransmitterList)->Unit(benchmark::kMillisecond);

void BM_TransmitterListParse(benchmark::State& state) {
  const std::string& text = list();
  for (auto _ : state) {
    // The typed transmitter parser, timed over the same shared text so the two figures can be
    // compared directly.
    auto transmitters = velkor::shared::SatnogsTransmitters::parse(text);
    benchmark::DoNotOptimize(transmitters);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TransmitterListParse)->Unit(benchmark::kMillisecond);

}  // namespace
