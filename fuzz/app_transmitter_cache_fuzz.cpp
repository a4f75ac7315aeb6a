// Transmitter cache files (any bytes) through the app's reader: the whole list or nothing,
// and whatever it reads writes back to a file that reads the same.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "app/satellite/transmitter_disk_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::app::TransmitterDiskCache;
  const auto read = TransmitterDiskCache::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!read) return 0;
  if (read->empty()) __builtin_trap();
  const auto again = TransmitterDiskCache::decode(TransmitterDiskCache::encode(*read, 0));
  if (!again || *again != *read) __builtin_trap();
  return 0;
}
