/*
 * Builds the short display texts of the satellite cards: frequencies, countdowns, catalogue
 * numbers, elevations, times, counts and category names. Every function is static and keeps no
 * state; the instance exists only so QML can reach the invokable ones through the singleton.
 */
#include "app/satellite/satellite_card_format.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>

#include "app/platform/app_locale.h"
#include "app/satellite/tracker_model.h"
#include "core/shared/text/text.h"

namespace velkor::app {

namespace {

QString megahertz(std::int64_t hz) {
  // 145800000 Hz divides to 145.8 and formats with three decimals as "145.800 MHz".
  return QString::fromStdString(shared::text::formatFixed(double(hz) / 1'000'000.0, 3)) + QStringLiteral(" MHz");
}

}  // namespace

SatelliteCardFormat& SatelliteCardFormat::shared() {
  static SatelliteCardFormat* instance = new SatelliteCardFormat();
  return *instance;
}

QString SatelliteCardFormat::frequencyText(const shared::Transmitter& t) {
  QStringList parts;
  if (t.downlinkHz >= 1) parts << QStringLiteral("RX ") + megahertz(t.downlinkHz);
  if (t.uplinkHz > 0) parts << QStringLiteral("TX ") + megahertz(t.uplinkHz);
  if (!t.mode.empty()) parts << QString::fromStdString(t.mode);
  return parts.join(QStringLiteral("  "));
}

QString SatelliteCardFormat::remainingText(qint64 untilMs, qint64 nowMs) {
  // Integer division truncates before the clamp, so 3725000 ms gives 3725 s, shown as 62 and 5.
  // Any time already past shows as 0 and 0.
  const qint64 seconds = std::max<qint64>(0, (untilMs - nowMs) / 1000);
  return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60);
}

QString SatelliteCardFormat::noradText(qint32 norad) {
  // Pads to width 5 with zeros in base 10, so 7530 becomes "#07530". Wider numbers are not cut.
  return QStringLiteral("#%1").arg(norad, 5, 10, QLatin1Char('0'));
}

QString SatelliteCardFormat::elevationText(double degrees) {
  // std::round takes halves away from zero, so 44.5 gives 45 and −0.5 gives −1.
  return QString::number(static_cast<qint64>(std::round(degrees))) + QStringLiteral("°");
}

QString SatelliteCardFormat::passTimeText(qint64 epochMs) { return TrackerModel::formatTime(epochMs); }

QString SatelliteCardFormat::clockText(qint64 epochMs) {
  return chineseLocale().toString(QDateTime::fromMSecsSinceEpoch(epochMs), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SatelliteCardFormat::groupedCount(qint64 count) { return TrackerModel::formatCount(count); }

QStringList SatelliteCardFormat::categoryNames(const QSet<QString>& ids,
                                               const SatelliteCategoryManager::Snapshot& snapshot) {
  QStringList names;
  for (const QString& id : ids) {
    if (const auto name = snapshot.nameOf(id)) names.append(*name);
  }
  // Code point order, not the locale's collation.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
  return names;
}

bool SatelliteCardFormat::isHeard(const QString& status) {
  return status.contains(QStringLiteral("HEARD"), Qt::CaseInsensitive);
}

}  // namespace velkor::app
