// Any byte sequence read as an object and as an array: a value or a MiniJson::Error,
// never a crash, a hang or another exception.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/shared/mini_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using velkor::shared::MiniJson;
  try {
    MiniJson::readObject(text);
  } catch (const MiniJson::Error&) {
  }
  try {
    MiniJson::readArray(text);
  } catch (const MiniJson::Error&) {
  }
  return 0;
}
