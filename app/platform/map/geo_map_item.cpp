/*
 * Draws a Web-Mercator map with QPainter. All geometry is kept as paths in world units, one world
 * being the unit square. paintWorldPath scales each path by the projection's scale and draws it at
 * the world copies left of, at and right of the centre, so the map wraps horizontally. The
 * coastline layer is read once from a binary resource, and polylines are rebuilt into a path only
 * when they change. Every view change (setRegion, zoom, pan, drag, resize, animation step) goes
 * through viewChanged; until the first real size the requested region is only remembered.
 */
#include "app/platform/map/geo_map_item.h"

#include <cmath>

#include <QDataStream>
#include <QFile>
#include <QFontMetricsF>
#include <QIODevice>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace velkor::app::map {

namespace {
constexpr char BASE_LAYER_PATH[] = ":/qt-project.org/imports/Velkor/platform/map/coastlines.bin";
// Bounds each polyline's point count and the running total, so a corrupt count cannot make reserve
// allocate a huge buffer.
constexpr quint32 MAX_BASE_LAYER_POINTS = 4'000'000;  // far above the shipped layer
// Pixels a press may move before it counts as a drag instead of a tap.
constexpr double TAP_SLOP_PX = 6;

// A path in world units ([0,1] square) with each polyline unwrapped so that no step jumps
// more than half a world: it can then be drawn at the copies -1, 0 and +1 of the world.
QPainterPath worldPath(const QList<GeoPolyline>& lines) {
  QPainterPath path;
  for (const auto& line : lines) {
    // Lines of fewer than two points draw nothing and are skipped.
    if (line.size() < 2) continue;
    double prevX = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
      QPointF w = MapProjection::toWorld(line[i]);
      if (i == 0) {
        path.moveTo(w);
      } else {
        // Shifts the point by whole worlds toward the previous one: previous x 0.99 and raw x 0.01
        // give round(0.98) = 1, so the point lands at 1.01 and the segment is 0.02 long instead of
        // spanning the map. prevX takes the shifted value, so later points follow it.
        w.rx() += std::round(prevX - w.x());
        path.lineTo(w);
      }
      prevX = w.x();
    }
  }
  return path;
}

const QPainterPath& coastlinePath() {
  // Built on first use and kept for the process; a missing or malformed resource leaves an empty
  // path, and only the coastline is absent.
  static const QPainterPath path = [] {
    QFile file(QString::fromLatin1(BASE_LAYER_PATH));
    if (!file.open(QIODevice::ReadOnly)) return QPainterPath();
    return worldPath(readCoastlines(file));
  }();
  return path;
}

bool readPoint(const QVariant& v, GeoCoordinate& out) {
  // A map needs numeric latitude and longitude keys; anything else is read as a list that must be
  // exactly [lat, lon]. A non-finite value rejects the point.
  if (v.canConvert<QVariantMap>() && v.typeId() == QMetaType::QVariantMap) {
    const auto m = v.toMap();
    bool okLat = false, okLon = false;
    out.latitude = m.value(QStringLiteral("latitude")).toDouble(&okLat);
    out.longitude = m.value(QStringLiteral("longitude")).toDouble(&okLon);
    return okLat && okLon && std::isfinite(out.latitude) && std::isfinite(out.longitude);
  }
  const auto list = v.toList();
  if (list.size() != 2) return false;
  bool okLat = false, okLon = false;
  out.latitude = list[0].toDouble(&okLat);
  out.longitude = list[1].toDouble(&okLon);
  return okLat && okLon && std::isfinite(out.latitude) && std::isfinite(out.longitude);
}
}  // namespace

