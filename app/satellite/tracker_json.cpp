/*
 * Reads typed members from both QJsonObject and the core's MiniJson objects, returning nothing
 * rather than a default for a missing member, a wrong type or an out-of-range number. It also
 * writes JSON string literals for the caches' hand-built output. Each int32Member narrows its
 * int64Member's result and refuses anything outside 32 bits.
 */
#include "app/satellite/tracker_json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QJsonValue>
#include <QString>

namespace velkor::app::cachejson {

std::optional<qint64> int64Member(const QJsonObject& o, QLatin1String key) {
  const QJsonValue v = o.value(key);
  if (!v.isDouble()) return std::nullopt;
  // toInteger answers its default for fractions and out-of-range values: two different
  // defaults tell those apart from a real integer.
  const qint64 a = v.toInteger(0);
  const qint64 b = v.toInteger(1);
  // E.g. 7 gives 7 and 7 and is kept; 2.5 gives 0 and 1 and is refused.
  if (a != b) return std::nullopt;
  return a;
}

std::optional<qint32> int32Member(const QJsonObject& o, QLatin1String key) {
  const std::optional<qint64> v = int64Member(o, key);
  // E.g. 3000000000 passes the 64-bit read but exceeds 2147483647 and is refused.
  if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max()) {
    return std::nullopt;
  }
  return static_cast<qint32>(*v);
}

std::optional<qint64> int64Member(const shared::MiniJson::Object& o, std::string_view key) {
  const shared::MiniJson::Value* v = o.find(key);
  const double* d = v ? v->asNumber() : nullptr;
  // Whole numbers only, and only where a double still holds every integer.
  constexpr double LIMIT = 9007199254740992.0;  // 2^53
  // E.g. 1e16 is whole but beyond 2^53 and is refused; 12.5 fails the trunc test.
  if (!d || !std::isfinite(*d) || std::trunc(*d) != *d || std::fabs(*d) > LIMIT) return std::nullopt;
  return static_cast<qint64>(*d);
}

std::optional<qint32> int32Member(const shared::MiniJson::Object& o, std::string_view key) {
  const std::optional<qint64> v = int64Member(o, key);
  if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max()) {
    return std::nullopt;
  }
  return static_cast<qint32>(*v);
}

const std::string* stringMember(const shared::MiniJson::Object& o, std::string_view key) {
  const shared::MiniJson::Value* v = o.find(key);
  // Null when the key is absent.
  return v ? v->asString() : nullptr;
}

std::optional<std::string> stringMember(const QJsonObject& o, QLatin1String key) {
  const QJsonValue v = o.value(key);
  if (!v.isString()) return std::nullopt;
  return v.toString().toStdString();
}

std::optional<bool> boolMember(const QJsonObject& o, QLatin1String key) {
  const QJsonValue v = o.value(key);
  if (!v.isBool()) return std::nullopt;
  return v.toBool();
}

void appendString(QByteArray& out, const std::string& text) {
  // Pure ASCII is copied straight from the std::string; only other text goes through QString to
  // UTF-8, which costs a conversion.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const QByteArray utf8 = ascii ? QByteArray() : QString::fromStdString(text).toUtf8();
  const char* data = ascii ? text.data() : utf8.constData();
  const std::size_t size = ascii ? text.size() : static_cast<std::size_t>(utf8.size());
  static const char HEX[] = "0123456789abcdef";
  out.append('"');
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\') {
      out.append('\\');
      out.append(static_cast<char>(c));
    } else if (c < 0x20) {
      out.append("\\u00");
      out.append(HEX[c >> 4]);
      out.append(HEX[c & 0xF]);
    } else {
      // Bytes from 0x80 up, which are the UTF-8 parts of non-ASCII characters, and 0x7F pass
      // unescaped.
      out.append(static_cast<char>(c));
    }
  }
  out.append('"');
}

}  // namespace velkor::app::cachejson
