/*
 * Keeps pass reminders in a hash keyed by identifier, each with its own single-shot timer, and
 * sends each to the notification service over D-Bus when its wall-clock moment comes. post and
 * schedulePassReminder first check that the service is reachable, then hand the reminder to
 * addPending on the object's own thread. fire re-arms the timer in steps of at most an hour until
 * the moment is reached, then removes the entry, calls Notify asynchronously and emits delivered
 * when the reply arrives.
 */
#include "app/platform/notification_manager.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

namespace velkor::app {

const QString NotificationManager::DEFAULT_SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationManager::PASS_PREFIX = QStringLiteral("pass-");

namespace {
const QString NOTIFY_PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString NOTIFY_INTERFACE = QStringLiteral("org.freedesktop.Notifications");
// Timers re-check the wall clock at least this often, so a long wait or a suspend
// does not shift the moment a reminder shows.
constexpr qint64 MAX_TIMER_STEP_MS = 60LL * 60 * 1000;
}  // namespace

NotificationManager::NotificationManager(QDBusConnection bus, QString service, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), service_(std::move(service)) {}

NotificationManager::~NotificationManager() = default;

NotificationManager& NotificationManager::shared() {
  // Created on first use and never deleted.
  static NotificationManager* instance = new NotificationManager();
  return *instance;
}

QString NotificationManager::identifier(qint32 norad, qint64 aosMs) {
  // For example norad 25544 and aosMs 120000 give "pass-25544-120000".
  return PASS_PREFIX + QString::number(norad) + "-" + QString::number(aosMs);
}

QString NotificationManager::passTitle(const QString& satelliteName) {
  return satelliteName + QStringLiteral(" 即将过境");
}

QString NotificationManager::passBody(qint64 leadMinutes) {
  return QStringLiteral("约 ") + QString::number(leadMinutes) +
         QStringLiteral(" 分钟后 AOS，打开 Velkor 查看方位与仰角。");
}

bool NotificationManager::isServiceAvailable() const {
  if (!bus_.isConnected()) return false;
  QDBusConnectionInterface* iface = bus_.interface();
  if (!iface) return false;
  if (iface->isServiceRegistered(service_).value()) return true;
  // A daemon that the bus starts on demand counts as available.
  const QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
  // This call blocks for up to 2 s; an error or a timeout gives an invalid reply, which counts as
  // unavailable.
  const QDBusReply<QStringList> names = bus_.call(call, QDBus::Block, 2000);
  return names.isValid() && names.value().contains(service_);
}

void NotificationManager::requestAuthorizationIfNeeded(std::function<void(bool)> completion) {
  if (!completion) return;
  const bool available = isServiceAvailable();
  // Queued, so the completion runs on a later turn of the application's loop even though the
  // answer is already known.
  QMetaObject::invokeMethod(
      qApp, [completion = std::move(completion), available] { completion(available); }, Qt::QueuedConnection);
}

bool NotificationManager::schedulePassReminder(const QString& satelliteName, qint32 norad, qint64 aosMs,
                                               double leadSeconds) {
  const double fireAt = static_cast<double>(aosMs) / 1000.0 - leadSeconds;
  const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  // Written as a negation so that a NaN moment is rejected too. For example, AOS 600 s from now
  // with a lead of 300 s fires in 300 s.
  if (!(fireAt > now)) return false;
  // Truncated, so a lead of 90 s reads as 1 minute.
  const auto leadMinutes = static_cast<qint64>(std::trunc(leadSeconds / 60.0));
  return post(identifier(norad, aosMs), passTitle(satelliteName), passBody(leadMinutes), fireAt - now);
}

bool NotificationManager::post(const QString& identifier, const QString& title, const QString& body,
                               double delaySeconds) {
  if (!isServiceAvailable()) return false;
  // Any delay under a second, zero or negative included, becomes 1000 ms.
  const qint64 delayMs = static_cast<qint64>(std::max(delaySeconds, 1.0) * 1000.0);
  const qint64 fireAtMs = QDateTime::currentMSecsSinceEpoch() + delayMs;
  // On the object's thread the entry exists as soon as post returns; from another thread the
  // insertion is queued so that pending_ and the timers are changed on the object's thread, and
  // the entry appears later.
  if (QThread::currentThread() == thread()) {
    addPending(identifier, title, body, fireAtMs);
  } else {
    QMetaObject::invokeMethod(
        this, [this, identifier, title, body, fireAtMs] { addPending(identifier, title, body, fireAtMs); },
        Qt::QueuedConnection);
  }
  return true;
}

void NotificationManager::addPending(const QString& identifier, const QString& title, const QString& body,
                                     qint64 fireAtMs) {
  if (auto it = pending_.find(identifier); it != pending_.end()) {
    // Deleting the old timer before inserting means the replaced reminder can never fire.
    delete it->timer;
    pending_.erase(it);
  }
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, this, [this, identifier] { fire(identifier); });
  pending_.insert(identifier, Pending{timer, title, body, fireAtMs});
  const qint64 remaining = fireAtMs - QDateTime::currentMSecsSinceEpoch();
  // The wait is capped at an hour and fire re-checks the clock; a moment already due starts at 0
  // and fires on the next turn of the loop.
  timer->start(static_cast<int>(std::clamp<qint64>(remaining, 0, MAX_TIMER_STEP_MS)));
}

void NotificationManager::fire(const QString& identifier) {
  auto it = pending_.find(identifier);
  if (it == pending_.end()) return;
  const qint64 remaining = it->fireAtMs - QDateTime::currentMSecsSinceEpoch();
  // A timer that ends early, or one capped at an hour, is simply started again for what remains.
  if (remaining > 0) {
    it->timer->start(static_cast<int>(std::min(remaining, MAX_TIMER_STEP_MS)));
    return;
  }
  // Copied before erasing, since the erase invalidates it; the timer is deleted later because this
  // runs inside its own timeout.
  const Pending p = *it;
  pending_.erase(it);
  p.timer->deleteLater();

  QDBusMessage msg = QDBusMessage::createMethodCall(service_, NOTIFY_PATH, NOTIFY_INTERFACE, QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("velkor")},
                          {QStringLiteral("category"), QStringLiteral("im.received")}};
  // Notify's arguments in order: app name, replaces-id 0 for a new notification, no icon, summary,
  // body, no actions, hints, and an expiry of -1 for the server's default.
  msg << QStringLiteral("Velkor") << uint(0) << QString() << p.title << p.body << QStringList() << hints << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(msg), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<uint> reply = *w;
    // An error reply is reported as id 0.
    emit delivered(identifier, reply.isValid() ? reply.value() : 0u);
    w->deleteLater();
  });
}

void NotificationManager::cancelPassReminders(std::function<void()> completion) {
  bool removed = false;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // Only identifiers with the pass prefix are dropped; other waiting notifications stay.
    if (it.key().startsWith(PASS_PREFIX)) {
      delete it->timer;
      it = pending_.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (!completion) return;
  if (removed) {
    QTimer::singleShot(300, qApp, std::move(completion));
  } else {
    QMetaObject::invokeMethod(qApp, std::move(completion), Qt::QueuedConnection);
  }
}

std::optional<NotificationManager::PendingNotification> NotificationManager::pending(const QString& identifier) const {
  const auto it = pending_.find(identifier);
  if (it == pending_.end()) return std::nullopt;
  return PendingNotification{it->title, it->body, it->fireAtMs};
}

QStringList NotificationManager::pendingIdentifiers() const {
  // QHash order is arbitrary, so the keys are sorted for a stable list.
  QStringList ids = pending_.keys();
  ids.sort();
  return ids;
}

}  // namespace velkor::app
