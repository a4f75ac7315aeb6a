/*
 * Reads and writes the gallery index. `sstvIndexJson` writes each record by hand in a fixed key
 * order, with strings and times escaped by Qt's writer. `parseSstvIndex` keeps every entry that
 * `entryOf` fully accepts and flags the file as damaged for the rest. Times are held as UTC
 * QDateTime values and stored as seconds from REFERENCE_DATE_UNIX_SECONDS.
 */
#include "app/sstv/sstv_image.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace velkor::app {

namespace {

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// A JSON value as compact text, escaped by Qt's own writer.
QByteArray jsonText(const QJsonValue& v) {
  const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  // The value is wrapped in an array and the brackets are removed, so the string abc comes out of
  // ["abc"] as "abc", quotes included.
  return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<int> integer(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // Whole numbers within int range only: 3.5 or 3e10 give none.
  if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return std::nullopt;
  return static_cast<int>(d);
}

std::optional<SstvImage> entryOf(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  const QJsonValue id = o.value("id"), file = o.value("fileName"), mode = o.value("modeName"),
                   at = o.value("receivedAt");
  const auto width = integer(o.value("width")), height = integer(o.value("height"));
  if (!id.isString() || !file.isString() || !mode.isString() || !at.isDouble() || !width || !height)
    return std::nullopt;
  const QString idText = id.toString();
  const QUuid uuid(idText);
  // Only the 36-character form without braces is taken, although QUuid alone would also parse a
  // braced one.
  if (uuid.isNull() || idText.size() != 36) return std::nullopt;
  const double seconds = at.toDouble();
  // The bound keeps the millisecond count computed below within range.
  if (!std::isfinite(seconds) || std::abs(seconds) > 1e11) return std::nullopt;
  SstvImage image;
  image.id = uuid;
  image.fileName = file.toString();
  image.modeName = mode.toString();
  image.receivedAt = QDateTime::fromMSecsSinceEpoch(
      static_cast<qint64>(std::llround((seconds + REFERENCE_DATE_UNIX_SECONDS) * 1000.0)), Qt::UTC);
  image.width = *width;
  image.height = *height;
  return image;
}

}  // namespace

QString sstvFileNameFor(const QUuid& id) { return uuidText(id) + QStringLiteral(".png"); }

bool isSstvFileName(const QString& name) {
  // 36 characters of UUID text plus ".png".
  if (name.size() != 40 || !name.endsWith(QStringLiteral(".png"))) return false;
  const QString stem = name.left(36);
  const QUuid id(stem);
  // The round trip rejects lower-case or other non-canonical names that QUuid still parses.
  return !id.isNull() && uuidText(id) == stem;
}

QByteArray sstvIndexJson(const QList<SstvImage>& images) {
  QByteArray out = "[";
  for (qsizetype i = 0; i < images.size(); ++i) {
    const SstvImage& m = images[i];
    if (i) out += ',';
    // The inverse of entryOf's conversion: milliseconds since the Unix epoch back to seconds from
    // the index's origin.
    const double seconds = static_cast<double>(m.receivedAt.toMSecsSinceEpoch()) / 1000.0 - REFERENCE_DATE_UNIX_SECONDS;
    out += "{\"id\":" + jsonText(uuidText(m.id)) + ",\"fileName\":" + jsonText(m.fileName) +
           ",\"modeName\":" + jsonText(m.modeName) + ",\"receivedAt\":" + jsonText(seconds) +
           ",\"width\":" + QByteArray::number(m.width) + ",\"height\":" + QByteArray::number(m.height) + "}";
  }
  out += ']';
  return out;
}

SstvIndexRead parseSstvIndex(const QByteArray& json) {
  SstvIndexRead read;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  // Unreadable text or a value that is not an array: damaged, with no entries.
  if (error.error != QJsonParseError::NoError || !doc.isArray()) {
    read.damaged = true;
    return read;
  }
  const QJsonArray array = doc.array();
  read.images.reserve(array.size());
  for (const QJsonValue& v : array) {
    if (auto image = entryOf(v)) {
      read.images.append(std::move(*image));
    } else {
      // A bad entry is dropped and the file flagged, while the other entries are still returned.
      read.damaged = true;
    }
  }
  return read;
}

}  // namespace velkor::app
