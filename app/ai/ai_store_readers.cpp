/*
 * Adapts the FT8 log, QSO log and APRS stores to the assistant's reader interfaces. Each call
 * copies the store's current entries into view structs, so nothing is kept between calls. The FT8
 * and QSO readers read through references to stores passed in, while the APRS reader goes through
 * the shared APRS store on each call.
 */
#include "app/ai/ai_store_readers.h"

#include <algorithm>
#include <limits>

#include "app/aprs/aprs_store.h"
#include "app/ft8/ft8_log_store.h"
#include "app/qso/qso_store.h"

namespace velkor::app {

bool Ft8LogStoreReader::isDecoding() const { return store_.isDecoding(); }

QList<Ft8LogEntryView> Ft8LogStoreReader::decodes() const {
  QList<Ft8LogEntryView> views;
  views.reserve(store_.decodes().size());
  for (const Ft8LogEntry& e : store_.decodes()) {
    // Reports are folded into −50…+49 before they are listed; the clamp only keeps the
    // narrowing safe.
    const qint64 snr = std::clamp<qint64>(e.snr, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    views.append({e.time, e.message, static_cast<int>(snr), e.freqHz});
  }
  return views;
}

QList<QsoEntryView> QsoStoreReader::entries() const {
  QList<QsoEntryView> views;
  views.reserve(store_.entries().size());
  // qsoTimeMs is read as milliseconds since the epoch and shown as a UTC date and time.
  for (const QsoEntry& e : store_.entries())
    views.append(
        {e.callsign, e.grid, e.bandName, e.mode, QDateTime::fromMSecsSinceEpoch(e.qsoTimeMs, Qt::UTC), e.isComplete});
  return views;
}

bool AprsStoreReader::isConnected() const { return aprs::AprsStore::shared().isConnected(); }

QList<AprsStationView> AprsStoreReader::stations() const {
  QList<AprsStationView> views;
  for (const aprs::AprsStation& s : aprs::AprsStore::shared().stations())
    views.append({s.callsign, s.latitude, s.longitude, s.comment, s.lastHeard});
  return views;
}

}  // namespace velkor::app
