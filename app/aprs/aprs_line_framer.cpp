#include "app/aprs/aprs_line_framer.h"

#include <cstring>
#include <string_view>

#include "core/shared/text/text.h"

namespace velkor::app::aprs {

namespace {

bool acceptable(const char* line, qsizetype size, qsizetype cap) {
  if (size == 0 || size > cap) return false;
  if (std::memchr(line, '\0', size) || std::memchr(line, '\r', size) || std::memchr(line, '\n', size)) {
    return false;
  }
  return shared::text::isValidUtf8(std::string_view(line, static_cast<std::size_t>(size)));
}

}  // namespace

int LineFramer::feed(const char* bytes, qsizetype size, const std::function<void(const QString&)>& deliver) {
  buffer_.append(bytes, size);
  int delivered = 0;
  const char* data = buffer_.constData();
  const qsizetype total = buffer_.size();
  qsizetype start = 0;
  // Search for LF and look back for its CR: a lone LF stays inside the line.
  qsizetype from = 0;
  while (from < total) {
    const void* hit = std::memchr(data + from, '\n', total - from);
    if (!hit) break;
    const qsizetype lf = static_cast<const char*>(hit) - data;
    from = lf + 1;
    if (lf == start || data[lf - 1] != '\r') continue;
    const qsizetype length = lf - 1 - start;
    const bool drop = discarding_;
    discarding_ = false;
    if (!drop && acceptable(data + start, length, cap_)) {
      ++delivered;
      deliver(QString::fromUtf8(data + start, length));
    }
    start = lf + 1;
  }
  buffer_.remove(0, start);
  // A trailing CR is not part of the line yet: its LF may be in the next read.
  const bool cr = buffer_.endsWith('\r');
  if (buffer_.size() - (cr ? 1 : 0) > cap_) {
    buffer_.clear();
    if (cr) buffer_.append('\r');
    discarding_ = true;
  }
  return delivered;
}

void LineFramer::clear() {
  buffer_.clear();
  discarding_ = false;
}

}  // namespace velkor::app::aprs
