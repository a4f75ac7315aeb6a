#pragma once
// Cuts the byte stream of an APRS-IS connection into CR LF terminated lines. Qt Core only,
// no I/O: the client feeds what it reads; the fuzz target feeds any bytes.
//
//   "# aprsc 2.1.14-g5e22b37\r\nDL1AB>APRS,TCPIP*:!4806.00N/01130.00E>Munich\r\n"
//   -> "# aprsc 2.1.14-g5e22b37", "DL1AB>APRS,TCPIP*:!4806.00N/01130.00E>Munich"

#include <functional>

#include <QByteArray>
#include <QString>

namespace velkor::app::aprs {

// Only the pair CR LF ends a line. A line that is empty, not valid UTF-8, or holds NUL, a
// lone CR or a lone LF is dropped. A line longer than the cap is dropped whole (while it
// is still coming, its bytes are discarded up to its CR LF), so memory stays bounded and no
// fragment of it is ever delivered. How the bytes are split into feeds changes nothing.
class LineFramer {
 public:
  static constexpr qsizetype CAP = 65536;

  // `cap`: the longest line in bytes (CAP; the fuzz target takes small ones to reach it).
  explicit LineFramer(qsizetype cap = CAP) : cap_(cap) {}

  // Calls `deliver` for each complete line of `bytes`; returns how many were delivered.
  int feed(const char* bytes, qsizetype size, const std::function<void(const QString&)>& deliver);
  void clear();
  qsizetype buffered() const { return buffer_.size(); }

 private:
  qsizetype cap_;
  QByteArray buffer_;
  bool discarding_ = false;
};

}  // namespace velkor::app::aprs
