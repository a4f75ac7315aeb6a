/*
 * Holds the operator's FT8 station settings and maps band names to dial frequencies through a
 * fixed table. The stored values are read once at construction; after that each setter updates the
 * field, the setting and its signal together. recordAutoQso combines the current band, callsign
 * and grid with a finished exchange into one complete entry upserted into the shared QSO log.
 */
#include "app/ft8/ft8_store.h"

#include <array>

#include <QDateTime>
#include <QVariantMap>

#include "app/platform/user_defaults.h"
#include "app/qso/qso_store.h"
#include "app/qso/station_text.h"

namespace velkor::app {

namespace {

const QString CALLSIGN_KEY = QStringLiteral("velkor.ft8.callsign");
const QString GRID_KEY = QStringLiteral("velkor.ft8.grid");
const QString BAND_KEY = QStringLiteral("velkor.ft8.band");

// Order here is the order bandList returns; freqOf scans this table and returns DEFAULT_FREQ_HZ
// for any name not listed.
constexpr std::array<Ft8Store::Band, 12> BAND_TABLE{{
    {"160m", 1840000},
    {"80m", 3573000},
    {"60m", 5357000},
    {"40m", 7074000},
    {"30m", 10136000},
    {"20m", 14074000},
    {"17m", 18100000},
    {"15m", 21074000},
    {"12m", 24915000},
    {"10m", 28074000},
    {"6m", 50313000},
    {"2m", 144174000},
}};

}  // namespace

const std::span<const Ft8Store::Band> Ft8Store::bands{BAND_TABLE};

// With nothing stored, callsign and grid start empty and band starts as "40m".
Ft8Store::Ft8Store(UserDefaults& defaults, QsoStore& log, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      log_(log),
      callsign_(defaults.stringValue(CALLSIGN_KEY).value_or(QString())),
      grid_(defaults.stringValue(GRID_KEY).value_or(QString())),
      band_(defaults.stringValue(BAND_KEY).value_or(QStringLiteral("40m"))) {}

Ft8Store& Ft8Store::shared() {
  static Ft8Store store(UserDefaults::standard(), QsoStore::shared());
  return store;
}

QString Ft8Store::normalizedCallsign() const { return StationText::callsign(callsign_); }

QString Ft8Store::gridText() const { return StationText::locator(grid_); }

// An unchanged value writes nothing and emits nothing; the text is stored as typed, untrimmed.
void Ft8Store::setCallsign(const QString& v) {
  if (v == callsign_) return;
  callsign_ = v;
  defaults_.setString(CALLSIGN_KEY, v);
  emit callsignChanged();
}

void Ft8Store::setGrid(const QString& v) {
  if (v == grid_) return;
  grid_ = v;
  defaults_.setString(GRID_KEY, v);
  emit gridChanged();
}

void Ft8Store::setBand(const QString& v) {
  if (v == band_) return;
  band_ = v;
  defaults_.setString(BAND_KEY, v);
  emit bandChanged();
}

qint64 Ft8Store::freqOf(const QString& band) {
  // Exact, case-sensitive match, so "40M" falls through to the default frequency.
  for (const Band& b : bands)
    if (band == QLatin1String(b.id)) return b.freqHz;
  return DEFAULT_FREQ_HZ;
}

QString Ft8Store::bandLabel(const QString& band) {
  // For example "20m": 14074000 / 1e6 printed with three decimals gives "20m · 14.074 MHz".
  return band + QStringLiteral(" · ") + QString::number(static_cast<double>(freqOf(band)) / 1e6, 'f', 3) +
         QStringLiteral(" MHz");
}

QVariantList Ft8Store::bandList() {
  QVariantList list;
  for (const Band& b : bands) {
    const QString id = QLatin1String(b.id);
    list.append(QVariantMap{
        {QStringLiteral("id"), id}, {QStringLiteral("freqHz"), b.freqHz}, {QStringLiteral("label"), bandLabel(id)}});
  }
  return list;
}

QString Ft8Store::recordAutoQso(const AutoQso& qso) {
  QsoEntry e;
  e.callsign = qso.target;
  e.grid = qso.grid;
  e.reportSent = qso.reportSent;
  // A QSO in which no report was heard is logged with "-99" as the received report.
  e.reportReceived = qso.reportReceived.isEmpty() ? QStringLiteral("-99") : qso.reportReceived;
  e.bandName = band_;
  e.freqHz = freqOf(band_);
  e.mode = QStringLiteral("FT8");
  e.qsoTimeMs = QDateTime::currentMSecsSinceEpoch();
  e.isComplete = true;
  e.operatorCallsign = normalizedCallsign();
  e.myGrid = gridText();
  e.comment = QStringLiteral("auto: ") + qso.text;
  // Empty on success; otherwise the log's save error text.
  return log_.upsert(e) ? QString() : log_.saveError();
}

}  // namespace velkor::app