QList<GeoPolyline> readCoastlines(QIODevice& device) {
  QDataStream in(&device);
  // Layout: four magic bytes, a uint32 polyline count, then per polyline a uint32 point count and
  // that many float32 longitude, latitude pairs, all little-endian.
  in.setByteOrder(QDataStream::LittleEndian);
  in.setFloatingPointPrecision(QDataStream::SinglePrecision);
  char magic[4] = {};
  if (in.readRawData(magic, 4) != 4 || std::string_view(magic, 4) != "VCL1") return {};
  quint32 count = 0;
  in >> count;
  QList<GeoPolyline> lines;
  quint32 total = 0;
  for (quint32 i = 0; i < count; ++i) {
    quint32 n = 0;
    in >> n;
    total += n;
    // Checked right after reading n, so a truncated stream or an oversized count returns an empty
    // list before reserve runs.
    if (in.status() != QDataStream::Ok || n > MAX_BASE_LAYER_POINTS || total > MAX_BASE_LAYER_POINTS) return {};
    GeoPolyline line;
    line.reserve(n);
    for (quint32 k = 0; k < n; ++k) {
      float lon = 0, lat = 0;
      in >> lon >> lat;
      if (in.status() != QDataStream::Ok || !std::isfinite(lon) || !std::isfinite(lat)) return {};
      // The file stores longitude first; the coordinate is built latitude first.
      line.append({lat, lon});
    }
    lines.append(std::move(line));
  }
  return lines;
}

QList<GeoPolyline> splitAtAntimeridian(const QList<GeoCoordinate>& track) {
  QList<GeoPolyline> segments;
  GeoPolyline current;
  for (qsizetype i = 0; i < track.size(); ++i) {
    // Only a jump of more than 180 degrees splits: 179 then -179 differ by 358 and split, 0 then
    // 180 do not. The first point never splits, so no empty segment is appended here.
    if (i > 0 && std::fabs(track[i].longitude - track[i - 1].longitude) > 180.0) {
      segments.append(current);
      current.clear();
    }
    current.append(track[i]);
  }
  if (!current.isEmpty()) segments.append(current);
  return segments;
}

GeoMapItem::GeoMapItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
  setAntialiasing(true);
  setFlag(ItemHasContents, true);
  // t runs from 0 to 1 over 350 ms; the handler below maps t to a view.
  animation_.setDuration(350);
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  animation_.setEasingCurve(QEasingCurve::InOutCubic);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    const double t = v.toDouble();
    // Interpolate the scale geometrically and the centre along the shorter way round.
    QPointF to = animToCenter_;
    // Shifts the target by whole worlds toward the start: going from x 0.95 to 0.05 adds
    // round(0.9) = 1, so the centre moves 0.1 across the edge instead of 0.9 back across the map.
    to.rx() += std::round(animFromCenter_.x() - to.x());
    // Geometric interpolation keeps the zoom rate even: from 1000 to 4000, t = 0.5 gives 1000 × 2
    // = 2000.
    const double scale = animFromScale_ * std::pow(animToScale_ / animFromScale_, t);
    projection_.setWorldView(animFromCenter_ + (to - animFromCenter_) * t, scale);
    viewChanged();
  });
  for (auto sig : {&GeoMapItem::styleChanged, &GeoMapItem::markerChanged})
    connect(this, sig, this, [this] { update(); });
}

void GeoMapItem::setRegion(double latitude, double longitude, double latitudeSpan, double longitudeSpan,
                           bool animated) {
  // Non-finite input is ignored and leaves the pending region unchanged.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(latitudeSpan) ||
      !std::isfinite(longitudeSpan))
    return;
  const GeoRegion region{{latitude, longitude}, latitudeSpan, longitudeSpan};
  // Stored even when applied now, so the latest call is what the first sizing uses.
  pendingRegion_ = region;
  if (!sized_) return;  // applied once the item has a size
  animation_.stop();
  if (!animated) {
    projection_.setRegion(region);
    viewChanged();
    return;
  }
  // The target is computed on a copy, so the current view stays as it is until the animation steps
  // it.
  MapProjection target = projection_;
  target.setRegion(region);
  animFromCenter_ = projection_.worldCenter();
  animFromScale_ = projection_.scale();
  animToCenter_ = target.worldCenter();
  animToScale_ = target.scale();
  animation_.start();
}

QPointF GeoMapItem::toView(double latitude, double longitude) const {
  return projection_.toView({latitude, longitude});
}

QVariantMap GeoMapItem::toCoordinate(double x, double y) const {
  const auto c = projection_.toCoordinate({x, y});
  return {{QStringLiteral("latitude"), c.latitude}, {QStringLiteral("longitude"), c.longitude}};
}

