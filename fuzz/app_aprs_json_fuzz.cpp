// APRS.json files (any bytes) through the store's reader: stations and messages or nothing,
// and what it reads writes back to a file that reads the same.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "app/aprs/aprs_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::app::aprs::AprsData;
  const auto read = AprsData::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!read) return 0;
  const auto again = AprsData::fromJson(read->toJson());
  if (!again || again->stations != read->stations || again->messages != read->messages) __builtin_trap();
  return 0;
}
