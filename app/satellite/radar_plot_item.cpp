/*
 * Paints the polar sky plot as a Qt Quick item from the layout and projection in radar_geometry.
 * Every property, whether a MEMBER or the track, notifies through changed, and changed schedules a
 * repaint. The track comes from QML as maps and is parsed into SkyDirection values. It is drawn
 * over the rings and compass, and the current direction is marked on top with a radial line and a
 * dot.
 */
#include "app/satellite/radar_plot_item.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace velkor::app::satellite {

namespace {
QColor withOpacity(QColor c, double opacity) {
  // Scales the colour's own alpha rather than replacing it: the default secondary alpha of 153/255
  // times 0.2 gives about 0.12.
  c.setAlphaF(c.alphaF() * opacity);
  return c;
}
}  // namespace

RadarPlotItem::RadarPlotItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // This one connection is what makes any property change, including those written through MEMBER,
  // repaint the item.
  connect(this, &RadarPlotItem::changed, this, [this] { update(); });
}

void RadarPlotItem::setTrack(const QList<SkyDirection>& track) {
  track_ = track;
  emit changed();
}

QVariantList RadarPlotItem::trackVariant() const {
  QVariantList out;
  for (const auto& d : track_)
    out.append(
        QVariantMap{{QStringLiteral("azimuthDeg"), d.azimuthDeg}, {QStringLiteral("elevationDeg"), d.elevationDeg}});
  return out;
}

void RadarPlotItem::setTrackVariant(const QVariantList& track) {
  QList<SkyDirection> parsed;
  for (const auto& v : track) {
    // Entries that are not maps, or that lack a key, read as 0. With elevation 0 such an entry
    // falls out of the drawn track, because radarTrack keeps only elevations above 0.
    const auto m = v.toMap();
    parsed.append(
        {m.value(QStringLiteral("azimuthDeg")).toDouble(), m.value(QStringLiteral("elevationDeg")).toDouble()});
  }
  setTrack(parsed);
}

void RadarPlotItem::paint(QPainter* painter) {
  const RadarLayout layout = radarLayout(width(), height());
  if (!layout.drawn) return;
  const QPointF c = layout.center;
  const double r = layout.radius;
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setBrush(Qt::NoBrush);

  for (double ring : RADAR_RINGS) {
    // Ring 0 is the horizon rim and is drawn stronger. Ring 90 has radius 0, so it draws only at
    // the centre.
    painter->setPen(QPen(withOpacity(secondaryColor_, ring == 0 ? 0.45 : 0.2), 1));
    const double rr = r * (1 - ring / 90);
    painter->drawEllipse(c, rr, rr);
  }
  QPainterPath cross;
  cross.moveTo(c.x() - r, c.y());
  cross.lineTo(c.x() + r, c.y());
  cross.moveTo(c.x(), c.y() - r);
  cross.lineTo(c.x(), c.y() + r);
  painter->setPen(QPen(withOpacity(secondaryColor_, 0.18), 1));
  painter->drawPath(cross);

  QFont font = painter->font();
  font.setPixelSize(10);
  font.setWeight(QFont::Medium);
  painter->setFont(font);
  painter->setPen(secondaryColor_);
  // Letters centre 8 pixels outside the rim, within the 14-pixel margin radarLayout leaves, in
  // 20×20 boxes centred on each point.
  const double d = r + RADAR_LABEL_OFFSET;
  const struct {
    const char* text;
    QPointF at;
  } labels[] = {
      {"N", {c.x(), c.y() - d}}, {"E", {c.x() + d, c.y()}}, {"S", {c.x(), c.y() + d}}, {"W", {c.x() - d, c.y()}}};
  for (const auto& label : labels)
    painter->drawText(QRectF(label.at - QPointF(10, 10), QSizeF(20, 20)), Qt::AlignCenter,
                      QString::fromLatin1(label.text));

  const QList<QPointF> points = radarTrack(track_, c, r);
  // radarTrack returns nothing when fewer than two samples are above the horizon, so a lone point
  // is never drawn.
  if (!points.isEmpty()) {
    QPen pen(withOpacity(accentColor_, 0.55), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->drawPolyline(points.constData(), int(points.size()));
  }

  // The current direction is shown only above the horizon. Otherwise radarProject would pin it to
  // the rim.
  if (hasCurrent_ && currentElevation_ > 0) {
    const QPointF p = radarProject({currentAzimuth_, currentElevation_}, c, r);
    painter->setPen(QPen(withOpacity(accentColor_, 0.45), 1));
    painter->drawLine(c, p);
    painter->setPen(Qt::NoPen);
    painter->setBrush(accentColor_);
    painter->drawEllipse(p, 4, 4);
  }
}

}  // namespace velkor::app::satellite
