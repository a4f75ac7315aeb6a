/*
 * Converts the APRS records to and from JSON and provides helpers for trimming, removing control
 * characters and handling the stored date form. Reading goes through overloaded get readers, each
 * of which accepts a key only when it holds exactly the expected JSON type. Each fromJson chains
 * these with &&, so the first missing or mistyped key fails the record, and readList fails a whole
 * list on one bad element. Single records are written through QJsonObject, while AprsData::toJson
 * streams bytes through JsonWriter without building a tree. Ids are written as upper-case UUID
 * text without braces.
 */
#include "app/aprs/aprs_records.h"

#include <cmath>
#include <cstdint>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace velkor::app::aprs {

const QString AprsConfig::DEFAULT_SERVER = QStringLiteral("rotate.aprs2.net");

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 REFERENCE_MS = 978307200000LL;

// Strict readers: each returns false (leaving `out` alone) unless the key holds its type.
bool get(const QJsonObject& o, const char* key, QString& out) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return false;
  out = v.toString();
  return true;
}
bool get(const QJsonObject& o, const char* key, bool& out) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isBool()) return false;
  out = v.toBool();
  return true;
}
bool get(const QJsonObject& o, const char* key, double& out) {
  const QJsonValue v = o.value(QLatin1String(key));
  // Non-finite values are refused along with anything that is not a number.
  if (!v.isDouble() || !std::isfinite(v.toDouble())) return false;
  out = v.toDouble();
  return true;
}
bool get(const QJsonObject& o, const char* key, int& out) {
  double d = 0;
  // Only whole values in the 32-bit range are accepted: 60 passes, 60.5 and 3e9 fail, and the cast
  // below is then exact.
  if (!get(o, key, d) || d != std::trunc(d) || d < INT32_MIN || d > INT32_MAX) return false;
  out = static_cast<int>(d);
  return true;
}
bool get(const QJsonObject& o, const char* key, QUuid& out) {
  QString text;
  // Only 36-character text is tried. Since fromString signals failure with a null id, a null
  // result is kept only when the text is the null id's own written form.
  if (!get(o, key, text) || text.size() != 36) return false;
  const QUuid id = QUuid::fromString(text);
  if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")) return false;
  out = id;
  return true;
}
bool get(const QJsonObject& o, const char* key, QDateTime& out) {
  double s = 0;
  // Times more than 1e11 seconds either side of the reference are refused before conversion, which
  // keeps the millisecond product well inside 64 bits.
  if (!get(o, key, s) || std::abs(s) > 1e11) return false;
  out = fromReferenceSeconds(s);
  return true;
}

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

template <class T>
std::optional<QList<T>> readList(const QJsonValue& v) {
  // A value that is not an array, an element that is not an object, or one unreadable record
  // discards the whole list rather than skipping that element.
  if (!v.isArray()) return std::nullopt;
  const QJsonArray a = v.toArray();
  QList<T> out;
  out.reserve(a.size());
  for (const QJsonValue& e : a) {
    if (!e.isObject()) return std::nullopt;
    std::optional<T> r = T::fromJson(e.toObject());
    if (!r) return std::nullopt;
    out.append(std::move(*r));
  }
  return out;
}

}  // namespace

QString trimBlanks(const QString& s) {
  // Only spaces and tabs count as blanks here, unlike QString::trimmed, so line breaks survive for
  // stripControls or the caller to handle.
  qsizetype from = 0, to = s.size();
  while (from < to && (s[from] == u' ' || s[from] == u'\t')) ++from;
  while (to > from && (s[to - 1] == u' ' || s[to - 1] == u'\t')) --to;
  return s.mid(from, to - from);
}

QString stripControls(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    // Keeps every code unit at or above U+0020 except U+007F. Characters beyond the BMP pass
    // because both surrogate halves are above 0x20.
    if (c.unicode() >= 0x20 && c.unicode() != 0x7F) out.append(c);
  }
  return out;
}

double referenceSeconds(const QDateTime& t) {
  // A time 1500 ms after the reference gives 1.5; earlier times give negative values.
  return static_cast<double>(t.toMSecsSinceEpoch() - REFERENCE_MS) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds) {
  // Rounds to the nearest millisecond, so 1.0004 seconds reads back as 1000 ms past the reference.
  return QDateTime::fromMSecsSinceEpoch(REFERENCE_MS + std::llround(seconds * 1000.0), Qt::UTC);
}

QString AprsConfig::fullCallsign() const { return ssid.isEmpty() ? callsign : callsign + u'-' + ssid; }

