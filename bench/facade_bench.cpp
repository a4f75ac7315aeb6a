// The facade's two heavy paths in the app: the next pass of every amateur satellite (run on
// every location change and catalogue load) and the merge of the three catalogue groups.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/facade/velkor_api.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/tle_factory.h"

namespace {

using velkor::data::satellite::tle::TleRecord;
using velkor::facade::TleListSnapshot;
using velkor::facade::VelkorApi;
using velkor::testing::OrbitSpec;

constexpr std::int64_t EPOCH_MS = 1'704'110'400'000;  // the element sets' epoch

// 300 satellites shaped like the amateur group: mostly low orbits at 40°–100°, a few
// equatorial ones, some elliptical, a handful in 12 h and geostationary orbits.
std::vector<TleRecord> amateurLikeGroup() {
  std::vector<TleRecord> tles;
  for (std::int32_t i = 0; i < 300; ++i) {
    OrbitSpec o;
    o.norad = 40000 + i;
    o.inclinationDeg = 40.0 + (i * 13) % 60;
    o.raanDeg = (i * 47) % 360;
    o.argPerigeeDeg = (i * 29) % 360;
    o.meanAnomalyDeg = (i * 61) % 360;
    o.meanMotion = 13.5 + (i % 25) * 0.1;
    o.eccentricity = 0.0005 + (i % 7) * 0.001;
    if (i % 30 == 0) o.inclinationDeg = 5.0;  // cannot reach the observer: skipped
    if (i % 50 == 7) {                        // elliptical
      o.eccentricity = 0.25;
      o.meanMotion = 10.5;
    }
    if (i % 100 == 11) {  // 12 h, deep space
      o.eccentricity = 0.7;
      o.meanMotion = 2.005;
      o.inclinationDeg = 63.4;
    }
    if (i % 100 == 13) {  // geostationary
      o.eccentricity = 0.0002;
      o.meanMotion = 1.0027;
      o.inclinationDeg = 0.05;
    }
    tles.push_back(velkor::testing::makeRecord(o));
  }
  return tles;
}

void BM_NextPassesAcrossSatellites300Sets48h(benchmark::State& state) {
  const auto tles = amateurLikeGroup();
  std::size_t found = 0;
  for (auto _ : state) {
    auto passes = VelkorApi::nextPassesAcrossSatellites(tles, 39.9042, 116.4074, 50.0, EPOCH_MS, 48, 300);
    found = passes.size();
    benchmark::DoNotOptimize(passes);
  }
  state.counters["passes"] = static_cast<double>(found);
}
BENCHMARK(BM_NextPassesAcrossSatellites300Sets48h)->Unit(benchmark::kMillisecond);

// 200 + 3 000 + 12 000 records (overlapping by number) fresh in memory: the three answers
// of one catalogue load are three merges.
void BM_CatalogMerge200_3000_12000(benchmark::State& state) {
  using velkor::testing::catalogText;
  auto transport = std::make_shared<velkor::testing::FakeHttpTransport>();
  const velkor::shared::net::ServiceHosts hosts{"mirror.test", "gp.test", "satnogs.test", "amsat.test"};
  VelkorApi api{hosts};
  api.installHttpTransport(transport);
  transport->answerOk("https://mirror.test/tle/amateur.3le", catalogText(1, 200));
  transport->answerOk("https://mirror.test/tle/satnogs.3le", catalogText(101, 3000));
  transport->answerOk("https://mirror.test/tle/active.3le", catalogText(1, 12000));
  std::size_t records = 0;
  api.fetchCatalog(true, EPOCH_MS, [&](const TleListSnapshot& s) { records = s.records.size(); });
  for (auto _ : state) {
    api.fetchCatalog(false, EPOCH_MS, [&](const TleListSnapshot& s) { records = s.records.size(); });
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_CatalogMerge200_3000_12000)->Unit(benchmark::kMillisecond);

}  // namespace
