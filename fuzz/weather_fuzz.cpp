// Weather answers (any bytes): the parts of the input answer the client's requests in turn
// (place, live weather, forecast); exactly one snapshot comes back, and the key never shows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/shared/weather_api.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::shared::WeatherApi;
  auto transport = std::make_shared<velkor::fuzz::ScriptedTransport>(velkor::fuzz::parts(data, size));
  int answers = 0;
  WeatherApi::fetch(transport, 39.9, 116.4, "FUZZKEY", [&](const velkor::shared::WeatherSnapshot& s) {
    ++answers;
    if (s.error && s.error->find("FUZZKEY") != std::string::npos) __builtin_trap();
  });
  if (answers != 1) __builtin_trap();
  return 0;
}
