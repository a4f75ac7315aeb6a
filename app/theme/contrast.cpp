/*
 * Works out WCAG contrast on Qt colours. linear undoes the sRGB curve of one channel,
 * relativeLuminance weights the three channels, and readableOn searches mixes of a colour towards
 * black or white until its worst ratio over all backgrounds passes.
 */
#include "app/theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace velkor::app::contrast {

namespace {

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double worstRatio(const QColor& colour, const QList<QColor>& backgrounds) {
  // 21 is the highest ratio possible, so it starts the minimum; with no backgrounds every mix
  // passes and step 0 returns the colour itself.
  double worst = 21.0;
  for (const QColor& b : backgrounds) worst = std::min(worst, ratio(colour, b));
  return worst;
}

}  // namespace

double relativeLuminance(const QColor& colour) {
  const QColor c = colour.toRgb();
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double ratio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& colour, const QColor& background, double opacity) {
  const QColor c = colour.toRgb();
  const QColor b = background.toRgb();
  const double a = std::clamp(c.alphaF() * opacity, 0.0, 1.0);
  return QColor::fromRgbF(float(c.redF() * a + b.redF() * (1 - a)), float(c.greenF() * a + b.greenF() * (1 - a)),
                          float(c.blueF() * a + b.blueF() * (1 - a)));
}

bool isLargeText(double pixelSize, bool bold) { return pixelSize >= 24.0 || (bold && pixelSize >= 18.66); }

QColor readableOn(const QColor& colour, const QList<QColor>& backgrounds, bool darken, double minRatio) {
  const QColor target = darken ? QColor(Qt::black) : QColor(Qt::white);
  // Step 0 is the colour unchanged and step 50 is the pure target, 51 tries in all; if none
  // passes, the target is returned.
  for (int step = 0; step <= 50; ++step) {
    const QColor mixed = over(target, colour, step / 50.0);
    if (worstRatio(mixed, backgrounds) >= minRatio) return mixed;
  }
  return target;
}

}  // namespace velkor::app::contrast
