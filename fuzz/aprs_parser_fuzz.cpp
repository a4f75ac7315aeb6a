// Any byte sequence is a line that parsePacket must read without crashing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/shared/aprs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto packet = velkor::shared::Aprs::parsePacket(line);
  volatile bool sink = packet.hasPosition;
  (void)sink;
  return 0;
}
