#pragma once
// The radar screen's state: the plot's inputs and the two readouts under it, shown only
// while the tracker's selected satellite is this screen's and has a position.

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/satellite/tracker_screen_model.h"

namespace velkor::app::satellite {

class SatelliteRadarViewModel : public velkor::app::satellite::TrackerScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY changed)
  Q_PROPERTY(double azimuthDeg READ azimuthDeg NOTIFY changed)
  Q_PROPERTY(double elevationDeg READ elevationDeg NOTIFY changed)
  // "仰角 23.4°" and "方位 181.0°".
  Q_PROPERTY(QString elevationText READ elevationText NOTIFY changed)
  Q_PROPERTY(QString azimuthText READ azimuthText NOTIFY changed)
  // The tracker's track as the plot reads it: [{azimuthDeg, elevationDeg}].
  Q_PROPERTY(QVariantList track READ track NOTIFY changed)

 public:
  using TrackerScreenModel::TrackerScreenModel;

  bool hasPosition() const { return selectedPosition().has_value(); }
  double azimuthDeg() const;
  double elevationDeg() const;
  QString elevationText() const;
  QString azimuthText() const;
  QVariantList track() const;

  // Coming on screen: select this satellite unless it is selected.
  Q_INVOKABLE void appear() { selectIfNeeded(); }
};

}  // namespace velkor::app::satellite
