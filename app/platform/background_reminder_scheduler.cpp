/*
 * Keeps planned pass reminders in the user defaults as a JSON array and re-posts notifications for
 * those still ahead. A single-shot timer drives the runs. registerTask queues the first run on the
 * event loop, and each run restarts the timer through schedule before posting, so runs repeat
 * every 900 s. updatePlans replaces the whole stored list. loadPlans reads it back strictly and
 * yields an empty list if any element is malformed.
 */
#include "app/platform/background_reminder_scheduler.h"

#include <cmath>
#include <limits>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/platform/user_defaults.h"

namespace velkor::app {

const QString BackgroundReminderScheduler::PLANS_KEY = QStringLiteral("velkor.reminder.plans");

namespace {

// An integral JSON number within [lo, hi].
std::optional<qint64> integral(const QJsonValue& v, double lo, double hi) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // Rejects NaN, infinities, fractions and out-of-range values, so the cast never overflows. For
  // example, 12.5 or 1e20 gives nullopt.
  if (!std::isfinite(d) || d != std::trunc(d) || d < lo || d > hi) return std::nullopt;
  return static_cast<qint64>(d);
}

}  // namespace

BackgroundReminderScheduler::BackgroundReminderScheduler(UserDefaults& defaults, NotificationManager& notifications,
                                                         QObject* parent)
    : QObject(parent), defaults_(defaults), notifications_(notifications), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &BackgroundReminderScheduler::handle);
}

BackgroundReminderScheduler& BackgroundReminderScheduler::shared() {
  // Created on first use and never deleted. Its timer belongs to the thread of that first call.
  static BackgroundReminderScheduler* instance =
      new BackgroundReminderScheduler(UserDefaults::standard(), NotificationManager::shared());
  return *instance;
}

void BackgroundReminderScheduler::registerTask() {
  QMetaObject::invokeMethod(this, &BackgroundReminderScheduler::handle, Qt::QueuedConnection);
}

void BackgroundReminderScheduler::schedule() {
  // The timer may only be started from this object's thread, so a call from another thread is
  // re-queued onto it.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(this, &BackgroundReminderScheduler::schedule, Qt::QueuedConnection);
    return;
  }
  timer_->start(REFRESH_DELAY_SECONDS * 1000);
}

bool BackgroundReminderScheduler::isScheduled() const { return timer_->isActive(); }

int BackgroundReminderScheduler::remainingMs() const { return timer_->remainingTime(); }

void BackgroundReminderScheduler::updatePlans(const QList<Plan>& plans) {
  QJsonArray array;
  for (const Plan& p : plans) {
    array.append(
        QJsonObject{{"satelliteName", p.satelliteName}, {"aosMs", static_cast<double>(p.aosMs)}, {"norad", p.norad}});
  }
  defaults_.setValue(PLANS_KEY, array);
}

QList<BackgroundReminderScheduler::Plan> BackgroundReminderScheduler::loadPlans() const {
  const auto stored = defaults_.value(PLANS_KEY);
  if (!stored || !stored->isArray()) return {};
  QList<Plan> plans;
  for (const QJsonValue& v : stored->toArray()) {
    // One bad element spoils the whole list, as a strict decoder would.
    if (!v.isObject()) return {};
    const QJsonObject o = v.toObject();
    const QJsonValue name = o.value("satelliteName");
    // ±2^53 is the range in which a double holds every integer exactly.
    const auto aos = integral(o.value("aosMs"), -9007199254740992.0, 9007199254740992.0);
    const auto norad =
        integral(o.value("norad"), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (!name.isString() || !aos || !norad) return {};
    plans.append(Plan{name.toString(), *aos, static_cast<qint32>(*norad)});
  }
  return plans;
}

void BackgroundReminderScheduler::handle() {
  // Re-armed first, so the next run is requested however this one goes.
  schedule();
  if (ReminderSettingsStore::readEnabled(defaults_)) {
    const qint64 lead = ReminderSettingsStore::readLeadMinutes(defaults_);
    for (const Plan& plan : loadPlans()) {
      const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
      if (nowMs >= plan.aosMs) continue;
      // Fire time in seconds. For example, aosMs 1,000,600,000 with a 10-minute lead fires at
      // 1,000,000 s; at now 999,400 s the post is delayed 600 s.
      const double fireAt = static_cast<double>(plan.aosMs) / 1000.0 - static_cast<double>(lead) * 60.0;
      const double now = static_cast<double>(nowMs) / 1000.0;
      // The negated comparison also skips NaN. Plans whose lead time has already passed are
      // skipped, not posted late.
      if (!(fireAt > now)) continue;
      notifications_.post(NotificationManager::identifier(plan.norad, plan.aosMs),
                          NotificationManager::passTitle(plan.satelliteName), NotificationManager::passBody(lead),
                          fireAt - now);
    }
  }
  emit handled();
}

}  // namespace velkor::app
