// Daily-quote answers (any bytes, any status) through the reader: one snapshot, never a throw.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/shared/hitokoto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::shared::Hitokoto;
  using velkor::shared::net::HttpResponse;
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)Hitokoto::read(HttpResponse{200, text, std::nullopt}).displayText();
  (void)Hitokoto::read(HttpResponse{500, text, std::string("HTTP 500")}).displayText();
  return 0;
}
