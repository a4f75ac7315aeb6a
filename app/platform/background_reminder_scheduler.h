#pragma once
// Keeps the planned pass reminders in the settings ("velkor.reminder.plans", a JSON array
// of {"satelliteName","aosMs","norad"}) and posts the still-future ones again: shortly after
// start (reminders wait in this process, so a restart would lose them) and at the latest
// 900 s after each `schedule`. Reposting uses the same identifiers as the foreground, so a
// pass is never announced twice.

#include <QList>
#include <QObject>
#include <QString>

class QTimer;

namespace velkor::app {

class NotificationManager;
class UserDefaults;

class BackgroundReminderScheduler : public QObject {
  Q_OBJECT

 public:
  struct Plan {
    QString satelliteName;
    qint64 aosMs = 0;
    qint32 norad = 0;
    friend bool operator==(const Plan&, const Plan&) = default;
  };
  static const QString PLANS_KEY;
  static constexpr int REFRESH_DELAY_SECONDS = 900;

  BackgroundReminderScheduler(UserDefaults& defaults, NotificationManager& notifications, QObject* parent = nullptr);
  static BackgroundReminderScheduler& shared();

  // Called once at start: the first run follows as soon as the event loop runs.
  void registerTask();
  // The next run no earlier than 900 s from now; replaces a pending request.
  void schedule();
  void updatePlans(const QList<Plan>& plans);
  QList<Plan> loadPlans() const;
  // One run: re-request, then post every still-future plan unless reminders are off.
  void handle();

  bool isScheduled() const;
  int remainingMs() const;

 signals:
  void handled();

 private:
  UserDefaults& defaults_;
  NotificationManager& notifications_;
  QTimer* timer_;
};

}  // namespace velkor::app
