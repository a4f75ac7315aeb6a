// Transmitter lists (any bytes) through the reader: a list or a MiniJson::Error, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/shared/mini_json.h"
#include "core/shared/satnogs_transmitters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    for (const auto& t : velkor::shared::SatnogsTransmitters::parse(text)) (void)t.isActive();
  } catch (const velkor::shared::MiniJson::Error&) {
  }
  return 0;
}
