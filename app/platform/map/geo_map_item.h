#pragma once
// The app's map view: an offline coastline base layer in Web-Mercator, polylines, one
// titled marker, pan (drag) and zoom (wheel, double-click, pinch through zoomBy), and the
// region (centre + spans) that screens set and read. QML delegates are placed at
// coordinates with toView(), re-evaluated whenever `revision` changes.

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/platform/map/map_projection.h"

class QIODevice;

namespace velkor::app::map {

using GeoPolyline = QList<GeoCoordinate>;

// Reads the base layer written by tools/gen_coastlines.py; an empty list for any malformed
// input (wrong magic, counts past the end, non-finite values).
QList<GeoPolyline> readCoastlines(QIODevice& device);

// Splits a track where consecutive longitudes differ by strictly more than 180 degrees.
QList<GeoPolyline> splitAtAntimeridian(const QList<GeoCoordinate>& track);

class GeoMapItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(GeoMap)
  Q_PROPERTY(double centerLatitude READ centerLatitude NOTIFY regionChanged)
  Q_PROPERTY(double centerLongitude READ centerLongitude NOTIFY regionChanged)
  Q_PROPERTY(double latitudeSpan READ latitudeSpan NOTIFY regionChanged)
  Q_PROPERTY(double longitudeSpan READ longitudeSpan NOTIFY regionChanged)
  Q_PROPERTY(int revision READ revision NOTIFY regionChanged)
  Q_PROPERTY(QVariantList polylines READ polylinesVariant WRITE setPolylinesVariant NOTIFY polylinesChanged)
  Q_PROPERTY(QColor polylineColor MEMBER polylineColor_ NOTIFY styleChanged)
  Q_PROPERTY(double polylineWidth MEMBER polylineWidth_ NOTIFY styleChanged)
  Q_PROPERTY(bool darkMode MEMBER darkMode_ NOTIFY styleChanged)
  Q_PROPERTY(bool markerVisible MEMBER markerVisible_ NOTIFY markerChanged)
  Q_PROPERTY(double markerLatitude MEMBER markerLatitude_ NOTIFY markerChanged)
  Q_PROPERTY(double markerLongitude MEMBER markerLongitude_ NOTIFY markerChanged)
  Q_PROPERTY(QString markerTitle MEMBER markerTitle_ NOTIFY markerChanged)
  Q_PROPERTY(QColor markerColor MEMBER markerColor_ NOTIFY markerChanged)
  Q_PROPERTY(bool calloutVisible MEMBER calloutVisible_ NOTIFY markerChanged)
  Q_PROPERTY(bool interactive MEMBER interactive_ NOTIFY styleChanged)

 public:
  explicit GeoMapItem(QQuickItem* parent = nullptr);

  double centerLatitude() const { return projection_.region().center.latitude; }
  double centerLongitude() const { return projection_.region().center.longitude; }
  double latitudeSpan() const { return projection_.region().latitudeSpan; }
  double longitudeSpan() const { return projection_.region().longitudeSpan; }
  int revision() const { return revision_; }
  GeoRegion region() const { return projection_.region(); }

  Q_INVOKABLE void setRegion(double latitude, double longitude, double latitudeSpan, double longitudeSpan,
                             bool animated = false);
  Q_INVOKABLE QPointF toView(double latitude, double longitude) const;
  Q_INVOKABLE QVariantMap toCoordinate(double x, double y) const;
  Q_INVOKABLE void zoomBy(double factor, double anchorX, double anchorY);
  Q_INVOKABLE void panBy(double dx, double dy);

  void setPolylines(const QList<GeoPolyline>& lines);
  const QList<GeoPolyline>& polylines() const { return polylines_; }
  QVariantList polylinesVariant() const;
  // Each entry a list of points given as {latitude, longitude} maps or [lat, lon] pairs.
  void setPolylinesVariant(const QVariantList& lines);

  void paint(QPainter* painter) override;

 signals:
  void regionChanged();
  void polylinesChanged();
  void styleChanged();
  void markerChanged();
  void tapped(double latitude, double longitude);

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void viewChanged();
  void paintWorldPath(QPainter* painter, const QPainterPath& path) const;

  MapProjection projection_;
  GeoRegion pendingRegion_{{20, 0}, 150, 360};
  bool sized_ = false;
  int revision_ = 0;
  QList<GeoPolyline> polylines_;
  QPainterPath polylinePath_;
  QColor polylineColor_{255, 149, 0};
  double polylineWidth_ = 3;
  bool darkMode_ = false;
  bool markerVisible_ = false;
  double markerLatitude_ = 0;
  double markerLongitude_ = 0;
  QString markerTitle_;
  QColor markerColor_{0, 122, 255};
  bool calloutVisible_ = false;
  bool interactive_ = true;
  QPointF pressPos_;
  QPointF lastPos_;
  bool dragging_ = false;
  QVariantAnimation animation_;
  QPointF animFromCenter_, animToCenter_;
  double animFromScale_ = 1, animToScale_ = 1;
};

}  // namespace velkor::app::map
