#pragma once
// Plans the pass reminders: every waiting reminder is replaced by one per nearby pass of a
// satellite flagged for reminders, and the same list is stored as the plans the background
// re-posting uses. Nothing is planned while reminders are off or nothing is flagged.
//
// GUI thread only; the cancellation of the waiting reminders may finish on another thread,
// and the new plan is then made on the GUI thread with the passes of that moment.

#include <functional>
#include <vector>

#include <QObject>
#include <QSet>

#include "core/facade/facade_snapshots.h"

namespace velkor::app {

class BackgroundReminderScheduler;
class NotificationManager;
class ReminderSettingsStore;

class ReminderPlanner : public QObject {
  Q_OBJECT

 public:
  using NearbyPass = facade::SatelliteNextPass;

  // `passes` gives the nearby passes when a plan is made; `flags` the flagged satellites
  // (absent: the set given to setFlags).
  ReminderPlanner(ReminderSettingsStore& settings, NotificationManager& notifications,
                  BackgroundReminderScheduler& scheduler, std::function<const std::vector<NearbyPass>&()> passes,
                  std::function<QSet<qint32>()> flags, QObject* parent = nullptr);

  QSet<qint32> flags() const { return flagsSource_ ? flagsSource_() : flags_; }
  void setFlags(const QSet<qint32>& flags) { flags_ = flags; }
  void replan();

 signals:
  void replanned();

 private:
  void rebuild();

  ReminderSettingsStore& settings_;
  NotificationManager& notifications_;
  BackgroundReminderScheduler& scheduler_;
  std::function<const std::vector<NearbyPass>&()> passes_;
  std::function<QSet<qint32>()> flagsSource_;
  QSet<qint32> flags_;
};

}  // namespace velkor::app
