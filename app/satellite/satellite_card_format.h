#pragma once
// The texts of the satellite list's cards and overview, as pure functions: frequencies,
// remaining time, catalogue number, elevation, times, counts and category names. Numbers
// use a full stop and no grouping unless a function says otherwise. Also reachable from
// QML as the singleton `SatelliteFormat`.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"
#include "app/satellite/satellite_category_manager.h"
#include "core/shared/transmitter.h"

namespace velkor::app {

class SatelliteCardFormat : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SatelliteFormat)
  QML_SINGLETON
 public:
  using QObject::QObject;
  static SatelliteCardFormat& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static SatelliteCardFormat* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  // "RX 145.800 MHz  TX 435.000 MHz  FM": downlink when ≥ 1 Hz, uplink when > 0, mode when
  // not empty, joined with two spaces; empty when none applies.
  static QString frequencyText(const shared::Transmitter& t);
  // Whole minutes and seconds from `nowMs` to `untilMs`, truncated, never negative: "62分5秒".
  Q_INVOKABLE static QString remainingText(qint64 untilMs, qint64 nowMs);
  // "#07530"; longer numbers in full.
  static QString noradText(qint32 norad);
  // Whole degrees, halves away from zero: "45°".
  static QString elevationText(double degrees);
  // "MM-dd HH:mm" in local time.
  static QString passTimeText(qint64 epochMs);
  // "yyyy-MM-dd HH:mm:ss" in local time.
  Q_INVOKABLE static QString clockText(qint64 epochMs);
  // The count with the locale's digit grouping.
  Q_INVOKABLE static QString groupedCount(qint64 count);
  // Names of the ids that name a category, sorted by code point; unknown ids left out.
  static QStringList categoryNames(const QSet<QString>& ids, const SatelliteCategoryManager::Snapshot& snapshot);
  // An AMSAT status that reports the satellite heard (any letter case).
  static bool isHeard(const QString& status);
};

}  // namespace velkor::app
