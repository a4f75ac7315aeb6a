// Stored category texts (any bytes) through the reader, the writer and every edit: nothing
// throws, and the normalised form of valid UTF-8 text is stable (the reader replaces broken
// UTF-8, which the screens never send). An edit's own text need not be normal: it may
// assign a satellite to an id that names no category, which the reader drops.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/facade/velkor_api.h"
#include "core/shared/text/text.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::facade::VelkorApi;
  // The first part is the stored text; later parts drive edits: the first byte picks the
  // edit, the rest is the name or id, and its length the catalogue number.
  // A real configuration is a few KB; longer inputs only make each run slower.
  const auto parts = velkor::fuzz::parts(data, std::min<std::size_t>(size, 8192));
  std::string json = VelkorApi::categoryConfigToJson(parts[0]);
  for (std::size_t i = 1; i < parts.size() && i < 16; ++i) {
    const std::string_view part = parts[i];
    const char op = part.empty() ? '\0' : part[0];
    const std::string_view arg = part.empty() ? part : part.substr(1);
    const auto number = static_cast<std::int32_t>(arg.size()) - 2;
    switch (op % 6) {
      case 0: json = VelkorApi::categoryAdd(json, arg, ""); break;
      case 1: json = VelkorApi::categoryAdd(json, arg, arg); break;
      case 2: json = VelkorApi::categoryRemove(json, arg); break;
      case 3: json = VelkorApi::categoryRename(json, arg, "renamed"); break;
      case 4: json = VelkorApi::categoryToggleAssignment(json, number, arg); break;
      default: json = VelkorApi::categoryToggleReminder(json, number); break;
    }
    (void)VelkorApi::categoryIdsOf(json, number);
    (void)VelkorApi::categorySatelliteCount(json, arg);
  }
  const std::string normal = VelkorApi::categoryConfigToJson(json);
  if (velkor::shared::text::isValidUtf8(normal) && VelkorApi::categoryConfigToJson(normal) != normal) __builtin_trap();
  return 0;
}
