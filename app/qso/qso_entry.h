#pragma once
// One logged contact and the QSO.json file form of the log: a pretty-printed UTF-8 array,
// newest first, one object per entry with exactly thirteen keys in sorted order, "qsoTime"
// in seconds since 2001-01-01 00:00:00 UTC and "id" as an upper-case UUID. Reading is
// strict: a missing key, a wrong type, a bad UUID, a byte-order mark or broken JSON fails
// the whole file with a reason. Pure functions, no disk access.

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include "core/shared/qso_exporter.h"

namespace velkor::app {

struct QsoEntry {
  QUuid id = QUuid::createUuid();
  QString callsign;
  QString grid;
  QString reportSent;
  QString reportReceived;
  QString bandName;
  qint64 freqHz = 0;
  QString mode;
  qint64 qsoTimeMs = 0;  // milliseconds since 1970-01-01 00:00:00 UTC
  bool isComplete = false;
  QString operatorCallsign;
  QString myGrid;
  QString comment;

  bool operator==(const QsoEntry&) const = default;

  // The core's export record: empty texts become none, empty reports "-99".
  shared::QsoRecord toShared() const;
};

// Seconds between 1970-01-01 and 2001-01-01, the epoch of "qsoTime".
inline constexpr qint64 QSO_TIME_EPOCH_OFFSET_MS = 978307200000;

QByteArray encodeQsoJson(const QList<QsoEntry>& entries);
// The entries in file order, or nothing with `error` set to a short Chinese reason.
std::optional<QList<QsoEntry>> decodeQsoJson(const QByteArray& bytes, QString* error);

}  // namespace velkor::app
