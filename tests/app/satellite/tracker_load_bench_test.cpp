// The longest pause of the GUI thread while the tracker downloads and reads a 29 MB
// element-set catalogue (95 000 satellites, each twice), once with the downloads on its
// network thread as the app runs them and once on the GUI thread for comparison, beside
// the longest pause of an idle GUI thread over the same time (the machine's own noise).
// The server runs on a thread of its own. Printed, never asserted on time.
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/satellite/tracker_model.h"
#include "satellite/tracker_fixtures.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::LocalHttpServer;

namespace {

// Notes the longest gap between two ticks of a 1 ms timer on the GUI thread.
class PauseMeter {
 public:
  PauseMeter() {
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(1);
    QObject::connect(&ticker_, &QTimer::timeout, &ticker_, [this] {
      const qint64 now = clock_.elapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    clock_.start();
    ticker_.start();
  }
  qint64 longestMs() const { return longest_; }
  qint64 elapsedMs() const { return clock_.elapsed(); }

 private:
  QElapsedTimer clock_;
  QTimer ticker_;
  qint64 last_ = 0, longest_ = 0;
};

constexpr int SATELLITES = 95'000;
constexpr int LOAD_TIMEOUT_MS = 120'000;

// A local server on its own thread, so that sending 29 MB costs the GUI thread nothing.
class ServerThread : public QThread {
 public:
  explicit ServerThread(LocalHttpServer::Handler handler) : handler_(std::move(handler)) {
    start();
    ready_.acquire();
  }
  ~ServerThread() override {
    quit();
    wait();
  }
  QString base() const { return base_; }

 protected:
  void run() override {
    LocalHttpServer server(handler_);
    base_ = server.url("");
    ready_.release();
    exec();
  }

 private:
  LocalHttpServer::Handler handler_;
  QSemaphore ready_;
  QString base_;
};

}  // namespace

class TrackerLoadBenchTest : public QObject {
  Q_OBJECT

  QByteArray amateur_, satnogs_, active_;

 private slots:
  void initTestCase() {
    velkor::test::enterTestMode();
    const auto all = velkor::test::generatedGroup(1000, SATELLITES, "ACTIVE SATELLITE");
    amateur_ = velkor::test::threeLineText({all.begin(), all.begin() + 300});
    satnogs_ = velkor::test::threeLineText({all.begin() + 300, all.begin() + 500});
    const QByteArray once = velkor::test::threeLineText(all);
    active_ = once + once;
    qInfo("catalogue answer: %.1f MB", double(active_.size()) / (1024 * 1024));
  }

  void longestGuiPauseDuringTheCatalogueLoad_data() {
    QTest::addColumn<bool>("networkThread");
    QTest::newRow("downloads on the network thread") << true;
    QTest::newRow("downloads on the GUI thread") << false;
  }
  void longestGuiPauseDuringTheCatalogueLoad() {
    QFETCH(bool, networkThread);
    const QByteArray amateur = amateur_, satnogs = satnogs_, active = active_;
    ServerThread server([amateur, satnogs, active](const QByteArray& path, const QByteArray&) {
      LocalHttpServer::Reply r;
      if (path == "/tle/amateur.3le")
        r.body = amateur;
      else if (path == "/tle/satnogs.3le")
        r.body = satnogs;
      else if (path == "/tle/active.3le")
        r.body = active;
      else
        r.status = "404 Not Found";
      return r;
    });
    velkor::test::FreshSettings settings;
    QTemporaryDir cache;
    NotificationManager notifications{QDBusConnection(QString()), "org.velkor.test.none"};
    ReminderSettingsStore reminders{*settings.defaults};
    BackgroundReminderScheduler scheduler{*settings.defaults, notifications};
    TrackerEnvironment env;
    const std::string base = server.base().toStdString();
    env.hosts = velkor::shared::net::ServiceHosts{base, base, base, base};
    env.defaults = settings.defaults.get();
    env.cacheDirectory = cache.path();
    env.networkThread = networkThread;
    TrackerModel model(reminders, notifications, scheduler, env);

    bool written = false;
    const PauseMeter loading;
    model.start();
    QVERIFY(QTest::qWaitFor([&] { return !model.isLoadingSatellites(); }, LOAD_TIMEOUT_MS));
    model.afterFileWrites([&written] { written = true; });
    QVERIFY(QTest::qWaitFor([&written] { return written; }, LOAD_TIMEOUT_MS));
    const qint64 longest = loading.longestMs(), whole = loading.elapsedMs();
    QCOMPARE(model.satelliteCount(), SATELLITES);

    const PauseMeter idle;
    QTest::qWait(int(whole));
    qInfo("%s: longest GUI pause %lld ms (idle over as long: %lld ms), whole load %lld ms", QTest::currentDataTag(),
          longest, idle.longestMs(), whole);
  }
};

QTEST_GUILESS_MAIN(TrackerLoadBenchTest)
#include "tracker_load_bench_test.moc"
