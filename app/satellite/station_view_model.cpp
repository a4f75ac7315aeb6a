/*
 * Presents the tracker's station for the location screen and runs the station editor. Display
 * getters read through model() and fall back to zero or placeholder texts without a tracker; the
 * editor keeps its texts and message locally until save hands a parsed entry to keepManual.
 */
#include "app/satellite/station_view_model.h"

#include "app/satellite/station_entry.h"
#include "app/satellite/station_store.h"
#include "app/satellite/tracker_model.h"

namespace velkor::app::satellite {

namespace {
// Zones of zero or below show as the placeholder text, and so does a missing zone, through
// zoneNumber(0).
QString zoneNumber(std::int32_t zone) { return zone > 0 ? QString::number(zone) : QStringLiteral("未知"); }
}  // namespace

StationViewModel::StationViewModel(QObject* parent) : TrackerScreenModel(parent) {
  connect(this, &TrackerScreenModel::changed, this, &StationViewModel::followStation);
}

void StationViewModel::followStation() {
  StationStore* station = model() ? &model()->station() : nullptr;
  if (station_ == station) return;
  // Dropping every connection from the old station to this object stops a previous tracker's
  // station from driving sourceChanged.
  if (station_) disconnect(station_, nullptr, this, nullptr);
  station_ = station;
  if (station_) connect(station_, &StationStore::sourceChanged, this, &StationViewModel::sourceChanged);
  // Emitted even when the new station is null, so the source text falls back to the default.
  emit sourceChanged();
}

QString StationViewModel::sourceText() const {
  return model() ? model()->station().sourceText() : StationStore::SOURCE_DEFAULT;
}

double StationViewModel::latitude() const { return model() ? model()->latitude() : 0; }
double StationViewModel::longitude() const { return model() ? model()->longitude() : 0; }

QString StationViewModel::latitudeValue() const { return QString::asprintf("%.4f°", latitude()); }
QString StationViewModel::longitudeValue() const { return QString::asprintf("%.4f°", longitude()); }
QString StationViewModel::altitudeValue() const {
  return QString::asprintf("%.0f m", model() ? model()->altitudeM() : 0.0);
}

QString StationViewModel::gridText() const {
  if (!model() || !model()->zone()) return QStringLiteral("—");
  return QString::fromStdString(model()->zone()->grid);
}

QString StationViewModel::cqZoneText() const {
  return model() && model()->zone() ? zoneNumber(model()->zone()->cqZone) : zoneNumber(0);
}

QString StationViewModel::ituZoneText() const {
  return model() && model()->zone() ? zoneNumber(model()->zone()->ituZone) : zoneNumber(0);
}

void StationViewModel::setTexts(const QString& latitude, const QString& longitude, const QString& altitude) {
  latitudeText_ = latitude;
  longitudeText_ = longitude;
  altitudeText_ = altitude;
  emit editorChanged();
}

void StationViewModel::beginEditing() {
  errorMessage_.clear();
  // Clearing the latitude text is what lets fillIfEmpty refill all three texts from the tracker.
  latitudeText_.clear();
  fillIfEmpty();
  emit editorChanged();
}

void StationViewModel::fillIfEmpty() {
  // Only the latitude text is tested: an editor with an empty latitude has all three texts
  // replaced, even if the others hold typed values.
  if (!model() || !latitudeText_.isEmpty()) return;
  const StationTexts t = stationTexts(model()->latitude(), model()->longitude(), model()->altitudeM());
  setTexts(t.latitude, t.longitude, t.altitude);
}

bool StationViewModel::save() {
  if (!model()) return false;
  const auto entry = parseStationEntry(latitudeText_, longitudeText_, altitudeText_);
  if (const QString* message = std::get_if<QString>(&entry)) {
    errorMessage_ = *message;
    emit editorChanged();
    // A refused entry stores the message and returns before anything reaches the station or the
    // settings.
    return false;
  }
  model()->station().keepManual(std::get<StationEntry>(entry));
  return true;
}

}  // namespace velkor::app::satellite
