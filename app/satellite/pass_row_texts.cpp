/*
 * Builds the pass-row strings, formatting times through the Chinese locale and numbers through
 * asprintf.
 */
#include "app/satellite/pass_row_texts.h"

#include <QDateTime>

#include "app/platform/app_locale.h"

namespace velkor::app::satellite {

QString passTimeText(qint64 epochMs, const QTimeZone& zone) {
  return chineseLocale().toString(QDateTime::fromMSecsSinceEpoch(epochMs, zone), QStringLiteral("MM-dd HH:mm:ss"));
}

QString passDetailText(const facade::PassSnapshot& pass, const QTimeZone& zone) {
  // A long long matches %lld. For example, 632 s splits into "10 分 32 秒".
  const long long d = pass.durationSeconds;
  return QStringLiteral("LOS ") + passTimeText(pass.losMs, zone) +
         QString::asprintf(" · 最大仰角 %.1f° · %lld 分 %lld 秒", pass.maxElevationDeg, d / 60, d % 60);
}

QString passAzimuthText(const facade::PassSnapshot& pass) {
  return QString::asprintf("方位 %d° → %d°", pass.aosAzimuthDeg, pass.losAzimuthDeg);
}

}  // namespace velkor::app::satellite
