/*
 * Gives the radar the selected satellite's azimuth and elevation, with 0 when there is no
 * position. Also exposes the tracker's track as plain maps the plot can read.
 */
#include "app/satellite/satellite_radar_view_model.h"

#include "app/satellite/detail_texts.h"
#include "app/satellite/tracker_model.h"

namespace velkor::app::satellite {

double SatelliteRadarViewModel::azimuthDeg() const {
  const auto p = selectedPosition();
  return p ? p->azimuthDeg : 0;
}

double SatelliteRadarViewModel::elevationDeg() const {
  const auto p = selectedPosition();
  return p ? p->elevationDeg : 0;
}

// With no position, both readouts format the 0 fallback, so hasPosition decides whether they are
// shown.
QString SatelliteRadarViewModel::elevationText() const { return QStringLiteral("仰角 ") + angleText(elevationDeg()); }

QString SatelliteRadarViewModel::azimuthText() const { return QStringLiteral("方位 ") + angleText(azimuthDeg()); }

QVariantList SatelliteRadarViewModel::track() const {
  QVariantList out;
  if (!model()) return out;
  // One map per track point, in the tracker's order.
  for (const auto& p : model()->track())
    out.append(
        QVariantMap{{QStringLiteral("azimuthDeg"), p.azimuthDeg}, {QStringLiteral("elevationDeg"), p.elevationDeg}});
  return out;
}

}  // namespace velkor::app::satellite
