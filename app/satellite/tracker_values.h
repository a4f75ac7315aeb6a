#pragma once
// The tracker's core records as plain QML values (maps of numbers and texts).

#include <QString>
#include <QVariantMap>

#include "core/data/satellite/tle/tle_record.h"
#include "core/facade/facade_snapshots.h"
#include "core/shared/transmitter.h"

namespace velkor::app {

QVariantMap toVariant(const data::satellite::tle::TleRecord& record);
QVariantMap toVariant(const facade::PositionSnapshot& position);
QVariantMap toVariant(const facade::PassSnapshot& pass);
// The pass fields with "name" and "norad" added.
QVariantMap toVariant(const facade::SatelliteNextPass& entry);
QVariantMap toVariant(const shared::Transmitter& transmitter);
QVariantMap toVariant(const facade::ZoneSnapshot& zone);

// "MM-dd HH:mm" in the local time zone, Chinese locale.
QString formatTrackerTime(qint64 epochMs);
// A count with Chinese digit grouping ("12,345").
QString formatGroupedCount(qint64 count);

template <class List>
QVariantList toVariantList(const List& list) {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(list.size()));
  for (const auto& item : list) out.append(toVariant(item));
  return out;
}

}  // namespace velkor::app
