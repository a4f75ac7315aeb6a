#pragma once
// The APRS records: the operator's settings, one heard station, one text message, and
// their stored JSON forms. Dates are seconds since 2001-01-01 00:00:00 UTC, ids upper-case
// UUID text. Reading is strict: a record that lacks a key or has one of the wrong type
// fails, and with it everything that contains it.

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

namespace velkor::app::aprs {

struct AprsConfig {
  static const QString DEFAULT_SERVER;
  static constexpr int DEFAULT_PORT = 14580;

  QString callsign;
  QString ssid;
  QString passcode;
  QString server = DEFAULT_SERVER;
  int port = DEFAULT_PORT;
  // The port as typed when that is not a whole number ("abc", "99999999999", ""); absent
  // otherwise. Kept so the form shows it again and connecting refuses it by name.
  std::optional<QString> portText;
  QString symbolTable = QStringLiteral("/");
  QString symbolCode = QStringLiteral(">");
  QString comment = QStringLiteral("Velkor");
  int transmitInterval = 60;
  bool useCompression = true;
  bool enableTransmit = false;
  bool enableReceive = true;
  QString filter;
  bool licenseConfirmed = false;

  bool operator==(const AprsConfig&) const = default;

  // "CALL" or "CALL-SSID", exactly as typed.
  QString fullCallsign() const;
  // The passcode without control characters and surrounding spaces and tabs; "-1"
  // (read-only) when that is empty.
  QString effectivePasscode() const;
  bool hasPasscode() const;
  // The port as the screens show it: plain decimal digits, or the text typed.
  QString portDisplay() const;
  // Takes the port as typed: a whole number in the 32-bit range becomes `port`, anything
  // else is kept in `portText`.
  void setPortText(const QString& text);

  QJsonObject toJson() const;
  static std::optional<AprsConfig> fromJson(const QJsonObject& o);
};

struct AprsStation {
  QUuid id = QUuid::createUuid();
  QString callsign;
  double latitude = 0;
  double longitude = 0;
  QString symbolTable;
  QString symbolCode;
  QString comment;
  double altitudeMeters = 0;
  int course = 0;
  int speedKnots = 0;
  QDateTime lastHeard;

  bool operator==(const AprsStation&) const = default;
  QJsonObject toJson() const;
  static std::optional<AprsStation> fromJson(const QJsonObject& o);
};

struct AprsChatMessage {
  QUuid id = QUuid::createUuid();
  QString source;
  QString destination;
  QString body;
  QDateTime timestamp;
  bool isOutgoing = false;
  bool isAcknowledged = false;

  bool operator==(const AprsChatMessage&) const = default;
  QJsonObject toJson() const;
  static std::optional<AprsChatMessage> fromJson(const QJsonObject& o);
};

// The contents of "APRS.json".
struct AprsData {
  QList<AprsStation> stations;
  QList<AprsChatMessage> messages;

  QByteArray toJson() const;
  static std::optional<AprsData> fromJson(const QByteArray& json);
};

// Spaces and tabs removed at both ends (line breaks stay).
QString trimBlanks(const QString& s);
// Control characters (below U+0020 and U+007F) removed: they could end a line early at
// the server and start one of someone else's making.
QString stripControls(const QString& s);

// Dates as stored: seconds since 2001-01-01 00:00:00 UTC.
double referenceSeconds(const QDateTime& t);
QDateTime fromReferenceSeconds(double seconds);

}  // namespace velkor::app::aprs
