/*
 * Converts log entries between memory and the QSO.json bytes. encodeQsoJson builds the text byte
 * by byte so that key order, indentation, the " : " separator, upper-case ids and whole or
 * three-decimal seconds come out the same every time, with appendString escaping each string.
 * decodeQsoJson parses with QJsonDocument, then checks every field of every object and stops at
 * the first bad one. secondsText and the decoder's time step convert between the entry's Unix
 * milliseconds and the file's seconds counted from QSO_TIME_EPOCH_OFFSET_MS.
 */
#include "app/qso/qso_entry.h"

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace velkor::app {

namespace {

// Optional texts map an empty string to none, so the core record gets no value instead of an empty
// one.
std::optional<std::string> noneWhenEmpty(const QString& s) {
  if (s.isEmpty()) return std::nullopt;
  return s.toStdString();
}

// A JSON string literal; non-ASCII characters as they are.
void appendString(QByteArray& out, const QString& s) {
  // Escaping works on UTF-8 bytes. Every byte of a multi-byte character is 0x80 or above, so none
  // of them matches a case below and each one is copied unchanged.
  const QByteArray utf8 = s.toUtf8();
  out += '"';
  for (const char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += "0123456789abcdef"[(c >> 4) & 15];
          out += "0123456789abcdef"[c & 15];
        } else {
          out += c;  // UTF-8 bytes of other characters pass as they are
        }
    }
  }
  out += '"';
}

// Turns milliseconds since 1970 into seconds since the file's epoch. Whole seconds print with no
// decimals and others with three: offset + 60 000 gives "60", offset + 1 500 gives "1.500", and
// offset − 1 500 gives "-1.500".
QByteArray secondsText(qint64 ms) {
  const qint64 rel = ms - QSO_TIME_EPOCH_OFFSET_MS;
  if (rel % 1000 == 0) return QByteArray::number(rel / 1000);
  return QByteArray::number(static_cast<double>(rel) / 1000.0, 'f', 3);
}

}  // namespace

// Only this record gets the "-99" reports and none values; the entry itself keeps its empty
// strings.
shared::QsoRecord QsoEntry::toShared() const {
  shared::QsoRecord r;
  r.callsign = callsign.toStdString();
  r.grid = noneWhenEmpty(grid);
  r.reportSent = reportSent.isEmpty() ? "-99" : reportSent.toStdString();
  r.reportReceived = reportReceived.isEmpty() ? "-99" : reportReceived.toStdString();
  r.bandName = bandName.toStdString();
  r.freqHz = freqHz;
  r.mode = mode.toStdString();
  r.qsoTime = qsoTimeMs;
  r.isComplete = isComplete;
  r.operator_ = noneWhenEmpty(operatorCallsign);
  r.myGrid = noneWhenEmpty(myGrid);
  r.comment = noneWhenEmpty(comment);
  return r;
}

// The reserve assumes about 420 bytes per entry. An empty log still gets the bracketed blank line,
// and every object except the last ends with a comma, so the output stays valid JSON.
QByteArray encodeQsoJson(const QList<QsoEntry>& entries) {
  QByteArray out;
  out.reserve(entries.size() * 420 + 8);
  if (entries.isEmpty()) return "[\n\n]";
  out += "[\n";
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QsoEntry& e = entries[i];
    auto field = [&out](const char* key) {
      out += "    \"";
      out += key;
      out += "\" : ";
    };
    out += "  {\n";
    field("bandName");
    appendString(out, e.bandName);
    out += ",\n";
    field("callsign");
    appendString(out, e.callsign);
    out += ",\n";
    field("comment");
    appendString(out, e.comment);
    out += ",\n";
    field("freqHz");
    out += QByteArray::number(e.freqHz);
    out += ",\n";
    field("grid");
    appendString(out, e.grid);
    out += ",\n";
    field("id");
    // Ids are written upper case and without braces; decodeQsoJson reads them back with
    // QUuid::fromString.
    appendString(out, e.id.toString(QUuid::WithoutBraces).toUpper());
    out += ",\n";
    field("isComplete");
    out += e.isComplete ? "true" : "false";
    out += ",\n";
    field("mode");
    appendString(out, e.mode);
    out += ",\n";
    field("myGrid");
    appendString(out, e.myGrid);
    out += ",\n";
    field("operatorCallsign");
    appendString(out, e.operatorCallsign);
    out += ",\n";
    field("qsoTime");
    // A bare JSON number, not a string, so the decoder's isDouble check accepts it.
    out += secondsText(e.qsoTimeMs);
    out += ",\n";
    field("reportReceived");
    appendString(out, e.reportReceived);
    out += ",\n";
    field("reportSent");
    appendString(out, e.reportSent);
    out += "\n";
    out += i + 1 < entries.size() ? "  },\n" : "  }\n";
  }
  out += "]";
  return out;
}

