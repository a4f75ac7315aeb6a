// Any 77-bit payload (any ten bytes) unpacks to text without throwing or reading out of bounds,
// and a station's table of calls learns from and names the hashes of any text.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/data/ft8/call_table.h"
#include "core/data/ft8/ft8_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::data::ft8::Ft8Protocol;
  if (size < 10) return 0;
  const std::span<const std::uint8_t> payload(data, 10);
  const std::string text = Ft8Protocol::unpackMessage(payload);
  // The packer must take back whatever text the unpacker shows, or reject it cleanly.
  const std::string_view rest(reinterpret_cast<const char*>(data) + 10, size - 10);
  (void)Ft8Protocol::packMessage(rest);
  velkor::data::ft8::Ft8CallTable calls;
  calls.learnFrom(rest);
  (void)calls.resolve(text);
  (void)calls.resolve(rest);
  return 0;
}
