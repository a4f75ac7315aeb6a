#pragma once
// Draws an in-memory picture (a decoded SSTV or fax picture, the picture to send) scaled
// to fit its box or to fill it, with rounded corners. The implicit height follows the
// picture's aspect ratio at the item's width.

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velkor::app {

class PictureItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(SstvPicture)
  Q_PROPERTY(QVariant image READ imageVariant WRITE setImageVariant NOTIFY imageChanged)
  Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY fillChanged)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)

 public:
  explicit PictureItem(QQuickItem* parent = nullptr);

  QImage image() const { return image_; }
  void setImage(const QImage& image);
  QVariant imageVariant() const { return image_; }
  void setImageVariant(const QVariant& v) { setImage(v.value<QImage>()); }
  bool fill() const { return fill_; }
  void setFill(bool on);
  double radius() const { return radius_; }
  void setRadius(double r);

  void paint(QPainter* painter) override;

 signals:
  void imageChanged();
  void fillChanged();
  void radiusChanged();

 private:
  void updateImplicitHeight();

  QImage image_;
  bool fill_ = false;
  double radius_ = 0;
};

}  // namespace velkor::app
