#pragma once
// The polar sky plot of one satellite: rings, cross, compass letters, the track above the
// horizon and the current direction. Painted synchronously; transparent background.

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/satellite/radar_geometry.h"

namespace velkor::app::satellite {

class RadarPlotItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(RadarPlot)
  Q_PROPERTY(bool hasCurrent MEMBER hasCurrent_ NOTIFY changed)
  Q_PROPERTY(double currentAzimuth MEMBER currentAzimuth_ NOTIFY changed)
  Q_PROPERTY(double currentElevation MEMBER currentElevation_ NOTIFY changed)
  // Entries are maps with "azimuthDeg" and "elevationDeg".
  Q_PROPERTY(QVariantList track READ trackVariant WRITE setTrackVariant NOTIFY changed)
  Q_PROPERTY(QColor accentColor MEMBER accentColor_ NOTIFY changed)
  Q_PROPERTY(QColor secondaryColor MEMBER secondaryColor_ NOTIFY changed)

 public:
  explicit RadarPlotItem(QQuickItem* parent = nullptr);

  void setTrack(const QList<SkyDirection>& track);
  QVariantList trackVariant() const;
  void setTrackVariant(const QVariantList& track);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  bool hasCurrent_ = false;
  double currentAzimuth_ = 0;
  double currentElevation_ = 0;
  QList<SkyDirection> track_;
  QColor accentColor_{0, 122, 255};
  QColor secondaryColor_{60, 60, 67, 153};
};

}  // namespace velkor::app::satellite
