#pragma once
// Web-Mercator viewport math for the map item: a region (centre + spans in degrees) fitted
// into a view of given pixel size, and conversions between coordinates and view points.
// The world repeats horizontally, so a coordinate is drawn at the copy nearest the centre.
// Pure value type: no Qt objects, no painting, safe to test without a window.

#include <QPointF>
#include <QSizeF>

namespace velkor::app::map {

struct GeoCoordinate {
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive
  bool operator==(const GeoCoordinate&) const = default;
};

struct GeoRegion {
  GeoCoordinate center;
  double latitudeSpan = 0;   // degrees
  double longitudeSpan = 0;  // degrees
  bool operator==(const GeoRegion&) const = default;
};

class MapProjection {
 public:
  // Latitudes beyond this are clamped: Mercator runs to infinity at the poles.
  static constexpr double MAX_LATITUDE = 85.05112878;

  // Normalised world coordinates: x in [0, 1) west to east from -180°, y in [0, 1] north to south.
  static QPointF toWorld(GeoCoordinate c);
  static GeoCoordinate fromWorld(QPointF w);
  static double normalizeLongitude(double lon);  // into [-180, 180)

  MapProjection() = default;
  MapProjection(QSizeF viewSize, GeoRegion region) {
    setViewSize(viewSize);
    setRegion(region);
  }

  void setViewSize(QSizeF size);
  QSizeF viewSize() const { return size_; }

  // Centres on the region's centre and picks the largest scale at which both spans fit.
  void setRegion(GeoRegion region);
  // The region the view shows now (spans of the whole view, clamped to the world).
  GeoRegion region() const;

  QPointF toView(GeoCoordinate c) const;
  GeoCoordinate toCoordinate(QPointF viewPoint) const;

  // Moves the view by a drag of `delta` pixels (content follows the pointer).
  void pan(QPointF delta);
  // Multiplies the scale by `factor`, keeping the coordinate under `anchor` in place.
  void zoom(double factor, QPointF anchor);

  // Sets the world centre and scale directly (animations interpolate between two of them).
  void setWorldView(QPointF center, double scale);

  // Pixels per world width; the world is never smaller than the view's width.
  double scale() const { return scale_; }
  QPointF worldCenter() const { return center_; }

 private:
  void clampCenter();
  double minScale() const;

  QSizeF size_{1, 1};
  QPointF center_{0.5, 0.5};
  double scale_ = 1;
};

}  // namespace velkor::app::map