// Checks run in a fixed order, and the first failure ends the read with nothing returned, so a
// partly bad file yields no entries at all.
std::optional<QList<QsoEntry>> decodeQsoJson(const QByteArray& bytes, QString* error) {
  // A UTF-8 byte-order mark is refused before parsing, even though the rest may be valid JSON.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    *error = QStringLiteral("文件以字节顺序标记开头");
    return std::nullopt;
  }
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    *error = QStringLiteral("JSON 格式错误（位置 %1）").arg(parseError.offset);
    return std::nullopt;
  }
  if (!doc.isArray()) {
    *error = QStringLiteral("顶层不是数组");
    return std::nullopt;
  }
  const QJsonArray array = doc.array();
  // Every id comes from the file: copy one blank entry rather than make a random id each.
  static const QsoEntry blank;
  QList<QsoEntry> entries;
  entries.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i) {
    const QJsonValue item = array.at(i);
    QString bad;
    auto fail = [&](const QString& why) {
      *error = QStringLiteral("第 %1 条记录%2").arg(i + 1).arg(why);
      return std::nullopt;
    };
    if (!item.isObject()) return fail(QStringLiteral("不是对象"));
    const QJsonObject o = item.toObject();
    // Reads one string key. A missing or non-string value leaves the field unchanged and records
    // only the first bad key, so all nine texts and the id are read before a single failure is
    // reported.
    auto text = [&](const char* key, QString& into) {
      const QJsonValue v = o.value(QLatin1String(key));
      if (!v.isString()) {
        if (bad.isEmpty()) bad = QLatin1String(key);
        return;
      }
      into = v.toString();
    };
    QsoEntry e = blank;
    text("bandName", e.bandName);
    text("callsign", e.callsign);
    text("comment", e.comment);
    text("grid", e.grid);
    text("mode", e.mode);
    text("myGrid", e.myGrid);
    text("operatorCallsign", e.operatorCallsign);
    text("reportReceived", e.reportReceived);
    text("reportSent", e.reportSent);
    QString idText;
    text("id", idText);
    if (!bad.isEmpty()) return fail(QStringLiteral("缺少文本字段 %1").arg(bad));
    // QUuid::fromString gives the null UUID both for unparsable text and for the nil UUID's own
    // text, so only that exact text may produce a null id.
    e.id = QUuid::fromString(idText);
    if (e.id.isNull() && idText != QStringLiteral("00000000-0000-0000-0000-000000000000"))
      return fail(QStringLiteral("的 id 不是 UUID"));
    const QJsonValue freq = o.value(QLatin1String("freqHz"));
    const double f = freq.toDouble();
    // Whole numbers only, in the range a double carries exactly.
    if (!freq.isDouble() || f != std::floor(f) || std::abs(f) > 9.0e15)
      return fail(QStringLiteral("的 freqHz 不是整数"));
    // The checks above guarantee f is whole and within ±9e15, so the cast is exact: 7074000.0
    // becomes 7 074 000 Hz, while 7074000.5 or a missing key was already refused.
    e.freqHz = static_cast<qint64>(f);
    const QJsonValue complete = o.value(QLatin1String("isComplete"));
    if (!complete.isBool()) return fail(QStringLiteral("的 isComplete 不是布尔值"));
    e.isComplete = complete.toBool();
    const QJsonValue time = o.value(QLatin1String("qsoTime"));
    const double t = time.toDouble();
    // About ±285 000 years around 2001: beyond that the milliseconds leave 64 bits' reach
    // of a double's exact integers; only a hand-edited file holds such times.
    if (!time.isDouble() || !std::isfinite(t) || std::abs(t) > 9.0e12)
      return fail(QStringLiteral("的 qsoTime 不是有效时间"));
    // Seconds are scaled and rounded to the nearest millisecond, then shifted back to the Unix
    // epoch; e.g. t = 1.5 gives 1 500 ms after QSO_TIME_EPOCH_OFFSET_MS. Because secondsText
    // writes three decimals, every millisecond survives a write and read.
    e.qsoTimeMs = QSO_TIME_EPOCH_OFFSET_MS + static_cast<qint64>(std::llround(t * 1000.0));
    entries.append(std::move(e));
  }
  // Entries come back in file order; QsoStore::load sorts them itself.
  return entries;
}

}  // namespace velkor::app