void GeoMapItem::zoomBy(double factor, double anchorX, double anchorY) {
  animation_.stop();
  projection_.zoom(factor, {anchorX, anchorY});
  viewChanged();
}

void GeoMapItem::panBy(double dx, double dy) {
  animation_.stop();
  projection_.pan({dx, dy});
  viewChanged();
}

void GeoMapItem::setPolylines(const QList<GeoPolyline>& lines) {
  if (lines == polylines_) return;
  polylines_ = lines;
  polylinePath_ = worldPath(polylines_);
  emit polylinesChanged();
  update();
}

QVariantList GeoMapItem::polylinesVariant() const {
  QVariantList out;
  for (const auto& line : polylines_) {
    QVariantList points;
    for (const auto& c : line)
      points.append(QVariantMap{{QStringLiteral("latitude"), c.latitude}, {QStringLiteral("longitude"), c.longitude}});
    out.append(QVariant(points));
  }
  return out;
}

void GeoMapItem::setPolylinesVariant(const QVariantList& lines) {
  QList<GeoPolyline> parsed;
  for (const auto& line : lines) {
    GeoPolyline points;
    // Unreadable points are dropped but their line is kept, even when empty; worldPath skips lines
    // of fewer than two points.
    for (const auto& p : line.toList()) {
      GeoCoordinate c;
      if (readPoint(p, c)) points.append(c);
    }
    parsed.append(points);
  }
  setPolylines(parsed);
}

void GeoMapItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // Unchanged or empty sizes are ignored, so an item laid out at zero size keeps its pending
  // region.
  if (newGeometry.size() == oldGeometry.size() || newGeometry.isEmpty()) return;
  // The first real size applies the pending region; later resizes keep the centre coordinate and
  // the scale, so a larger view shows wider spans rather than zooming.
  if (!sized_) {
    sized_ = true;
    projection_.setViewSize(newGeometry.size());
    projection_.setRegion(pendingRegion_);
  } else {
    const GeoCoordinate centre = projection_.region().center;
    projection_.setViewSize(newGeometry.size());
    projection_.setWorldView(MapProjection::toWorld(centre), projection_.scale());
  }
  viewChanged();
}

void GeoMapItem::viewChanged() {
  // QML delegates bind to revision to re-run toView after any view change.
  ++revision_;
  emit regionChanged();
  update();
}

void GeoMapItem::paintWorldPath(QPainter* painter, const QPainterPath& path) const {
  const QSizeF size = projection_.viewSize();
  const double s = projection_.scale();
  const QPointF c = projection_.worldCenter();
  for (int copy = -1; copy <= 1; ++copy) {
    // Pixel position of this copy's world x = 0. A copy is skipped only when its x range from -0.5
    // to 1.5 worlds, which leaves room for paths unwrapped past the edge, lies wholly off the
    // view.
    const double offsetX = size.width() / 2 + (copy - c.x()) * s;
    // Skip copies that lie entirely outside the view.
    if (offsetX > size.width() + s * 0.5 || offsetX + 1.5 * s < 0) continue;
    QTransform t;
    t.translate(offsetX, size.height() / 2 - c.y() * s);
    t.scale(s, s);
    painter->setTransform(t);
    painter->drawPath(path);
  }
  painter->resetTransform();
}

