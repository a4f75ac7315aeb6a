#pragma once
// Pass reminders as desktop notifications (org.freedesktop.Notifications over D-Bus).
// A reminder waits in this process on a timer and is sent to the notification service when
// it is due; an identifier already waiting is replaced, so a pass is never announced twice.
// Scheduling answers whether a reminder now waits: false for a moment already past and
// false when no notification service is on the session bus.

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

class QTimer;

namespace velkor::app {

class NotificationManager : public QObject {
  Q_OBJECT

 public:
  static const QString DEFAULT_SERVICE;  // "org.freedesktop.Notifications"
  static const QString PASS_PREFIX;      // "pass-"

  explicit NotificationManager(QDBusConnection bus = QDBusConnection::sessionBus(), QString service = DEFAULT_SERVICE,
                               QObject* parent = nullptr);
  ~NotificationManager() override;
  static NotificationManager& shared();

  // "pass-<norad>-<aosMs>".
  static QString identifier(qint32 norad, qint64 aosMs);
  static QString passTitle(const QString& satelliteName);
  static QString passBody(qint64 leadMinutes);

  // Whether notifications can be shown: true when the service is on the bus. The desktop
  // has no permission prompt. The completion runs on the main thread, later.
  void requestAuthorizationIfNeeded(std::function<void(bool)> completion);
  bool isServiceAvailable() const;

  // The reminder of one pass `leadSeconds` before AOS.
  bool schedulePassReminder(const QString& satelliteName, qint32 norad, qint64 aosMs, double leadSeconds);
  // Waits `delaySeconds` (at least 1 s) and then shows the notification; replaces a
  // waiting one with the same identifier. False when no service is available.
  bool post(const QString& identifier, const QString& title, const QString& body, double delaySeconds);
  // Drops every waiting pass reminder; shown ones stay. The completion runs on the main
  // thread: 0.3 s after a removal, or at once (queued) when nothing was waiting.
  void cancelPassReminders(std::function<void()> completion = {});

  struct PendingNotification {
    QString title;
    QString body;
    qint64 fireAtMs = 0;
  };
  QStringList pendingIdentifiers() const;
  std::optional<PendingNotification> pending(const QString& identifier) const;

 signals:
  // A reminder was handed to the notification service (id 0 when it refused it).
  void delivered(const QString& identifier, uint notificationId);

 private:
  struct Pending {
    QTimer* timer;
    QString title;
    QString body;
    qint64 fireAtMs;
  };
  void fire(const QString& identifier);
  void addPending(const QString& identifier, const QString& title, const QString& body, qint64 fireAtMs);

  QDBusConnection bus_;
  QString service_;
  QHash<QString, Pending> pending_;
};

}  // namespace velkor::app
