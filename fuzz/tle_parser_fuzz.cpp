// Any byte sequence through the element-set parser, and the first sets it accepts through the
// orbit model, the look angles and a pass search: nothing may crash, hang or invoke UB.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/data/satellite/pass/pass_finder.h"
#include "core/data/satellite/predict/satellite_propagator.h"
#include "core/data/satellite/tle/tle_text_parser.h"

using namespace velkor::data::satellite;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto records = tle::TleTextParser::parse(text);
  int checked = 0;
  for (const auto& record : records) {
    if (++checked > 2) break;
    const auto elements = record.elementsOrNull();
    if (!elements) __builtin_trap();  // the parser only keeps sets that parse
    predict::SatellitePropagator propagator(*elements, 39.9, 116.4, 50.0);
    // An absurd epoch day saturates the epoch; keep the fuzzer's own arithmetic in range.
    const std::int64_t epoch = std::clamp<std::int64_t>(elements->epochMillis(), -(1LL << 52), 1LL << 52);
    (void)propagator.getPosition(epoch);
    (void)propagator.getTrack(epoch, 600, 30, 30);
    if (checked == 1) {
      (void)pass::PassFinder::nextPass(propagator, epoch, epoch + 6 * 3600000LL, 3600000);
      // Extreme times are refused rather than overflowing.
      (void)pass::PassFinder::nextPass(propagator, INT64_MAX - 1, INT64_MAX, INT64_MAX);
    }
  }
  return 0;
}
