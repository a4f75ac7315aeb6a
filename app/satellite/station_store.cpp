#include "app/satellite/station_store.h"

#include "app/platform/user_defaults.h"
#include "app/satellite/tracker_model.h"

#include <QJsonObject>
#include <cmath>

namespace velkor::app {

const QString StationStore::MANUAL_KEY = QStringLiteral("velkor.station.manual");
const QString StationStore::SOURCE_DEFAULT = QStringLiteral("默认坐标（北京）");
const QString StationStore::SOURCE_FIX = QStringLiteral("定位结果");
const QString StationStore::SOURCE_MANUAL = QStringLiteral("手动输入");

namespace {

std::optional<double> number(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
  return v.toDouble();
}

}  // namespace

StationStore::StationStore(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {}

StationStore& StationStore::shared() {
  static StationStore* store = new StationStore(UserDefaults::standard());
  return *store;
}

QString StationStore::sourceText() const {
  switch (source_) {
    case StationSource::Fix: return SOURCE_FIX;
    case StationSource::Manual: return SOURCE_MANUAL;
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
  return satellite::StationEntry{*latitude, *longitude, *altitude};
}

bool StationStore::restore(TrackerModel& model) {
  const auto station = manualStation();
  if (!station) return false;
  model.setAltitudeM(station->altitudeM);
  model.setLatitude(station->latitude);
  model.setLongitude(station->longitude);
  setSource(StationSource::Manual);
  return true;
}

void StationStore::keepManual(const satellite::StationEntry& station) {
  defaults_.setValue(MANUAL_KEY, QJsonObject{{"latitude", station.latitude},
                                             {"longitude", station.longitude},
                                             {"altitudeM", station.altitudeM}});
  setSource(StationSource::Manual);
}

bool StationStore::acceptFix(bool askedByUser) {
  if (source_ == StationSource::Manual && !askedByUser) return false;
  defaults_.remove(MANUAL_KEY);
  setSource(StationSource::Fix);
  return true;
}

void StationStore::setSource(StationSource source) {
  if (source_ == source) return;
  source_ = source;
  emit sourceChanged();
}

}  // namespace velkor::app
