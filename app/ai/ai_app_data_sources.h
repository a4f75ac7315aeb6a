#pragma once
// What the assistant reads of the FT8 log, the QSO log and the APRS store: small read-only
// views with the fields the tools need, so the facade does not depend on how those stores
// are built. Each store is reached through an adapter that reads it at the moment of the
// call; a view that is not installed reads as empty (not decoding, no entries, not
// connected). GUI thread only.

#include <QDateTime>
#include <QList>
#include <QString>

namespace velkor::app {

struct Ft8LogEntryView {
  QDateTime time;  // when the decode was recorded
  QString message;
  int snr = 0;        // dB
  double freqHz = 0;  // audio frequency
};

class Ft8LogReader {
 public:
  virtual ~Ft8LogReader() = default;
  virtual bool isDecoding() const = 0;
  virtual QList<Ft8LogEntryView> decodes() const = 0;  // newest first
};

struct QsoEntryView {
  QString callsign;
  QString grid;
  QString bandName;
  QString mode;  // as entered
  QDateTime qsoTime;
  bool isComplete = false;
};

class QsoLogReader {
 public:
  virtual ~QsoLogReader() = default;
  virtual QList<QsoEntryView> entries() const = 0;  // newest first
};

struct AprsStationView {
  QString callsign;
  double latitude = 0;
  double longitude = 0;
  QString comment;
  QDateTime lastHeard;
};

class AprsReader {
 public:
  virtual ~AprsReader() = default;
  virtual bool isConnected() const = 0;
  virtual QList<AprsStationView> stations() const = 0;  // the store's order
};

}  // namespace velkor::app