QString AprsConfig::effectivePasscode() const {
  const QString p = trimBlanks(stripControls(passcode));
  return p.isEmpty() ? QStringLiteral("-1") : p;
}

bool AprsConfig::hasPasscode() const { return !trimBlanks(stripControls(passcode)).isEmpty(); }

QString AprsConfig::portDisplay() const { return portText.value_or(QString::number(port)); }

void AprsConfig::setPortText(const QString& text) {
  // An optional minus and decimal digits only: no group separators, blanks or "+".
  bool digits = !text.isEmpty();
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A character passes if it is an ASCII digit, or a leading minus with something after it.
    // "8080" and "-5" are tried; "-", "+80", "1 000" and non-ASCII digits are not.
    if (!(text[i].isDigit() && text[i].unicode() < 0x80) && !(i == 0 && text[i] == u'-' && text.size() > 1)) {
      digits = false;
    }
  }
  bool ok = false;
  // toInt also fails on overflow, so "99999999999" leaves port untouched and is kept as text. A
  // valid number clears any earlier text.
  const int n = digits ? text.toInt(&ok, 10) : 0;
  if (ok) {
    port = n;
    portText.reset();
  } else {
    portText = text;
  }
}

QJsonObject AprsConfig::toJson() const {
  QJsonObject o{{"callsign", callsign},
                {"ssid", ssid},
                {"passcode", passcode},
                {"server", server},
                {"port", port},
                {"symbolTable", symbolTable},
                {"symbolCode", symbolCode},
                {"comment", comment},
                {"transmitInterval", transmitInterval},
                {"useCompression", useCompression},
                {"enableTransmit", enableTransmit},
                {"enableReceive", enableReceive},
                {"filter", filter},
                {"licenseConfirmed", licenseConfirmed}};
  // The key is written only when text is present, which lets fromJson tell absent text from empty
  // text.
  if (portText) o.insert(QStringLiteral("portText"), *portText);
  return o;
}

std::optional<AprsConfig> AprsConfig::fromJson(const QJsonObject& o) {
  AprsConfig c;
  const bool ok = get(o, "callsign", c.callsign) && get(o, "ssid", c.ssid) && get(o, "passcode", c.passcode) &&
                  get(o, "server", c.server) && get(o, "port", c.port) && get(o, "symbolTable", c.symbolTable) &&
                  get(o, "symbolCode", c.symbolCode) && get(o, "comment", c.comment) &&
                  get(o, "transmitInterval", c.transmitInterval) && get(o, "useCompression", c.useCompression) &&
                  get(o, "enableTransmit", c.enableTransmit) && get(o, "enableReceive", c.enableReceive) &&
                  get(o, "filter", c.filter) && get(o, "licenseConfirmed", c.licenseConfirmed);
  // Written only when the typed port was not a number; a wrong type fails like any key.
  QString typedPort;
  const bool hasPortText = o.contains(QLatin1String("portText"));
  // A present portText of the wrong type fails the record. A present empty string is kept as typed
  // empty text rather than dropped.
  const bool portTextOk = !hasPortText || get(o, "portText", typedPort);
  if (hasPortText) c.portText = typedPort;
  if (!ok || !portTextOk) return std::nullopt;
  return c;
}

QJsonObject AprsStation::toJson() const {
  return {{"id", uuidText(id)},
          {"callsign", callsign},
          {"latitude", latitude},
          {"longitude", longitude},
          {"symbolTable", symbolTable},
          {"symbolCode", symbolCode},
          {"comment", comment},
          {"altitudeMeters", altitudeMeters},
          {"course", course},
          {"speedKnots", speedKnots},
          {"lastHeard", referenceSeconds(lastHeard)}};
}

std::optional<AprsStation> AprsStation::fromJson(const QJsonObject& o) {
  AprsStation s;
  const bool ok = get(o, "id", s.id) && get(o, "callsign", s.callsign) && get(o, "latitude", s.latitude) &&
                  get(o, "longitude", s.longitude) && get(o, "symbolTable", s.symbolTable) &&
                  get(o, "symbolCode", s.symbolCode) && get(o, "comment", s.comment) &&
                  get(o, "altitudeMeters", s.altitudeMeters) && get(o, "course", s.course) &&
                  get(o, "speedKnots", s.speedKnots) && get(o, "lastHeard", s.lastHeard);
  if (!ok) return std::nullopt;
  return s;
}

