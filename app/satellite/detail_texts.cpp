/*
 * Formats the detail screen's values with QString::asprintf, which ignores the locale, and picks
 * which pass and which transmitter those values come from. Each function stands alone and keeps no
 * state.
 */
#include "app/satellite/detail_texts.h"

#include <cmath>

namespace velkor::app::satellite {

bool supportsSstv(qint32 norad, std::span<const Transmitter> radios) {
  if (norad == ISS_NORAD) return true;
  for (const auto& t : radios)
    if (QString::fromStdString(t.mode).contains(QLatin1String("SSTV"), Qt::CaseInsensitive)) return true;
  return false;
}

std::optional<PassSnapshot> activePass(std::span<const PassSnapshot> passes) {
  // A visible pass anywhere in the list wins over the front one, so the whole list is scanned
  // before falling back.
  for (const auto& p : passes)
    if (p.isCurrentlyVisible) return p;
  if (passes.empty()) return std::nullopt;
  return passes.front();
}

QString angleText(double degrees) { return QString::asprintf("%.1f°", degrees); }

QString subpointText(double latitudeDeg, double longitudeDeg) {
  return QString::asprintf("%.2f°, %.2f°", latitudeDeg, longitudeDeg);
}

QString kilometresText(double km) { return QString::asprintf("%.0f km", km); }

QString rangeRateText(double metresPerSecond) { return QString::asprintf("%+.0f m/s", metresPerSecond); }

QString countdownText(const PassSnapshot& pass, double nowSeconds) {
  const bool inPass = pass.isCurrentlyVisible;
  const double target = static_cast<double>(inPass ? pass.losMs : pass.aosMs) / 1000.0;
  const double remaining = std::trunc(target - nowSeconds);
  // The negated test also catches NaN. Anything under one whole second, such as 0.7 s left
  // (truncated to 0), reads as imminent.
  if (!(remaining >= 1)) return inPass ? QStringLiteral("即将出境") : QStringLiteral("即将 AOS");
  // Far beyond any pass window; keeps the integer conversion defined.
  const qint64 s = remaining > 9e15 ? qint64(9e15) : static_cast<qint64>(remaining);
  // For example, s = 3725 gives 1, 2 and 5, so "1时2分5秒". s = 125 gives no hour prefix and "2分5秒".
  const qint64 hours = s / 3600, minutes = s % 3600 / 60, seconds = s % 60;
  const QString prefix = s >= 3600 ? QString::number(hours) + QStringLiteral("时") : QString();
  return prefix + QString::number(minutes) + QStringLiteral("分") + QString::number(seconds) + QStringLiteral("秒");
}

QString dopplerText(qint64 frequencyHz, double rangeRateMps) {
  if (frequencyHz < 1) return QString::fromUtf16(NO_DATA_TEXT);
  const double f = static_cast<double>(frequencyHz);
  // This computes f·(1 − v/c), so a receding satellite lowers the frequency. For example,
  // 145800000 Hz at +7000 m/s drops about 3404 Hz and reads "145.797 MHz".
  return QString::asprintf("%.3f MHz", (f + rangeRateMps * f / -SPEED_OF_LIGHT_MPS) / 1e6);
}

DopplerTexts dopplerFrequencies(const std::optional<PositionSnapshot>& position, std::span<const Transmitter> radios) {
  const QString none = QString::fromUtf16(NO_DATA_TEXT);
  if (!position) return {none, none};
  for (const auto& t : radios) {
    // A transmitter with only one frequency is still chosen. Its missing side becomes the no-data
    // text through dopplerText's check for values below 1.
    if (t.downlinkHz > 0 || t.uplinkHz > 0)
      return {dopplerText(t.downlinkHz, position->rangeRateMps), dopplerText(t.uplinkHz, position->rangeRateMps)};
  }
  return {none, none};
}

QString transmitterTitle(const Transmitter& transmitter) {
  const QString name =
      transmitter.name.empty() ? QStringLiteral("未命名转发器") : QString::fromStdString(transmitter.name);
  return transmitter.inverted ? QStringLiteral("INV: ") + name : name;
}

int activeCount(std::span<const Transmitter> radios) {
  int n = 0;
  for (const auto& t : radios) n += t.isActive() ? 1 : 0;
  return n;
}

}  // namespace velkor::app::satellite
