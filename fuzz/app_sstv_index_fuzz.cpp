// SSTV gallery index files (any bytes) through the gallery's reader: every entry that reads,
// and the entries it keeps write back to an index that reads the same, undamaged.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "app/sstv/sstv_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::app;
  const SstvIndexRead read = parseSstvIndex(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  const SstvIndexRead again = parseSstvIndex(sstvIndexJson(read.images));
  if (again.damaged || again.images != read.images) __builtin_trap();
  return 0;
}
