// QSO.json files (any bytes) through the log's reader: the whole log or a reason, and a log
// it reads writes back to a file that reads the same.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "app/qso/qso_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::app;
  QString why;
  const auto read = decodeQsoJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &why);
  if (!read) {
    if (why.isEmpty()) __builtin_trap();
    return 0;
  }
  const auto again = decodeQsoJson(encodeQsoJson(*read), &why);
  if (!again || *again != *read) __builtin_trap();
  return 0;
}
