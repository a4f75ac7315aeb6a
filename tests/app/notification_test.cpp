// Pass reminders through a real notification daemon on a private session bus (see
// with_notification_daemon.sh), the background re-posting of stored plans and the
// tracker's re-planning.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/satellite/tracker_model.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::FreshSettings;

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// How many notifications the daemon shows now.
uint displayedCount() {
  // Asks the daemon for its displayedLength property through the standard D-Bus properties
  // interface. A failed or invalid reply counts as zero, so later "more than before" checks fail
  // instead of throwing.
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                     "org.freedesktop.DBus.Properties", "Get");
  call << QString("org.dunstproject.cmd0") << QString("displayedLength");
  const QDBusReply<QVariant> reply = QDBusConnection::sessionBus().call(call);
  return reply.isValid() ? reply.value().toUInt() : 0;
}

}  // namespace

class NotificationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    velkor::test::enterTestMode();
    NotificationManager probe;
    // Every later test needs a live daemon, so this waits up to 10 s for it to appear on the
    // session bus and stops the run with a reason otherwise.
    QVERIFY2(QTest::qWaitFor([&] { return probe.isServiceAvailable(); }, 10000),
             "no notification daemon on the session bus");
  }

  void identifiersAndTexts() {
    QCOMPARE(NotificationManager::identifier(25544, 1718000000000), QString("pass-25544-1718000000000"));
    // Identifiers are "pass-", the catalogue number, "-" and the AOS in milliseconds, with no
    // clean-up: a negative AOS gives a double dash.
    QCOMPARE(NotificationManager::identifier(7, -5), QString("pass-7--5"));
    QCOMPARE(NotificationManager::passTitle("ISS"), QString("ISS 即将过境"));
    QCOMPARE(NotificationManager::passBody(5), QString("约 5 分钟后 AOS，打开 Velkor 查看方位与仰角。"));
  }

  void reminderIsDeliveredByTheDaemon() {
    NotificationManager manager;
    QSignalSpy delivered(&manager, &NotificationManager::delivered);
    const uint before = displayedCount();
    // AOS is 91.2 s away with a 90 s lead, so the reminder is due about 1.2 s from now, just past
    // the one-second minimum checked in refusedReminders.
    const qint64 aos = nowMs() + 90'000 + 1'200;
    QVERIFY(manager.schedulePassReminder("ISS (ZARYA)", 25544, aos, 90));
    const QString id = NotificationManager::identifier(25544, aos);
    const auto pending = manager.pending(id);
    QVERIFY(pending);
    QCOMPARE(pending->title, QString("ISS (ZARYA) 即将过境"));
    QCOMPARE(pending->body, NotificationManager::passBody(1));  // 90 s: whole minutes, truncated
    // The delivered signal carries the reminder's identifier and then an id from the daemon that
    // must be non-zero.
    QVERIFY(delivered.wait(30000));
    QCOMPARE(delivered.at(0).at(0).toString(), id);
    QVERIFY(delivered.at(0).at(1).toUInt() > 0);
    // Retried because the daemon's count can lag behind the delivered signal.
    QTRY_VERIFY(displayedCount() > before);
    QVERIFY(manager.pendingIdentifiers().isEmpty());
  }

  void cancelledRemindersNeverShow() {
    NotificationManager manager;
    QSignalSpy delivered(&manager, &NotificationManager::delivered);
    // AOS 301 s away with a 300 s lead puts the reminder about 1 s out, so the 1.5 s wait below
    // covers the moment it would have fired.
    const qint64 aos = nowMs() + 300'000 + 1'000;
    QVERIFY(manager.schedulePassReminder("AO-91", 43017, aos, 300));
    QVERIFY(manager.schedulePassReminder("AO-91", 43017, aos, 300));  // replaces, not adds
    QVERIFY(manager.post("other-1", "t", "b", 3600));
    // Scheduling the same pass twice left a single entry, and the plain post with a one-hour delay
    // is listed alongside it.
    QCOMPARE(manager.pendingIdentifiers(), QStringList({"other-1", NotificationManager::identifier(43017, aos)}));
    bool done = false;
    bool onMain = false;
    QElapsedTimer clock;
    clock.start();
    // The completion must not run inside the call. It must come back on the main thread, and no
    // sooner than 290 ms after the call.
    manager.cancelPassReminders([&] {
      done = true;
      onMain = QThread::currentThread() == qApp->thread();
    });
    QVERIFY(!done);
    QTRY_VERIFY(done);
    QVERIFY(clock.elapsed() >= 290);
    QVERIFY(onMain);
    // Only pass reminders are cancelled; the entry added through post stays pending.
    QCOMPARE(manager.pendingIdentifiers(), QStringList({"other-1"}));
    QTest::qWait(1500);
    QCOMPARE(delivered.count(), 0);

    // Nothing to cancel: the completion still runs, later, on the main thread.
    done = false;
    manager.cancelPassReminders([&] { done = true; });
    QVERIFY(!done);
    QTRY_VERIFY(done);
  }

  void refusedReminders() {
    NotificationManager manager;
    // AOS in 10 minutes with a 15-minute lead: the moment has passed.
    QVERIFY(!manager.schedulePassReminder("X", 1, nowMs() + 600'000, 900));
    // A reminder 0.4 s away waits the minimum of one second.
    const qint64 aos = nowMs() + 60'000 + 400;
    QVERIFY(manager.schedulePassReminder("X", 1, aos, 60));
    // AOS minus the 60 s lead is only 0.4 s away, so fireAtMs is raised to about one second out.
    // The 900 ms bound leaves room for time spent between the two nowMs calls.
    QVERIFY(manager.pending(NotificationManager::identifier(1, aos))->fireAtMs >= nowMs() + 900);
    // Clears the pending reminder so it cannot fire during later tests.
    manager.cancelPassReminders();
  }

  void noNotificationServiceMeansNotScheduled() {
    // A bus name that nothing owns: scheduling fails, nothing is left pending, and the
    // authorization callback still answers, with false.
    NotificationManager manager(QDBusConnection::sessionBus(), "org.velkor.test.nobody");
    QVERIFY(!manager.schedulePassReminder("X", 1, nowMs() + 3'600'000, 60));
    QVERIFY(manager.pendingIdentifiers().isEmpty());
    std::optional<bool> allowed;
    manager.requestAuthorizationIfNeeded([&](bool ok) { allowed = ok; });
    QTRY_VERIFY(allowed.has_value());
    QVERIFY(!*allowed);

    NotificationManager real;
    allowed.reset();
    real.requestAuthorizationIfNeeded([&](bool ok) { allowed = ok; });
    QTRY_VERIFY(allowed.has_value());
    QVERIFY(*allowed);
  }

  void backgroundRunPostsOnlyFuturePlans() {
    FreshSettings s;
    NotificationManager manager;
    BackgroundReminderScheduler scheduler(*s.defaults, manager);
    const qint64 now = nowMs();
    // Three plans: one whose AOS has passed, one 60 s away that falls inside the 10-minute lead
    // set next, and one an hour away. The lead is set after the plans, so handle reads it when it
    // runs.
    scheduler.updatePlans(
        {{"past", now - 1000, 1}, {"reminder time passed", now + 60'000, 2}, {"future", now + 3'600'000, 3}});
    s.defaults->setInt("velkor.reminder.lead_minutes", 10);
    scheduler.handle();
    QCOMPARE(manager.pendingIdentifiers(), QStringList({NotificationManager::identifier(3, now + 3'600'000)}));
    QCOMPARE(manager.pending(manager.pendingIdentifiers().at(0))->body, NotificationManager::passBody(10));
    QVERIFY(scheduler.isScheduled());
    // After posting, the scheduler arms its next run more than 899 s away.
    QVERIFY(scheduler.remainingMs() > 899'000);
    manager.cancelPassReminders();

    // Reminders off: the run asks for the next one and posts nothing.
    s.defaults->setBool("velkor.reminder.enabled", false);
    // With reminders off, handle still emits handled exactly once and stays scheduled, but posts
    // nothing.
    QSignalSpy handled(&scheduler, &BackgroundReminderScheduler::handled);
    scheduler.handle();
    QCOMPARE(handled.count(), 1);
    QVERIFY(manager.pendingIdentifiers().isEmpty());
    QVERIFY(scheduler.isScheduled());
  }

  void trackerReplansFlaggedPasses() {
    FreshSettings s;
    NotificationManager manager;
    ReminderSettingsStore settings(*s.defaults);
    BackgroundReminderScheduler scheduler(*s.defaults, manager);
    TrackerModel model(settings, manager, scheduler);
    const qint64 now = nowMs();
    const auto pass = [](qint64 aos, qint64 los, double maxEl) {
      velkor::facade::PassSnapshot p;
      p.aosMs = aos;
      p.losMs = los;
      p.maxElevationDeg = maxEl;
      return p;
    };
    model.setNearbyPasses({{"ISS", 25544, pass(now + 3'600'000, now + 4'000'000, 40)},
                           {"SO-50", 27607, pass(now + 7'200'000, now + 7'700'000, 12)},
                           {"soon", 99, pass(now + 60'000, now + 500'000, 5)}});
    // Only ISS and the pass called "soon" are flagged; SO-50 is left out of every plan.
    model.setReminderFlags({25544, 99});
    QSignalSpy replanned(&model, &TrackerModel::remindersReplanned);
    model.refreshScheduledReminders();
    // Replanning finishes asynchronously, so the test waits for remindersReplanned before
    // checking.
    QVERIFY(replanned.wait(30000));
    // The pass too close for its reminder is still planned, but not scheduled.
    QCOMPARE(manager.pendingIdentifiers(), QStringList({NotificationManager::identifier(25544, now + 3'600'000)}));
    // Both flagged passes are stored for the background run, even though only one could be posted.
    QCOMPARE(scheduler.loadPlans().size(), 2);

    // Turning reminders off and replanning clears both the pending notifications and the stored
    // plans.
    settings.setEnabled(false);
    model.refreshScheduledReminders();
    QVERIFY(replanned.wait(30000));
    QVERIFY(manager.pendingIdentifiers().isEmpty());
    QVERIFY(scheduler.loadPlans().isEmpty());
  }
};

QTEST_GUILESS_MAIN(NotificationTest)
#include "notification_test.moc"
