/*
 * A QML item that paints one QImage scaled into its box, fitted or filling, and clipped to rounded
 * corners. A new image or a width change recomputes the implicit height.
 */
#include "app/sstv/picture_item.h"

#include <QPainter>
#include <QPainterPath>

namespace velkor::app {

PictureItem::PictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, &PictureItem::updateImplicitHeight);
}

void PictureItem::setImage(const QImage& image) {
  image_ = image;
  updateImplicitHeight();
  update();
  emit imageChanged();
}

void PictureItem::setFill(bool on) {
  if (fill_ == on) return;
  fill_ = on;
  update();
  emit fillChanged();
}

void PictureItem::setRadius(double r) {
  if (radius_ == r) return;
  radius_ = r;
  update();
  emit radiusChanged();
}

void PictureItem::updateImplicitHeight() {
  // A width of 320 and a 640 × 496 picture give 248.
  setImplicitHeight(image_.isNull() || image_.width() == 0 ? 0 : width() * image_.height() / image_.width());
}

void PictureItem::paint(QPainter* painter) {
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  const QSizeF box(width(), height());
  const QSizeF size = QSizeF(image_.size()).scaled(box, fill_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
  // Centred: fitting a 400 × 400 picture into a 200 × 100 box gives 100 × 100 at (50, 0).
  const QRectF target(QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
  QPainterPath clip;
  // Intersecting with the box rounds the corners of whichever is smaller: the picture when fitted,
  // the box when filling.
  clip.addRoundedRect(QRectF(QPointF(0, 0), box).intersected(target), radius_, radius_);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setClipPath(clip);
  painter->drawImage(target, image_);
}

}  // namespace velkor::app
