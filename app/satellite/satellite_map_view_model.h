#pragma once
// The ground-track map's state: the track's drawable segments, the marker and the info
// card. The segments are republished whenever the track's content changes, also when the
// number of points stays the same (the track always holds 91 points, so a count alone
// would keep an old track on the map).

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/platform/map/geo_map_item.h"
#include "app/satellite/tracker_screen_model.h"

namespace velkor::app::satellite {

class SatelliteMapViewModel : public velkor::app::satellite::TrackerScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY changed)
  Q_PROPERTY(double subLatitude READ subLatitude NOTIFY changed)
  Q_PROPERTY(double subLongitude READ subLongitude NOTIFY changed)
  Q_PROPERTY(QString markerTitle READ markerTitle NOTIFY changed)
  Q_PROPERTY(QString subpointText READ subpointText NOTIFY changed)
  Q_PROPERTY(QString coverageText READ coverageText NOTIFY changed)
  // [[{latitude, longitude}, …], …]: segments of two points or more, split at ±180°.
  Q_PROPERTY(QVariantList segments READ segmentsVariant NOTIFY segmentsChanged)
  Q_PROPERTY(int recenterToken READ recenterToken NOTIFY recenterRequested)

 public:
  explicit SatelliteMapViewModel(QObject* parent = nullptr);

  bool hasPosition() const { return selectedPosition().has_value(); }
  double subLatitude() const;
  double subLongitude() const;
  QString markerTitle() const;
  QString subpointText() const;
  QString coverageText() const;
  const QList<map::GeoPolyline>& segments() const { return segments_; }
  QVariantList segmentsVariant() const;
  int recenterToken() const { return recenterToken_; }

  // Coming on screen: select this satellite unless it is selected.
  Q_INVOKABLE void appear() { selectIfNeeded(); }
  // The "back to the satellite" button: centre the map on the satellite again, animated.
  Q_INVOKABLE void recenter();

 signals:
  void segmentsChanged();
  void recenterRequested();

 private:
  void updateSegments();

  QList<map::GeoPolyline> segments_;
  int recenterToken_ = 0;
};

}  // namespace velkor::app::satellite
