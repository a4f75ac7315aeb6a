/*
 * Rebuilds the pass reminders. replan first asks the notification manager to cancel every waiting
 * pass reminder; once that completes, rebuild schedules one reminder per nearby pass of a flagged
 * satellite and stores the same list as background plans. The passes and flags are fetched when
 * rebuild runs, not when replan is called. replanned is emitted after each rebuild, including ones
 * that plan nothing.
 */
#include "app/satellite/reminder_planner.h"

#include <QPointer>

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"

namespace velkor::app {

ReminderPlanner::ReminderPlanner(ReminderSettingsStore& settings, NotificationManager& notifications,
                                 BackgroundReminderScheduler& scheduler,
                                 std::function<const std::vector<NearbyPass>&()> passes,
                                 std::function<QSet<qint32>()> flags, QObject* parent)
    : QObject(parent),
      settings_(settings),
      notifications_(notifications),
      scheduler_(scheduler),
      passes_(std::move(passes)),
      flagsSource_(std::move(flags)) {}

void ReminderPlanner::replan() {
  QPointer<ReminderPlanner> self(this);
  notifications_.cancelPassReminders([self] {
    // The completion may come from another thread: plan on the GUI thread.
    if (!self) return;
    // AutoConnection calls directly when the completion already runs on the planner's thread and
    // queues otherwise. The inner check covers destruction before a queued call runs.
    QMetaObject::invokeMethod(
        self.data(),
        [self] {
          if (self) self->rebuild();
        },
        Qt::AutoConnection);
  });
}

void ReminderPlanner::rebuild() {
  const QSet<qint32> flagged = flags();
  QList<BackgroundReminderScheduler::Plan> plans;
  // The empty list still goes to updatePlans so that stale background plans are cleared; schedule
  // is not called then.
  if (!settings_.enabled() || flagged.isEmpty()) {
    scheduler_.updatePlans(plans);
    emit replanned();
    return;
  }
  // For example, 15 minutes give a lead of 900 seconds.
  const double leadSeconds = static_cast<double>(settings_.leadMinutes()) * 60.0;
  for (const NearbyPass& entry : passes_()) {
    if (!flagged.contains(entry.norad)) continue;
    const QString name = QString::fromStdString(entry.name);
    plans.append({name, entry.pass.aosMs, entry.norad});
    notifications_.schedulePassReminder(name, entry.norad, entry.pass.aosMs, leadSeconds);
  }
  scheduler_.updatePlans(plans);
  scheduler_.schedule();
  emit replanned();
}

}  // namespace velkor::app
