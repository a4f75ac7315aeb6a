// The tracker against the real core clients and the real Qt transport, talking to a local
// server with generated element sets, transmitter and AMSAT answers and faults.
#include "app/satellite/tracker_model.h"

#include <QFile>
#include <QMutex>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/platform/url_session_transport.h"
#include "app/satellite/tle_disk_cache.h"
#include "app/satellite/transmitter_disk_cache.h"
#include "core/data/satellite/pass/pass_finder.h"
#include "core/facade/velkor_api.h"
#include "satellite/tracker_fixtures.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::FreshSettings;
using velkor::test::TrackerServer;

namespace {

constexpr int LOAD_TIMEOUT_MS = 30'000;

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The app's transport, noting on which thread each request was made and each answer read:
// the core's clients parse an answer inside its callback.
class ThreadSpyTransport : public velkor::shared::net::HttpTransport {
 public:
  const std::shared_ptr<URLSessionTransport> inner = URLSessionTransport::makeShared();

  void get(const std::string& url, std::int32_t timeoutMs, Callback callback) override {
    note(asked_);
    inner->get(url, timeoutMs, [this, callback = std::move(callback)](const velkor::shared::net::HttpResponse& r) {
      note(answered_);
      callback(r);
    });
  }
  QList<QThread*> asked() { return read(asked_); }
  QList<QThread*> answered() { return read(answered_); }

 private:
  void note(QList<QThread*>& list) {
    QMutexLocker lock(&mutex_);
    list.append(QThread::currentThread());
  }
  QList<QThread*> read(const QList<QThread*>& list) {
    QMutexLocker lock(&mutex_);
    return list;
  }
  QMutex mutex_;
  QList<QThread*> asked_, answered_;
};

struct Fixture {
  FreshSettings s;
  QTemporaryDir cacheDir;
  NotificationManager notifications{QDBusConnection(QString()), "org.velkor.test.none"};
  ReminderSettingsStore reminders{*s.defaults};
  BackgroundReminderScheduler scheduler{*s.defaults, notifications};
  QSet<qint32> flags;
  qint64 clockMs = 0;  // 0: the system clock
  QStringList statusTexts;
  std::shared_ptr<velkor::shared::net::HttpTransport> transport;  // null: the tracker's own
  std::unique_ptr<TrackerModel> model;

  QString cachePath(const char* name) const { return cacheDir.filePath(name); }

  TrackerModel& make(const velkor::shared::net::ServiceHosts& hosts) {
    TrackerEnvironment env;
    env.hosts = hosts;
    env.transport = transport;
    env.defaults = s.defaults.get();
    env.cacheDirectory = cacheDir.path();
    env.reminderFlags = [this] { return flags; };
    env.clock = [this] { return clockMs ? clockMs : QDateTime::currentMSecsSinceEpoch(); };
    model = std::make_unique<TrackerModel>(reminders, notifications, scheduler, env);
    QObject::connect(model.get(), &TrackerModel::dataStatusTextChanged, model.get(),
                     [this] { statusTexts << model->dataStatusText(); });
    return *model;
  }
  // Also until the catalogue files of the load are written.
  bool waitLoaded() {
    if (!QTest::qWaitFor([this] { return !model->isLoadingSatellites(); }, LOAD_TIMEOUT_MS)) return false;
    bool written = false;
    model->afterFileWrites([&written] { written = true; });
    return QTest::qWaitFor([&written] { return written; }, LOAD_TIMEOUT_MS);
  }
  bool waitPasses() {
    return QTest::qWaitFor([this] { return !model->isSearchingPass() && !model->passes().empty(); }, LOAD_TIMEOUT_MS);
  }
  bool waitNearby() {
    return QTest::qWaitFor([this] { return !model->isSearchingNearby() && !model->nearbyPasses().empty(); },
                           LOAD_TIMEOUT_MS);
  }
  // Starts with or without the caches of an earlier run and waits for the load to end;
  // answers the catalogue file as it was before.
  QByteArray startAndLoad(TrackerServer& server, bool priorCache) {
    if (priorCache) writeCaches(server);
    const QByteArray before = fileBytes(cachePath("tle-cache.json"));
    make(server.hosts()).start();
    if (!waitLoaded()) qWarning("the catalogue load did not end");
    return before;
  }
  // Offline, at the start of a nearby-key time slice, from the caches of an earlier run.
  TrackerModel& restoreOffline(TrackerServer& server) {
    server.everythingDown = true;
    writeCaches(server);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    clockMs = start - start % TrackerModel::NEARBY_KEY_PERIOD_MS + 1000;
    TrackerModel& m = make(server.hosts());
    m.restoreCachedSatellites();
    return m;
  }
  // A full catalogue and its amateur subset on disk, as an earlier run left them.
  void writeCaches(const TrackerServer& server) {
    std::vector<velkor::data::satellite::tle::TleRecord> all = server.amateur;
    all.insert(all.end(), server.active.begin(), server.active.end());
    QVERIFY(TleDiskCache("tle-cache.json", cacheDir.path()).save(all, 1'700'000'000'000));
    QVERIFY(TleDiskCache("tle-cache-amateur.json", cacheDir.path()).save(server.amateur, 1'700'000'000'000));
  }
};

}  // namespace

class TrackerModelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    velkor::test::enterTestMode();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }

  void freshModelDefaults() {
    TrackerServer server;
    Fixture f;
    f.s.defaults->setValue(TrackerModel::FAVORITES_KEY, QJsonArray{7530, 25544});
    TrackerModel& m = f.make(server.hosts());
    QCOMPARE(m.dataStatusText(), QString("尚未加载"));
    QCOMPARE(m.lastUpdatedText(), QString("—"));
    QVERIFY(!m.selectedNorad());
    QCOMPARE(m.favorites(), QSet<qint32>({7530, 25544}));
    QCOMPARE(m.latitude(), 39.9042);

    // A stored list with anything but whole 32-bit numbers reads as no favourites.
    for (const QJsonArray& bad : {QJsonArray{1, "2"}, QJsonArray{1.5}, QJsonArray{4'294'967'296.0}}) {
      Fixture g;
      g.s.defaults->setValue(TrackerModel::FAVORITES_KEY, bad);
      QVERIFY(g.make(server.hosts()).favorites().isEmpty());
    }

    m.toggleFavorite(43017);
    m.toggleFavorite(7530);
    QCOMPARE(m.favorites(), QSet<qint32>({25544, 43017}));
    m.toggleFavorite(7530);
    m.toggleFavorite(43017);
    QCOMPARE(m.favorites(), QSet<qint32>({7530, 25544}));
    QJsonArray stored = f.s.defaults->value(TrackerModel::FAVORITES_KEY)->toArray();
    QCOMPARE(stored.size(), 2);

    m.setLatitude(91);
    m.refreshZone();
    QVERIFY(!m.zone());
    QCOMPARE(*m.errorText(), QString("坐标非法：纬度必须在 -90 到 90 之间"));
    m.setLatitude(39.9042);
    m.refreshZone();
    QVERIFY(!m.errorText());
    QCOMPARE(QString::fromStdString(m.zone()->grid), QString("OM89ev"));
  }

  void fullLoadFromServer() {
    TrackerServer server;
    Fixture f;
    f.flags = {25544};
    TrackerModel& m = f.make(server.hosts());
    QSignalSpy replanned(&m, &TrackerModel::remindersReplanned);
    m.start();
    QVERIFY(m.isStarted());
    QVERIFY(m.isLoadingSatellites());
    QVERIFY(f.waitLoaded());
    QCOMPARE(f.statusTexts, QStringList({"加载中…", "已更新 · 300 颗（正在拉取全量目录…）",
                                         "已更新 · 500 颗（正在拉取全量目录…）", "已更新 · 12,500 颗"}));
    QCOMPARE(m.satelliteCount(), TrackerServer::MERGED_FULL);
    QCOMPARE(m.amateurSatelliteCount(), TrackerServer::MERGED_PARTIAL);
    QVERIFY(m.lastUpdatedText() != "—");
    // The earlier group wins a repeated number.
    QCOMPARE(QString::fromStdString(m.selectedSatellite()->name), QString("ISS (ZARYA)"));
    QCOMPARE(*m.selectedNorad(), 25544);

    const auto full = TleDiskCache("tle-cache.json", f.cacheDir.path()).load();
    QVERIFY(full);
    QVERIFY(full->records == m.satellites());
    const auto amateur = TleDiskCache("tle-cache-amateur.json", f.cacheDir.path()).load();
    QVERIFY(amateur);
    QVERIFY(amateur->records == m.amateurSatellites());

    // Live data of the default satellite, then the nearby passes and the re-planning.
    QVERIFY(m.position());
    QVERIFY(f.waitPasses());
    QVERIFY(m.passes().size() <= 3);
    QTRY_COMPARE_WITH_TIMEOUT(m.track().size(), std::size_t(91), LOAD_TIMEOUT_MS);
    QVERIFY(f.waitNearby());
    QVERIFY(m.nearbyPasses().size() <= 500);
    QTRY_VERIFY_WITH_TIMEOUT(replanned.count() >= 1, LOAD_TIMEOUT_MS);
    const auto byNorad = m.passByNorad();
    QVERIFY(byNorad.value(25544) == m.passes().front());
    bool issPlanned = false;
    for (const auto& p : f.scheduler.loadPlans()) issPlanned = issPlanned || p.norad == 25544;
    QCOMPARE(issPlanned, std::any_of(m.nearbyPasses().begin(), m.nearbyPasses().end(),
                                     [](const NearbyPass& p) { return p.norad == 25544; }));

    // Transmitters and AMSAT status.
    QTRY_VERIFY_WITH_TIMEOUT(!m.isTransmittersLoading(), LOAD_TIMEOUT_MS);
    QCOMPARE(m.transmittersByNorad().value(25544).size(), std::size_t(2));
    QCOMPARE(m.transmitterStatusText(), QString("2 颗卫星有频率"));
    QVERIFY(m.transmittersByNorad().value(40001).front().inverted);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.cachePath("transmitters-cache.json")), LOAD_TIMEOUT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(m.amsatStatus(25544).value_or(""), QString("Heard"), LOAD_TIMEOUT_MS);
    // By report name, whether or not the satellite is in the catalogue.
    QCOMPARE(m.amsatStatus(43017).value_or(""), QString("Not Heard"));
    QVERIFY(!m.amsatStatus(27607));  // a report name without a report
    QVERIFY(!m.amsatStatus(7));      // no report name at all

    // A second start neither fetches nor restores again.
    const qsizetype requests = server.requests().size();
    m.start();
    QTest::qWait(200);
    QCOMPARE(server.requests().size(), requests);
  }

  // The large group fails or is refused: the load still ends, says why, and the
  // catalogue file keeps its last complete version (or stays absent).
  void incompleteFinalAnswer_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("priorCache");
    QTest::addColumn<QString>("reason");
    QTest::newRow("active 500") << int(TrackerServer::Active::Error500) << false << "HTTP 500";
    QTest::newRow("active 500, cache kept") << int(TrackerServer::Active::Error500) << true << "HTTP 500";
    QTest::newRow("active 9999") << int(TrackerServer::Active::Short9999) << false
                                 << "active 仅 9999 条（< 10000），已忽略";
    QTest::newRow("active 9999, cache kept")
        << int(TrackerServer::Active::Short9999) << true << "active 仅 9999 条（< 10000），已忽略";
  }
  void incompleteFinalAnswer() {
    QFETCH(int, mode);
    QFETCH(bool, priorCache);
    QFETCH(QString, reason);
    TrackerServer server;
    server.activeMode = TrackerServer::Active(mode);
    Fixture f;
    const QByteArray before = f.startAndLoad(server, priorCache);
    TrackerModel& m = *f.model;
    QVERIFY2(m.dataStatusText().contains(reason), qPrintable(m.dataStatusText()));
    QCOMPARE(fileBytes(f.cachePath("tle-cache.json")), before);
    QCOMPARE(QFile::exists(f.cachePath("tle-cache.json")), priorCache);
    QCOMPARE(m.amateurSatelliteCount(), TrackerServer::MERGED_PARTIAL);
    QCOMPARE(m.satelliteCount(), priorCache ? 12'300 : TrackerServer::MERGED_PARTIAL);
    QCOMPARE(m.dataStatusText().startsWith("缓存 · 12,300 颗"), priorCache);
    QCOMPARE(*m.selectedNorad(), 25544);

    // The refresh buttons work again: a forced load starts.
    m.loadSatellites(true);
    QVERIFY(m.isLoadingSatellites());
    QCOMPARE(m.dataStatusText(), "正在从 " + QString::fromStdString(server.hosts().mirror).mid(7) + " 拉取…");
    QVERIFY(f.waitLoaded());
  }

  void everythingDown_data() {
    QTest::addColumn<bool>("priorCache");
    QTest::newRow("first start offline") << false;
    QTest::newRow("offline with a cache") << true;
  }
  void everythingDown() {
    QFETCH(bool, priorCache);
    TrackerServer server;
    server.everythingDown = true;
    Fixture f;
    const QByteArray before = f.startAndLoad(server, priorCache);
    TrackerModel& m = *f.model;
    QVERIFY2(m.dataStatusText().startsWith("离线 · 内置示例 TLE（"), qPrintable(m.dataStatusText()));
    QVERIFY(m.dataStatusText().contains("HTTP 503"));
    // On screen: one sentence with the count of failed sources; their addresses on request.
    const QStringList failed = m.dataStatusDetails().split('\n');
    QVERIFY2(failed.size() >= 3 && failed.size() == m.dataStatusText().count("→"), qPrintable(m.dataStatusDetails()));
    for (const QString& line : failed)
      QVERIFY2(line.contains("http://") && line.contains("HTTP 503"), qPrintable(line));
    QCOMPARE(m.dataStatusSummary(),
             QString("离线：%1 个卫星数据源均未取到数据，正在使用内置示例 TLE。").arg(failed.size()));
    QCOMPARE(m.lastUpdatedText(), QString("内置示例"));
    QCOMPARE(fileBytes(f.cachePath("tle-cache.json")), before);
    QCOMPARE(fileBytes(f.cachePath("tle-cache-amateur.json")).isEmpty(), !priorCache);
    if (priorCache) {
      QCOMPARE(m.satelliteCount(), 12'300);
    } else {
      QVERIFY(m.satellites() == std::vector({TrackerModel::fallbackTle()}));
      QCOMPARE(*m.selectedNorad(), 25544);
      QVERIFY(m.position());
    }

    // Back online but the large group still fails: the first real records replace the
    // built-in stand-in.
    server.everythingDown = false;
    server.activeMode = TrackerServer::Active::Error500;
    m.loadSatellites(true);
    QVERIFY(f.waitLoaded());
    QCOMPARE(m.satelliteCount(), priorCache ? 12'300 : TrackerServer::MERGED_PARTIAL);
    QCOMPARE(QString::fromStdString(m.selectedSatellite()->name), QString("ISS (ZARYA)"));
  }

  void stalledCatalogue() {
    TrackerServer server;
    server.activeMode = TrackerServer::Active::Stall;
    Fixture f;
    TrackerModel& m = f.make(server.hosts());
    m.start();
    QTRY_COMPARE_WITH_TIMEOUT(m.amateurSatelliteCount(), TrackerServer::MERGED_PARTIAL, LOAD_TIMEOUT_MS);
    QTest::qWait(300);
    QVERIFY(m.isLoadingSatellites());
    // A forced refresh while the fetch hangs is ignored and keeps the status line.
    const QString status = m.dataStatusText();
    m.loadSatellites(true);
    QCOMPARE(m.dataStatusText(), status);
    // The model may go away with the request still open.
    f.model.reset();
    QTest::qWait(100);
  }

  // Every download is made and its answer read and parsed on the tracker's network thread
  // (the element sets, 2 MB, among them); what came reaches the tracker on the GUI thread.
  void downloadsAreReadOffTheGuiThread() {
    TrackerServer server;
    Fixture f;
    auto spy = std::make_shared<ThreadSpyTransport>();
    f.transport = spy;
    TrackerModel& m = f.make(server.hosts());
    // Per signal: how often it came, and whether always on the GUI thread.
    std::array<std::pair<int, bool>, 3> changes{};
    const std::array changed{&TrackerModel::satellitesChanged, &TrackerModel::transmittersByNoradChanged,
                             &TrackerModel::amsatStatusByNameChanged};
    for (std::size_t i = 0; i < changed.size(); ++i) {
      changes[i].second = true;
      QObject::connect(
          &m, changed[i], &m,
          [&changes, i] {
            ++changes[i].first;
            changes[i].second = changes[i].second && QThread::currentThread() == qApp->thread();
          },
          Qt::DirectConnection);
    }
    m.start();
    QVERIFY(f.waitLoaded());
    QCOMPARE(m.satelliteCount(), TrackerServer::MERGED_FULL);
    QTRY_VERIFY_WITH_TIMEOUT(!m.transmittersByNorad().isEmpty() && !m.amsatStatusByName().isEmpty(), LOAD_TIMEOUT_MS);

    // Three element-set groups, the transmitters and the AMSAT reports.
    const QList<QThread*> asked = spy->asked();
    QCOMPARE(asked.size(), 5);
    QCOMPARE(spy->answered(), asked);
    QVERIFY(asked.first() != qApp->thread());
    QCOMPARE(QSet<QThread*>(asked.begin(), asked.end()).size(), 1);
    for (const auto& [count, onGui] : changes) {
      QVERIFY(count >= 1);
      QVERIFY(onGui);
    }
  }

  // A tracker that goes while the large group is still coming cancels that transfer; its
  // answer never comes, and the transport serves the next tracker as before.
  void aTrackerGoneMidLoadCancelsItsTransfers() {
    TrackerServer server;
    server.activeMode = TrackerServer::Active::Stall;
    Fixture f;
    auto spy = std::make_shared<ThreadSpyTransport>();
    f.transport = spy;
    f.make(server.hosts()).start();
    QTRY_COMPARE_WITH_TIMEOUT(f.model->amateurSatelliteCount(), TrackerServer::MERGED_PARTIAL, LOAD_TIMEOUT_MS);
    QTRY_VERIFY(server.requests().join().contains("active"));
    const auto inFlight = [&] { return spy->inner->findChildren<QNetworkReply*>().size(); };
    QTRY_VERIFY_WITH_TIMEOUT(spy->asked().size() == spy->answered().size() + 1 && inFlight() == 1, LOAD_TIMEOUT_MS);

    f.model.reset();
    QTRY_COMPARE(inFlight(), 0);
    QTest::qWait(100);
    QCOMPARE(spy->answered().size(), spy->asked().size() - 1);

    server.activeMode = TrackerServer::Active::Ok;
    f.make(server.hosts()).start();
    QVERIFY(f.waitLoaded());
    QCOMPARE(f.model->satelliteCount(), TrackerServer::MERGED_FULL);
  }

  void cachesRestoredAtStart() {
    TrackerServer server;
    server.activeMode = TrackerServer::Active::Stall;
    {
      Fixture f;
      f.writeCaches(server);
      TrackerModel& m = f.make(server.hosts());
      m.start();
      QCOMPARE(f.statusTexts.mid(0, 2), QStringList({"本地缓存 · 12,300 颗（刷新中…）", "加载中…"}));
      QCOMPARE(m.satelliteCount(), 12'300);
      QCOMPARE(m.amateurSatelliteCount(), 300);
      QCOMPARE(*m.selectedNorad(), 25544);
      QCOMPARE(m.lastUpdatedText(), TrackerModel::formatTime(1'700'000'000'000));
      QVERIFY(m.position());
    }
    {
      // Only the amateur subset on disk: both lists hold it, nothing is selected yet.
      Fixture f;
      QVERIFY(TleDiskCache("tle-cache-amateur.json", f.cacheDir.path()).save(server.amateur, 5));
      TrackerModel& m = f.make(server.hosts());
      m.restoreCachedSatellites();
      QCOMPARE(m.satelliteCount(), 300);
      QCOMPARE(m.amateurSatelliteCount(), 300);
      QCOMPARE(m.dataStatusText(), QString("尚未加载"));
      QVERIFY(!m.selectedNorad());
    }
  }

  void selectionAndTick() {
    TrackerServer server;
    Fixture f;
    f.writeCaches(server);
    f.clockMs = QDateTime::currentMSecsSinceEpoch();
    TrackerModel& m = f.make(server.hosts());
    m.restoreCachedSatellites();
    QCOMPARE(*m.selectedNorad(), 25544);
    QVERIFY(f.waitPasses());
    QTRY_VERIFY_WITH_TIMEOUT(!m.track().empty(), LOAD_TIMEOUT_MS);

    QSignalSpy passes(&m, &TrackerModel::passesChanged);
    QSignalSpy track(&m, &TrackerModel::trackChanged);
    m.selectSatellite(25544);  // already selected: nothing runs
    QVERIFY(!m.isSearchingPass());
    velkor::test::finishBackgroundWork();
    QCOMPARE(passes.count(), 0);

    // Every 30th counted tick refreshes the track (worked out on the thread pool).
    track.clear();
    for (int i = 0; i < 29; ++i) m.tickPosition();  // one tick was counted by the restore
    QTRY_COMPARE_WITH_TIMEOUT(track.count(), 1, LOAD_TIMEOUT_MS);
    velkor::test::finishBackgroundWork();
    QCOMPARE(track.count(), 1);
    track.clear();
    m.tickPosition();
    velkor::test::finishBackgroundWork();
    QCOMPARE(track.count(), 0);

    // A number outside the catalogue: no position, no track, passes left as they were.
    const auto before = m.passes();
    m.selectSatellite(99'999);
    QVERIFY(!m.position());
    QVERIFY(m.track().empty());
    QVERIFY(m.passes() == before);
    QVERIFY(!m.isSearchingPass());
    m.tickPosition();
    QVERIFY(!m.position());

    // Two selections in a row: only the second one's passes are published.
    m.selectSatellite(40005);
    m.selectSatellite(40006);
    QVERIFY(f.waitPasses());
    QVERIFY(m.passes() == velkor::facade::VelkorApi::nextPasses(m.selectedSatellite()->lines(), m.latitude(),
                                                                m.longitude(), m.altitudeM(), f.clockMs, 48, 3));
  }

  // Passes go stale as time runs on: the selected satellite's passes are searched again
  // once its first pass has set, and the nearby search runs again in a new time slice.
  void stalePassesAreSearchedAgain() {
    TrackerServer server;
    Fixture f;
    TrackerModel& m = f.restoreOffline(server);
    QVERIFY(f.waitPasses());
    QVERIFY(f.waitNearby());
    const QString firstKey = m.nearbyFingerprint();
    QVERIFY(firstKey.endsWith("-" + QString::number(f.clockMs / TrackerModel::NEARBY_KEY_PERIOD_MS)));

    // Nothing has set yet: nothing runs.
    m.refreshStalePasses();
    QVERIFY(!m.isSearchingPass());

    const velkor::facade::PassSnapshot first = m.passes().front();
    // A minute past LOS: the LOS of a search is only known to a few seconds.
    f.clockMs = std::max<qint64>(first.losMs + 60'000, f.clockMs + TrackerModel::NEARBY_KEY_PERIOD_MS);
    QSignalSpy searching(&m, &TrackerModel::isSearchingPassChanged);
    m.refreshStalePasses();
    // A search started; a quick one may already have answered on this thread.
    QVERIFY(searching.count() > 0);
    QVERIFY(f.waitPasses());
    QVERIFY(m.passes().front().aosMs > first.losMs);
    searching.clear();
    m.refreshStalePasses();
    QCOMPARE(searching.count(), 0);

    // The nearby search that followed ran for the new slice, and every pass it lists is
    // still to come or under way.
    QTRY_VERIFY_WITH_TIMEOUT(m.nearbyFingerprint() != firstKey, LOAD_TIMEOUT_MS);
    QVERIFY(f.waitNearby());
    // A pass setting right now may carry a LOS up to one bisection step early.
    const qint64 tolerance = velkor::data::satellite::pass::PassFinder::BISECTION_PRECISION_MS;
    for (const NearbyPass& p : m.nearbyPasses()) QVERIFY(p.pass.losMs > f.clockMs - tolerance);

    // Within one slice a request with the same satellites and observer is skipped...
    const QString key = m.nearbyFingerprint();
    QSignalSpy nearby(&m, &TrackerModel::nearbyPassesChanged);
    m.searchNextPass();
    QTRY_VERIFY(!m.isSearchingNearby());
    QTest::qWait(1200);
    QCOMPARE(m.nearbyFingerprint(), key);
    QCOMPARE(nearby.count(), 0);
    // ...and once a listed pass has set in a later slice, the timer's check runs it again.
    qint64 firstLos = std::numeric_limits<qint64>::max();
    for (const NearbyPass& p : m.nearbyPasses()) firstLos = std::min<qint64>(firstLos, p.pass.losMs);
    f.clockMs = std::max(firstLos, f.clockMs + TrackerModel::NEARBY_KEY_PERIOD_MS) + 1000;
    m.refreshStalePasses();
    QTRY_VERIFY_WITH_TIMEOUT(m.nearbyFingerprint() != key, LOAD_TIMEOUT_MS);
  }

  void nearbyKeyFollowsTheObserver_data() {
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("searchedAgain");
    QTest::newRow("0.004 degrees keeps the key") << 39.9002 << 116.4074 << "-3990-11640-" << false;
    QTest::newRow("next hundredth") << 39.8999 << 116.4074 << "-3989-11640-" << true;
    QTest::newRow("negative longitude") << 39.9042 << -0.5 << "-3990--50-" << true;
  }
  void nearbyKeyFollowsTheObserver() {
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, position);
    QFETCH(bool, searchedAgain);
    TrackerServer server;
    Fixture f;
    TrackerModel& m = f.restoreOffline(server);
    QVERIFY(f.waitNearby());
    const QString slice = QString::number(f.clockMs / TrackerModel::NEARBY_KEY_PERIOD_MS);
    QCOMPARE(m.nearbyFingerprint(), "300-25544-40298-3990-11640-" + slice);

    m.setLatitude(latitude);
    m.setLongitude(longitude);
    m.searchNextPass();
    QVERIFY(m.isSearchingNearby());  // until the debounced search has run or been skipped
    QTRY_VERIFY_WITH_TIMEOUT(!m.isSearchingNearby(), LOAD_TIMEOUT_MS);
    QCOMPARE(m.nearbyFingerprint(),
             searchedAgain ? "300-25544-40298" + position + slice : "300-25544-40298-3990-11640-" + slice);
  }

  // The reminder switch promises a notification before every pass of a flagged satellite,
  // also one outside the amateur subset.
  void flaggedSatelliteOutsideTheSubsetIsPlanned() {
    TrackerServer server;
    server.everythingDown = true;
    Fixture f;
    f.writeCaches(server);
    TrackerModel& m = f.make(server.hosts());
    QSignalSpy replanned(&m, &TrackerModel::remindersReplanned);
    m.restoreCachedSatellites();  // starts a nearby search without flags
    QTRY_COMPARE_WITH_TIMEOUT(replanned.count(), 1, LOAD_TIMEOUT_MS);
    // An active-only satellite that passes within 48 h.
    const auto passing = [&](const velkor::data::satellite::tle::TleRecord& r) {
      return velkor::facade::VelkorApi::nextPass(r.lines(), m.latitude(), m.longitude(), m.altitudeM(),
                                                 f.model->now() + 3'600'000, 40)
          .has_value();
    };
    const auto flagged = *std::find_if(server.active.begin() + 100, server.active.end(), passing);
    f.flags = {flagged.norad, 25544};
    QCOMPARE(m.nearbySatellites().size(), std::size_t(301));
    QVERIFY(m.nearbySatellites().back() == flagged);

    m.setLatitude(m.latitude() + 0.5);  // a new observer: a new nearby search
    m.searchNextPass();
    QTRY_COMPARE_WITH_TIMEOUT(replanned.count(), 2, LOAD_TIMEOUT_MS);
    const auto entry = std::find_if(m.nearbyPasses().begin(), m.nearbyPasses().end(),
                                    [&](const NearbyPass& p) { return p.norad == flagged.norad; });
    QVERIFY(entry != m.nearbyPasses().end());
    QList<qint32> planned;
    for (const auto& p : f.scheduler.loadPlans()) planned << p.norad;
    QVERIFY(planned.contains(flagged.norad));
  }

  void transmittersRetryOnce() {
    TrackerServer server;
    server.transmitterFailures = 1;
    Fixture f;
    TrackerModel& m = f.make(server.hosts());
    m.loadTransmitters();
    QTRY_VERIFY_WITH_TIMEOUT(m.transmitterError(), LOAD_TIMEOUT_MS);
    // The retry is waiting: still loading, and a new request is ignored.
    QVERIFY(m.isTransmittersLoading());
    QCOMPARE(m.transmitterStatusText(), QString("正在拉取…"));
    const int requests = server.transmitterRequests;
    m.loadTransmitters();
    QTRY_VERIFY_WITH_TIMEOUT(!m.isTransmittersLoading(), LOAD_TIMEOUT_MS);
    QCOMPARE(server.transmitterRequests, requests + 1);  // the retry only
    QVERIFY(!m.transmitterError());
    QCOMPARE(m.transmittersByNorad().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.cachePath("transmitters-cache.json")), LOAD_TIMEOUT_MS);

    // Two failed answers: the error stays and no third request follows.
    server.transmitterFailures = 2;
    Fixture g;
    TrackerModel& n = g.make(server.hosts());
    n.loadTransmitters();
    QTRY_VERIFY_WITH_TIMEOUT(!n.isTransmittersLoading() && n.transmitterError(), LOAD_TIMEOUT_MS);
    QVERIFY2(n.transmitterStatusText().startsWith("失败："), qPrintable(n.transmitterStatusText()));
    const int after = server.transmitterRequests;
    QTest::qWait(500);
    QCOMPARE(server.transmitterRequests, after);
    QVERIFY(!QFile::exists(g.cachePath("transmitters-cache.json")));
  }

  void transmitterCacheRestoredAtStart() {
    TrackerServer server;
    server.everythingDown = true;
    Fixture f;
    QVERIFY(TransmitterDiskCache("transmitters-cache.json", f.cacheDir.path())
                .save({{25544, "FM", "FM", 145990000, 437800000, false, "active"},
                       {7530, "Linear", "USB", 432125000, 145950000, true, "active"}}));
    TrackerModel& m = f.make(server.hosts());
    m.start();
    QCOMPARE(m.transmittersByNorad().size(), 2);
    QCOMPARE(m.transmittersByNorad().value(7530).front().mode, std::string("USB"));
    // The failed fetches keep the map.
    QTRY_VERIFY_WITH_TIMEOUT(m.transmitterError(), LOAD_TIMEOUT_MS);
    QCOMPARE(m.transmittersByNorad().size(), 2);
  }
};

QTEST_GUILESS_MAIN(TrackerModelTest)
#include "tracker_model_test.moc"