QJsonObject AprsChatMessage::toJson() const {
  return {{"id", uuidText(id)},
          {"source", source},
          {"destination", destination},
          {"body", body},
          {"timestamp", referenceSeconds(timestamp)},
          {"isOutgoing", isOutgoing},
          {"isAcknowledged", isAcknowledged}};
}

std::optional<AprsChatMessage> AprsChatMessage::fromJson(const QJsonObject& o) {
  AprsChatMessage m;
  const bool ok = get(o, "id", m.id) && get(o, "source", m.source) && get(o, "destination", m.destination) &&
                  get(o, "body", m.body) && get(o, "timestamp", m.timestamp) && get(o, "isOutgoing", m.isOutgoing) &&
                  get(o, "isAcknowledged", m.isAcknowledged);
  if (!ok) return std::nullopt;
  return m;
}

namespace {

// A direct writer for the data file: the generic JSON tree costs several times more for
// 20 000 records, and the file is written while packets keep arriving.
class JsonWriter {
 public:
  // Appends to a buffer the caller owns. comma_ records whether a key was already written in the
  // current object, so key() knows to prefix a comma; open() resets it.
  explicit JsonWriter(QByteArray& out) : out_(out) {}
  JsonWriter& key(const char* k) {
    out_ += comma_ ? ",\"" : "\"";
    out_ += k;
    out_ += "\":";
    comma_ = true;
    return *this;
  }
  void string(const QString& s) {
    const QByteArray u = s.toUtf8();
    out_ += '"';
    // Escapes byte by byte over the UTF-8 form. Multi-byte sequences have bytes at or above 0x80
    // and pass unchanged, so only quote, backslash and bytes below 0x20 need escaping.
    for (char c : u) {
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out_ += "\\u00";
            out_ += hex[(c >> 4) & 0xF];
            out_ += hex[c & 0xF];
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }
  // The shortest round-trip form keeps doubles exact on reading back while keeping the text short.
  void number(double d) { out_ += QByteArray::number(d, 'g', QLocale::FloatingPointShortest); }
  void integer(int i) { out_ += QByteArray::number(i); }
  void boolean(bool b) { out_ += b ? "true" : "false"; }
  void open() {
    out_ += '{';
    comma_ = false;
  }
  void close() { out_ += '}'; }

 private:
  QByteArray& out_;
  bool comma_ = false;
};

}  // namespace

QByteArray AprsData::toJson() const {
  QByteArray out;
  // Reserves a rough size per record up front so the buffer seldom reallocates across thousands of
  // records.
  out.reserve((stations.size() * 280 + messages.size() * 200) + 32);
  JsonWriter w(out);
  out += "{\"stations\":[";
  for (qsizetype i = 0; i < stations.size(); ++i) {
    const AprsStation& s = stations[i];
    // Commas between records are written here; JsonWriter handles only the commas between keys
    // inside one object.
    if (i) out += ',';
    w.open();
    w.key("id").string(uuidText(s.id));
    w.key("callsign").string(s.callsign);
    w.key("latitude").number(s.latitude);
    w.key("longitude").number(s.longitude);
    w.key("symbolTable").string(s.symbolTable);
    w.key("symbolCode").string(s.symbolCode);
    w.key("comment").string(s.comment);
    w.key("altitudeMeters").number(s.altitudeMeters);
    w.key("course").integer(s.course);
    w.key("speedKnots").integer(s.speedKnots);
    w.key("lastHeard").number(referenceSeconds(s.lastHeard));
    w.close();
  }
  out += "],\"messages\":[";
  for (qsizetype i = 0; i < messages.size(); ++i) {
    const AprsChatMessage& m = messages[i];
    if (i) out += ',';
    w.open();
    w.key("id").string(uuidText(m.id));
    w.key("source").string(m.source);
    w.key("destination").string(m.destination);
    w.key("body").string(m.body);
    w.key("timestamp").number(referenceSeconds(m.timestamp));
    w.key("isOutgoing").boolean(m.isOutgoing);
    w.key("isAcknowledged").boolean(m.isAcknowledged);
    w.close();
  }
  out += "]}";
  return out;
}

std::optional<AprsData> AprsData::fromJson(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  // A parse error, or a top level that is not an object, fails the whole file.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  auto stations = readList<AprsStation>(o.value(QLatin1String("stations")));
  auto messages = readList<AprsChatMessage>(o.value(QLatin1String("messages")));
  // Both lists must read, or the whole data set is refused.
  if (!stations || !messages) return std::nullopt;
  return AprsData{std::move(*stations), std::move(*messages)};
}

}  // namespace velkor::app::aprs
