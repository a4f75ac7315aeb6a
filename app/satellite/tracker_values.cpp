/*
 * Turns the core's tracker records into QVariantMaps whose keys mirror the record fields, so QML
 * reads them as plain objects. Millisecond times, frequencies and durations are wrapped explicitly
 * as qint64 variants. The next-pass map reuses the pass conversion and adds the satellite's name
 * and number. Times and counts are formatted through the app's Chinese locale.
 */
#include "app/satellite/tracker_values.h"

#include <QDateTime>
#include <QString>

#include "app/platform/app_locale.h"

namespace velkor::app {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QVariantMap toVariant(const data::satellite::tle::TleRecord& record) {
  return {{"name", q(record.name)}, {"norad", record.norad}, {"line1", q(record.line1)}, {"line2", q(record.line2)}};
}

QVariantMap toVariant(const facade::PositionSnapshot& p) {
  return {{"timeMs", QVariant::fromValue<qint64>(p.timeMs)},
          {"azimuthDeg", p.azimuthDeg},
          {"elevationDeg", p.elevationDeg},
          {"rangeKm", p.rangeKm},
          {"rangeRateMps", p.rangeRateMps},
          {"altitudeKm", p.altitudeKm},
          {"subLatitudeDeg", p.subLatitudeDeg},
          {"subLongitudeDeg", p.subLongitudeDeg},
          {"isAboveHorizon", p.isAboveHorizon}};
}

QVariantMap toVariant(const facade::PassSnapshot& p) {
  return {{"aosMs", QVariant::fromValue<qint64>(p.aosMs)},
          {"losMs", QVariant::fromValue<qint64>(p.losMs)},
          {"maxElevationDeg", p.maxElevationDeg},
          {"maxElevationMs", QVariant::fromValue<qint64>(p.maxElevationMs)},
          {"aosAzimuthDeg", p.aosAzimuthDeg},
          {"losAzimuthDeg", p.losAzimuthDeg},
          {"durationSeconds", QVariant::fromValue<qint64>(p.durationSeconds)},
          {"isCurrentlyVisible", p.isCurrentlyVisible}};
}

QVariantMap toVariant(const facade::SatelliteNextPass& entry) {
  // Name and number are inserted after the pass fields. No pass key shares their names, so no pass
  // value is replaced.
  QVariantMap out = toVariant(entry.pass);
  out.insert("name", q(entry.name));
  out.insert("norad", entry.norad);
  return out;
}

QVariantMap toVariant(const shared::Transmitter& t) {
  // "isActive" is computed by the transmitter at conversion time, so the map holds that moment's
  // answer, not a live value.
  return {{"norad", t.norad},
          {"name", q(t.name)},
          {"mode", q(t.mode)},
          {"uplinkHz", QVariant::fromValue<qint64>(t.uplinkHz)},
          {"downlinkHz", QVariant::fromValue<qint64>(t.downlinkHz)},
          {"inverted", t.inverted},
          {"status", q(t.status)},
          {"isActive", t.isActive()}};
}

QVariantMap toVariant(const facade::ZoneSnapshot& zone) {
  return {{"grid", q(zone.grid)}, {"cqZone", zone.cqZone}, {"ituZone", zone.ituZone}};
}

QString formatTrackerTime(qint64 epochMs) {
  // fromMSecsSinceEpoch yields local time, so the text follows the device's time zone. Epoch 0
  // shows as "01-01 08:00" at UTC+8.
  return chineseLocale().toString(QDateTime::fromMSecsSinceEpoch(epochMs), QStringLiteral("MM-dd HH:mm"));
}

QString formatGroupedCount(qint64 count) { return chineseLocale().toString(count); }

}  // namespace velkor::app
