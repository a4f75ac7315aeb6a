#include "app/platform/map/map_projection.h"

#include <algorithm>
#include <cmath>

namespace velkor::app::map {

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr double MAX_SCALE = 1 << 22;  // far past any useful zoom; keeps the math finite

double clampLatitude(double lat) { return std::clamp(lat, -MapProjection::MAX_LATITUDE, MapProjection::MAX_LATITUDE); }
}  // namespace

double MapProjection::normalizeLongitude(double lon) {
  if (!std::isfinite(lon)) return 0;
  double r = std::fmod(lon + 180.0, 360.0);
  if (r < 0) r += 360.0;
  return r - 180.0;
}

QPointF MapProjection::toWorld(GeoCoordinate c) {
  const double lat = clampLatitude(std::isfinite(c.latitude) ? c.latitude : 0) * PI / 180.0;
  const double x = (normalizeLongitude(c.longitude) + 180.0) / 360.0;
  const double y = (1.0 - std::log(std::tan(PI / 4 + lat / 2)) / PI) / 2.0;
  return {x, std::clamp(y, 0.0, 1.0)};
}

GeoCoordinate MapProjection::fromWorld(QPointF w) {
  const double lon = normalizeLongitude(w.x() * 360.0 - 180.0);
  const double n = PI * (1.0 - 2.0 * w.y());
  const double lat = std::atan(std::sinh(n)) * 180.0 / PI;
  return {lat, lon};
}

void MapProjection::setViewSize(QSizeF size) {
  size_ = QSizeF(std::max(1.0, size.width()), std::max(1.0, size.height()));
  scale_ = std::clamp(scale_, minScale(), MAX_SCALE);
  clampCenter();
}

double MapProjection::minScale() const {
  // The whole world fills the view's width at the smallest scale, and at least its height.
  return std::max(size_.width(), size_.height());
}

void MapProjection::setRegion(GeoRegion region) {
  center_ = toWorld(region.center);
  const double lonSpan = std::clamp(std::fabs(region.longitudeSpan), 1e-6, 360.0);
  const double latSpan = std::clamp(std::fabs(region.latitudeSpan), 1e-6, 180.0);
  const double north = clampLatitude(region.center.latitude + latSpan / 2);
  const double south = clampLatitude(region.center.latitude - latSpan / 2);
  const double worldWidth = lonSpan / 360.0;
  // The centre stays in the middle of the view, and Mercator stretches the northern and
  // southern halves of a span differently: fit the larger half on both sides.
  const double cy = center_.y();
  const double worldHeight = std::max(1e-9, 2 * std::max(toWorld({south, 0}).y() - cy, cy - toWorld({north, 0}).y()));
  const double fit = std::min(size_.width() / worldWidth, size_.height() / worldHeight);
  scale_ = std::clamp(fit, minScale(), MAX_SCALE);
  clampCenter();
}

GeoRegion MapProjection::region() const {
  const GeoCoordinate c = fromWorld(center_);
  const double halfH = size_.height() / scale_ / 2;
  const double top = std::max(0.0, center_.y() - halfH);
  const double bottom = std::min(1.0, center_.y() + halfH);
  const double latSpan = fromWorld({0, top}).latitude - fromWorld({0, bottom}).latitude;
  const double lonSpan = std::min(360.0, size_.width() / scale_ * 360.0);
  return {c, latSpan, lonSpan};
}

QPointF MapProjection::toView(GeoCoordinate c) const {
  QPointF w = toWorld(c);
  // Take the copy of the world nearest the centre.
  double dx = w.x() - center_.x();
  dx -= std::round(dx);
  return {size_.width() / 2 + dx * scale_, size_.height() / 2 + (w.y() - center_.y()) * scale_};
}

GeoCoordinate MapProjection::toCoordinate(QPointF p) const {
  const double wx = center_.x() + (p.x() - size_.width() / 2) / scale_;
  const double wy = std::clamp(center_.y() + (p.y() - size_.height() / 2) / scale_, 0.0, 1.0);
  return fromWorld({wx - std::floor(wx), wy});
}

void MapProjection::setWorldView(QPointF center, double scale) {
  center_ = center;
  scale_ = std::clamp(std::isfinite(scale) ? scale : minScale(), minScale(), MAX_SCALE);
  clampCenter();
}

void MapProjection::pan(QPointF delta) {
  center_ -= delta / scale_;
  clampCenter();
}

void MapProjection::zoom(double factor, QPointF anchor) {
  if (!std::isfinite(factor) || factor <= 0) return;
  const QPointF before = center_ + (anchor - QPointF(size_.width() / 2, size_.height() / 2)) / scale_;
  scale_ = std::clamp(scale_ * factor, minScale(), MAX_SCALE);
  // Keep the world point under the anchor where it was.
  center_ = before - (anchor - QPointF(size_.width() / 2, size_.height() / 2)) / scale_;
  clampCenter();
}

void MapProjection::clampCenter() {
  // Horizontally the world wraps; vertically the view stays within the poles' clamp.
  double x = center_.x() - std::floor(center_.x());
  const double halfH = size_.height() / scale_ / 2;
  double y = halfH >= 0.5 ? 0.5 : std::clamp(center_.y(), halfH, 1.0 - halfH);
  center_ = {x, y};
}

}  // namespace velkor::app::map
