#pragma once
// Colour contrast as WCAG 2 measures it: relative luminance of sRGB colours, the contrast
// ratio of two colours (1 to 21), and the least change of a colour that makes it readable
// on given backgrounds. Pure functions, any thread.

#include <QColor>
#include <QList>

namespace velkor::app::contrast {

// WCAG's thresholds: body text, and large text (at least 24 px, or 18.66 px bold).
inline constexpr double BODY_TEXT = 4.5;
inline constexpr double LARGE_TEXT = 3.0;

double relativeLuminance(const QColor& colour);
// (lighter + 0.05) / (darker + 0.05); the alpha channels are ignored.
double ratio(const QColor& a, const QColor& b);
// `colour` with its alpha (times `opacity`) laid over the opaque `background`.
QColor over(const QColor& colour, const QColor& background, double opacity = 1.0);
// Whether text of `pixelSize` and `bold` counts as large.
bool isLargeText(double pixelSize, bool bold);

// `colour` itself when it reaches `minRatio` on every background, else the first mix of it
// towards black (`darken`) or white that does, in steps of 2 %. Keeps the hue recognisable.
QColor readableOn(const QColor& colour, const QList<QColor>& backgrounds, bool darken, double minRatio = BODY_TEXT);

}  // namespace velkor::app::contrast
