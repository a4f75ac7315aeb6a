// Orbit prediction and element-set parsing speed. Figures are reported, never asserted.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "core/data/satellite/pass/pass_finder.h"
#include "core/data/satellite/predict/satellite_propagator.h"
#include "core/data/satellite/predict/sgp4_satellite.h"
#include "core/data/satellite/tle/tle_text_parser.h"

namespace {

using namespace velkor::data::satellite;

// A function-local static, parsed on the first call and shared by every benchmark that uses it.
const predict::TleElements& iss() {
  static const auto e =
      predict::TleElements::parse("ISS", "1 25544U 98067A   24001.50000000  .00016717  00000-0  10270-3 0  9005",
                                  "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579 12345");
  return e;
}

predict::Sgp4Satellite model(const char* line1, const char* line2) {
  // The element set is parsed with an empty name, and the model is built from the parsed elements.
  return predict::Sgp4Satellite::fromTle(predict::TleElements::parse("", line1, line2).toParsedElements());
}

// Propagates over a day in steps that never repeat a time.
void propagateLoop(benchmark::State& state, predict::Sgp4Satellite sat) {
  // The satellite is taken by value, so each benchmark works on its own copy. t counts minutes, so
  // 0.731 steps wrap back to 0 after passing 1440.
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sat.propagate(t));
    t += 0.731;
    if (t > 1440) t = 0;
  }
}

void BM_Sgp4NearEarth(benchmark::State& state) {
  propagateLoop(state, predict::Sgp4Satellite::fromTle(iss().toParsedElements()));
}
BENCHMARK(BM_Sgp4NearEarth);

void BM_Sdp4HalfDayResonant(benchmark::State& state) {
  propagateLoop(state, model("1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
                             "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656"));
}
BENCHMARK(BM_Sdp4HalfDayResonant);

void BM_Sdp4Geostationary(benchmark::State& state) {
  propagateLoop(state, model("1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190",
                             "2 28626   0.0019 286.9433 0000004  13.7918  55.6504  1.00270176  4891"));
}
BENCHMARK(BM_Sdp4Geostationary);

void BM_LookAngleSample(benchmark::State& state) {
  // The propagator is built once, so the loop times only getPosition.
  predict::SatellitePropagator prop(iss(), 39.9042, 116.4074, 50.0);
  // Sampling starts at the element set's epoch and moves forward 731 ms per sample.
  std::int64_t t = iss().epochMillis();
  for (auto _ : state) {
    benchmark::DoNotOptimize(prop.getPosition(t));
    t += 731;
  }
}
BENCHMARK(BM_LookAngleSample);

void BM_NextPassLeo48h(benchmark::State& state) {
  predict::SatellitePropagator prop(iss(), 39.9042, 116.4074, 50.0);
  const std::int64_t start = iss().epochMillis();
  std::int64_t offset = 0;
  for (auto _ : state) {
    const std::int64_t from = start + offset;
    // Each search covers 48 hours, that is 172,800,000 ms, counted from its starting time.
    benchmark::DoNotOptimize(
        pass::PassFinder::nextPass(prop, from, from + 48 * 3600000LL, pass::PassFinder::MAX_IN_PASS_LOOKBACK_MS));
    // Seven minutes is 420,000 ms. Because 7 and 1440 share no factor, the start times visit every
    // whole minute of the day before the cycle repeats after 1440 iterations.
    offset = (offset + 7 * 60000) % (24 * 3600000LL);  // searches from all times of day
  }
}
BENCHMARK(BM_NextPassLeo48h)->Unit(benchmark::kMicrosecond);

// Each set is a name line and two element lines. The 80-byte buffer holds each formatted line, and
// the epoch fraction and the third field vary with i so that no two sets are the same.
std::string elementSetText(int count) {
  std::string text;
  char line[80];
  for (int i = 0; i < count; ++i) {
    const int norad = 10000 + i;
    std::snprintf(line, sizeof line, "SATELLITE %d\n", norad);
    text += line;
    std::snprintf(line, sizeof line, "1 %05dU 98067A   24001.%08d  .00016717  00000-0  10270-3 0  9005\n", norad,
                  (i * 7919) % 100000000);
    text += line;
    std::snprintf(line, sizeof line, "2 %05d  51.6416 %08.4f 0006703 130.5360 325.0288 15.50377579 12345\n", norad,
                  (i % 3600) / 10.0);
    text += line;
  }
  return text;
}

void BM_Parse12000ElementSets(benchmark::State& state) {
  const std::string text = elementSetText(12000);
  for (auto _ : state) {
    const auto records = tle::TleTextParser::parse(text);
    // A wrong count marks the run as failed, so no figure is reported for a parse that dropped
    // input.
    if (records.size() != 12000) state.SkipWithError("parse lost sets");
    benchmark::DoNotOptimize(records.data());
  }
  // Both factors are widened to 64 bits before multiplying.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Parse12000ElementSets)->Unit(benchmark::kMillisecond);

}  // namespace
