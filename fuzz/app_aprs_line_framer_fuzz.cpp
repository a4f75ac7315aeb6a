// The APRS-IS line framer over any bytes: every delivered line is non-empty, valid UTF-8,
// free of CR, LF and NUL and at most the cap long; the buffer stays bounded; and cutting
// the same bytes into other reads delivers the same lines. The first input byte picks the
// read size, the second a cap small enough for short inputs to outgrow.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <QList>
#include <QString>

#include "app/aprs/aprs_line_framer.h"

namespace {

using velkor::app::aprs::LineFramer;

QList<QString> frame(const char* bytes, qsizetype size, qsizetype readSize, qsizetype cap) {
  LineFramer framer(cap);
  QList<QString> lines;
  for (qsizetype at = 0; at < size; at += readSize) {
    const int n = framer.feed(bytes + at, std::min(readSize, size - at), [&](const QString& line) {
      const QByteArray utf8 = line.toUtf8();
      if (line.isEmpty() || utf8.size() > cap || line.contains(u'\r') || line.contains(u'\n') ||
          line.contains(QChar(0)) || QString::fromUtf8(utf8) != line) {
        __builtin_trap();
      }
      lines.append(line);
    });
    if (n < 0 || framer.buffered() > cap + 1) __builtin_trap();
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto* bytes = reinterpret_cast<const char*>(data) + 2;
  const auto length = static_cast<qsizetype>(size - 2);
  const qsizetype readSize = 1 + data[0] % 64;
  const qsizetype cap = data[1] < 128 ? 1 + data[1] : LineFramer::CAP;
  if (frame(bytes, length, readSize, cap) != frame(bytes, length, length + 1, cap)) __builtin_trap();
  return 0;
}
