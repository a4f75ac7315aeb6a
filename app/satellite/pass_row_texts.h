#pragma once
// Texts of one pass row of the reminder list: times as "MM-dd HH:mm:ss" in the local time
// zone (Chinese locale), the LOS / maximum / duration line and the azimuth line.

#include <QString>
#include <QTimeZone>

#include "core/facade/facade_snapshots.h"

namespace velkor::app::satellite {

// The instant epochMs / 1000 s after 1970 in `zone` (the system's when left out).
QString passTimeText(qint64 epochMs, const QTimeZone& zone = QTimeZone::systemTimeZone());
// "LOS <time> · 最大仰角 45.3° · 10 分 32 秒".
QString passDetailText(const facade::PassSnapshot& pass, const QTimeZone& zone = QTimeZone::systemTimeZone());
// "方位 <aos>° → <los>°".
QString passAzimuthText(const facade::PassSnapshot& pass);

}  // namespace velkor::app::satellite