void GeoMapItem::paint(QPainter* painter) {
  const QRectF bounds(QPointF(0, 0), projection_.viewSize());
  painter->fillRect(bounds, darkMode_ ? QColor(22, 30, 40) : QColor(214, 230, 242));
  painter->setRenderHint(QPainter::Antialiasing, true);

  QPen grid(darkMode_ ? QColor(60, 72, 86) : QColor(190, 205, 218), 0.5);
  // A cosmetic pen keeps its width in pixels; otherwise the painter's scale by s would widen it s
  // times.
  grid.setCosmetic(true);
  painter->setPen(grid);
  QPainterPath graticule;
  for (int lon = -180; lon <= 180; lon += 30) {
    // Only x is used, so each meridian runs from world y 0 to 1.
    graticule.moveTo(MapProjection::toWorld({MapProjection::MAX_LATITUDE, double(lon)}).x(), 0);
    graticule.lineTo(MapProjection::toWorld({MapProjection::MAX_LATITUDE, double(lon)}).x(), 1);
  }
  for (int lat = -60; lat <= 60; lat += 30) {
    const double y = MapProjection::toWorld({double(lat), 0}).y();
    graticule.moveTo(0, y);
    graticule.lineTo(1, y);
  }
  paintWorldPath(painter, graticule);

  QPen coast(darkMode_ ? QColor(150, 170, 190) : QColor(70, 90, 110), 1.0);
  coast.setCosmetic(true);
  painter->setPen(coast);
  painter->setBrush(Qt::NoBrush);
  paintWorldPath(painter, coastlinePath());

  if (!polylinePath_.isEmpty()) {
    QPen track(polylineColor_, polylineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    track.setCosmetic(true);
    painter->setPen(track);
    paintWorldPath(painter, polylinePath_);
  }

  if (markerVisible_) {
    // A 9 px disc with a white ring and a 3 px white centre; the callout box is centred 14 px
    // above it.
    const QPointF p = projection_.toView({markerLatitude_, markerLongitude_});
    painter->setPen(QPen(Qt::white, 2));
    painter->setBrush(markerColor_);
    painter->drawEllipse(p, 9, 9);
    painter->setBrush(Qt::white);
    painter->setPen(Qt::NoPen);
    painter->drawEllipse(p, 3, 3);
    if (calloutVisible_ && !markerTitle_.isEmpty()) {
      const QFontMetricsF fm(painter->font());
      QRectF box(0, 0, fm.horizontalAdvance(markerTitle_) + 16, fm.height() + 8);
      box.moveCenter(p - QPointF(0, 14 + box.height() / 2));
      painter->setPen(Qt::NoPen);
      painter->setBrush(darkMode_ ? QColor(44, 44, 46) : QColor(255, 255, 255));
      painter->drawRoundedRect(box, 6, 6);
      painter->setPen(darkMode_ ? Qt::white : Qt::black);
      painter->drawText(box, Qt::AlignCenter, markerTitle_);
    }
  }
}

void GeoMapItem::mousePressEvent(QMouseEvent* event) {
  if (!interactive_) {
    event->ignore();
    return;
  }
  animation_.stop();
  pressPos_ = lastPos_ = event->position();
  dragging_ = false;
  event->accept();
}

void GeoMapItem::mouseMoveEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  // Once the pointer moves more than 6 px from the press, the gesture stays a drag until release;
  // each move pans by the step since the last position.
  if (!dragging_ && QLineF(pos, pressPos_).length() > TAP_SLOP_PX) dragging_ = true;
  if (dragging_) {
    projection_.pan(pos - lastPos_);
    viewChanged();
  }
  lastPos_ = pos;
}

void GeoMapItem::mouseReleaseEvent(QMouseEvent* event) {
  // A release that ends a drag emits no tap.
  if (dragging_) {
    dragging_ = false;
    return;
  }
  const QPointF pos = event->position();
  if (markerVisible_) {
    const QPointF marker = projection_.toView({markerLatitude_, markerLongitude_});
    // A release within 14 px of the marker centre toggles the callout instead of reporting a map
    // tap.
    if (QLineF(pos, marker).length() <= 14) {
      calloutVisible_ = !calloutVisible_;
      emit markerChanged();
      return;
    }
  }
  const auto c = projection_.toCoordinate(pos);
  emit tapped(c.latitude, c.longitude);
}

void GeoMapItem::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!interactive_) return;
  zoomBy(2.0, event->position().x(), event->position().y());
}

void GeoMapItem::wheelEvent(QWheelEvent* event) {
  if (!interactive_) {
    event->ignore();
    return;
  }
  const double steps = event->angleDelta().y() / 120.0;
  // One wheel notch is 120 units: a notch up zooms by 1.25, a notch down by 1/1.25 = 0.8, anchored
  // at the pointer.
  zoomBy(std::pow(1.25, steps), event->position().x(), event->position().y());
}

}  // namespace velkor::app::map
