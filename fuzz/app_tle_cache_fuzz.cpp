// Element-set cache files (any bytes) through the app's reader: the whole list or nothing,
// and whatever it reads writes back to a file that reads the same.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "app/satellite/tle_disk_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::app::TleDiskCache;
  const auto read = TleDiskCache::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!read) return 0;
  if (read->records.empty()) __builtin_trap();
  const auto again = TleDiskCache::decode(TleDiskCache::encode(read->records, read->fetchedAtMs));
  if (!again || again->records != read->records || again->fetchedAtMs != read->fetchedAtMs) {
    __builtin_trap();
  }
  return 0;
}
