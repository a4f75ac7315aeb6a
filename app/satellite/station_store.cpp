/*
 * Keeps the observer station's coordinates, source and zone, and the hand-typed station stored as
 * a JSON object under MANUAL_KEY. restore puts that stored station in place, keepManual moves to a
 * new typed station and stores it, and acceptFix moves to a fix and drops the stored one; the last
 * two end with `moved`. Each setter emits only on a real change, while refreshZone recomputes from
 * the current coordinates only when called and emits zoneChanged every time.
 */
#include "app/satellite/station_store.h"

#include <cmath>
#include <exception>

#include <QJsonObject>

#include "app/platform/user_defaults.h"
#include "core/facade/velkor_api.h"

namespace velkor::app {

const QString StationStore::MANUAL_KEY = QStringLiteral("velkor.station.manual");
const QString StationStore::SOURCE_DEFAULT = QStringLiteral("默认坐标（北京）");
const QString StationStore::SOURCE_FIX = QStringLiteral("定位结果");
const QString StationStore::SOURCE_MANUAL = QStringLiteral("手动输入");

namespace {

std::optional<double> number(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  // Every JSON number counts as double here, integers too; non-finite ones are refused.
  if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
  return v.toDouble();
}

}  // namespace

StationStore::StationStore(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {}

void StationStore::setLatitude(double v) {
  if (latitude_ == v) return;
  latitude_ = v;
  emit latitudeChanged();
}

void StationStore::setLongitude(double v) {
  if (longitude_ == v) return;
  longitude_ = v;
  emit longitudeChanged();
}

void StationStore::setAltitudeM(double v) {
  if (altitudeM_ == v) return;
  altitudeM_ = v;
  emit altitudeMChanged();
}

void StationStore::refreshZone() {
  try {
    zone_ = facade::VelkorApi::zone(latitude_, longitude_);
    setErrorText(std::nullopt);
  } catch (const std::exception& e) {
    // A refused pair leaves no zone at all, with the exception's text as the reason.
    zone_.reset();
    setErrorText(QStringLiteral("坐标非法：") + QString::fromUtf8(e.what()));
  }
  emit zoneChanged();
}

void StationStore::setErrorText(std::optional<QString> text) {
  if (errorText_ == text) return;
  errorText_ = std::move(text);
  emit errorTextChanged();
}

QString StationStore::sourceText() const {
  switch (source_) {
    case StationSource::Fix: return SOURCE_FIX;
    case StationSource::Manual: return SOURCE_MANUAL;
    // Default, and any value outside the three, falls to the default text below.
    case StationSource::Default: break;
  }
  return SOURCE_DEFAULT;
}

std::optional<satellite::StationEntry> StationStore::manualStation() const {
  const auto stored = defaults_.value(MANUAL_KEY);
  if (!stored || !stored->isObject()) return std::nullopt;
  const QJsonObject o = stored->toObject();
  const auto latitude = number(o, "latitude");
  const auto longitude = number(o, "longitude");
  const auto altitude = number(o, "altitudeM");
  // The same bounds as the editor's: a station it would refuse is never used.
  if (!latitude || !longitude || !altitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
    return std::nullopt;
  // The altitude is only required to be finite, as the editor requires of a typed one.
  return satellite::StationEntry{*latitude, *longitude, *altitude};
}

bool StationStore::restore() {
  const auto station = manualStation();
  if (!station) return false;
  // Only the field signals and sourceChanged are emitted here; no `moved` follows, so what listens
  // for `moved` is not told at start-up.
  setAltitudeM(station->altitudeM);
  setLatitude(station->latitude);
  setLongitude(station->longitude);
  setSource(StationSource::Manual);
  return true;
}

void StationStore::keepManual(const satellite::StationEntry& station) {
  setAltitudeM(station.altitudeM);
  setLatitude(station.latitude);
  setLongitude(station.longitude);
  defaults_.setValue(
      MANUAL_KEY,
      QJsonObject{{"latitude", station.latitude}, {"longitude", station.longitude}, {"altitudeM", station.altitudeM}});
  setSource(StationSource::Manual);
  emit moved();
}

bool StationStore::acceptFix(double latitude, double longitude, bool askedByUser) {
  // An app-requested fix never overrides a typed station, while a fix the user asked for always
  // does: acceptFix(x, y, false) while Manual returns false and changes nothing.
  if (source_ == StationSource::Manual && !askedByUser) return false;
  // Removing the stored entry means the next restore finds no typed station.
  defaults_.remove(MANUAL_KEY);
  setSource(StationSource::Fix);
  setLatitude(latitude);
  setLongitude(longitude);
  emit moved();
  return true;
}

void StationStore::setSource(StationSource source) {
  if (source_ == source) return;
  source_ = source;
  emit sourceChanged();
}

}  // namespace velkor::app
