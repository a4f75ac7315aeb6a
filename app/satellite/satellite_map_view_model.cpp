/*
 * Keeps the ground-track map's drawable segments and reads the marker and info-card values from
 * the selected satellite's position. The segments are rebuilt on every changed signal of the base
 * class. They are published only when the new list differs, so the map redraws only on a real
 * change.
 */
#include "app/satellite/satellite_map_view_model.h"

#include "app/satellite/ground_track.h"
#include "app/satellite/tracker_model.h"

namespace velkor::app::satellite {

SatelliteMapViewModel::SatelliteMapViewModel(QObject* parent) : TrackerScreenModel(parent) {
  // Without this connection the segments would stay at their first value, because nothing else
  // calls updateSegments().
  connect(this, &TrackerScreenModel::changed, this, &SatelliteMapViewModel::updateSegments);
}

void SatelliteMapViewModel::updateSegments() {
  QList<map::GeoPolyline> lines;
  if (model()) lines = drawableSegments(trackSegments(model()->track()));
  // Compares whole lists of points, not their counts. With no model the list is empty, which
  // clears any old track.
  if (lines == segments_) return;
  segments_ = lines;
  emit segmentsChanged();
}

double SatelliteMapViewModel::subLatitude() const {
  const auto p = selectedPosition();
  // Returns 0 when there is no position; hasPosition tells this apart from a real point at 0°.
  return p ? p->subLatitudeDeg : 0;
}

double SatelliteMapViewModel::subLongitude() const {
  const auto p = selectedPosition();
  return p ? p->subLongitudeDeg : 0;
}

QString SatelliteMapViewModel::markerTitle() const {
  const TleRecord* r = model() ? model()->selectedSatellite() : nullptr;
  return r ? QString::fromStdString(r->name) : QStringLiteral("未选择卫星");
}

QString SatelliteMapViewModel::subpointText() const {
  const auto p = selectedPosition();
  return p ? mapSubpointText(p->subLatitudeDeg, p->subLongitudeDeg) : QString();
}

QString SatelliteMapViewModel::coverageText() const {
  const auto p = selectedPosition();
  return p ? satellite::coverageText(p->altitudeKm) : QString();
}

QVariantList SatelliteMapViewModel::segmentsVariant() const {
  QVariantList out;
  for (const auto& line : segments_) {
    QVariantList points;
    for (const auto& c : line)
      points.append(QVariantMap{{QStringLiteral("latitude"), c.latitude}, {QStringLiteral("longitude"), c.longitude}});
    out.append(QVariant(points));
  }
  return out;
}

void SatelliteMapViewModel::recenter() {
  // Counting up gives QML a new value each time, so pressing the button twice in a row still
  // recentres the map.
  ++recenterToken_;
  emit recenterRequested();
}

}  // namespace velkor::app::satellite
