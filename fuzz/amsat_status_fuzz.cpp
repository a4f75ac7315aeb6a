// AMSAT status answers (any bytes) through the summary reader and the client.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/shared/amsat_status.h"
#include "core/shared/mini_json.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::shared::AmsatStatus;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A MiniJson::Error from bad text is accepted and swallowed; any other exception escapes and
  // stops the run.
  try {
    (void)AmsatStatus::parseSummary(text);
  } catch (const velkor::shared::MiniJson::Error&) {
  }
  int answers = 0;
  // The scripted transport gets the text as its one response; the callback must have run exactly
  // once by the time `fetchSummary` returns.
  AmsatStatus::fetchSummary(std::make_shared<velkor::fuzz::ScriptedTransport>(std::vector<std::string>{text}), 48,
                            [&](const auto&) { ++answers; });
  if (answers != 1) __builtin_trap();
  return 0;
}
