// The assistant's app facade over the satellite list store (fed by a fake tracker source),
// a real tracker, the category manager and the read views of the logs: the records it
// builds, its 5-second satellite cache, screen keys and the pass-reminder switch.
#include <QSignalSpy>
#include <QtTest>

#include "app/ai/ai_app_facade_impl.h"
#include "app/ai/ai_store_readers.h"
#include "app/ft8/ft8_log_store.h"
#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/qso/qso_store.h"
#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_store.h"
#include "app/satellite/tracker_model.h"
#include "test_support.h"

using namespace velkor::app;
namespace ai = velkor::ai;
using velkor::data::satellite::tle::TleRecord;
using velkor::facade::PassSnapshot;
using velkor::shared::Transmitter;

namespace {

// Serves one list as both all satellites and amateur satellites; transmitters and passes are
// whatever a test inserts, and only NORAD 90001 has an AMSAT status ("Heard"), which
// satelliteRecords reads back on ALPHA.
struct FakeSource : SatelliteListSource {
  std::vector<TleRecord> sats;
  QHash<qint32, std::vector<Transmitter>> radios;
  QHash<qint32, PassSnapshot> passes;
  const std::vector<TleRecord>& satellites() const override { return sats; }
  const std::vector<TleRecord>& amateurSatellites() const override { return sats; }
  const QHash<qint32, std::vector<Transmitter>>& transmittersByNorad() const override { return radios; }
  QHash<qint32, PassSnapshot> passByNorad() const override { return passes; }
  std::optional<QString> amsatStatus(qint32 n) const override {
    return n == 90001 ? std::optional<QString>("Heard") : std::nullopt;
  }
};

// An active transmitter whose name and mode are both the given mode; two of them on 90001 come
// back as modesCsv "FM,SSB", in the order inserted.
Transmitter radio(qint32 norad, const char* mode) {
  Transmitter t;
  t.norad = norad;
  t.name = mode;
  t.mode = mode;
  t.status = "active";
  return t;
}

// A pass with a fixed AOS, 33.5° peak and azimuths 120° to 300°, lasting the given seconds;
// satelliteRecords uses 20999 s and 21000 s, and the facade marks only the 21000 s one
// geostationary.
PassSnapshot passLasting(qint64 seconds) {
  PassSnapshot p;
  p.aosMs = 1'800'000'000'000;
  p.losMs = p.aosMs + seconds * 1000;
  p.durationSeconds = seconds;
  p.maxElevationDeg = 33.5;
  p.aosAzimuthDeg = 120;
  p.losAzimuthDeg = 300;
  return p;
}

// One object answers all three log readers. Its QSO modes are spelled "ft8", "FT4", "Ft8" and
// "SSB": the FT8 snapshot keeps the two FT8 spellings in either case, while qsoRecords returns all
// four.
struct LogViews : Ft8LogReader, QsoLogReader, AprsReader {
  bool isDecoding() const override { return true; }
  QList<Ft8LogEntryView> decodes() const override {
    return {{QDateTime::fromMSecsSinceEpoch(1'700'000'015'000, Qt::UTC), "CQ BA1ABC OM89", -12, 1234.5}};
  }
  QList<QsoEntryView> entries() const override {
    auto at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    return {{"BA1ABC", "OM89", "20m", "ft8", at, true},
            {"JA1XYZ", "PM95", "40m", "FT4", at, false},
            {"K1ABC", "FN42", "20m", "Ft8", at, false},
            {"BG2AAA", "", "2m", "SSB", at, true}};
  }
  bool isConnected() const override { return true; }
  QList<AprsStationView> stations() const override {
    return {{"BA1ABC-9", 39.9, 116.4, "mobile", QDateTime::fromMSecsSinceEpoch(1'700'000'060'000, Qt::UTC)}};
  }
};

// Members are built in declaration order, and each takes references to those above it, so the
// settings, manager, store, notifications and reminders must stay ahead of the facade.
struct Fixture {
  velkor::test::FreshSettings s;
  SatelliteCategoryManager manager{*s.defaults};
  SatelliteStore store{manager};
  NotificationManager notifications{QDBusConnection(QString()), "org.velkor.test.none"};
  ReminderSettingsStore reminders{*s.defaults};
  AiAppFacadeImpl facade{store, manager, notifications, reminders};
  FakeSource* source = nullptr;
  qint64 now = 1'700'000'000'000;
  Fixture() {
    // Keep a raw pointer before ownership moves into the store, so tests can still add satellites,
    // passes and radios; it stays valid as long as the store lives.
    auto src = std::make_unique<FakeSource>();
    source = src.get();
    store.bindSource(std::move(src));
    // The facade reads time only from now, so tests step the clock by hand to cross the cache's
    // 5-second limit.
    facade.setClock([this] { return now; });
  }
  // Each added satellite triggers a store rebuild, so the facade can see it at once unless its
  // satellite cache still holds an older list.
  void add(qint32 norad, const char* name, std::optional<PassSnapshot> pass = std::nullopt) {
    source->sats.push_back(TleRecord{name, norad, "1 x", "2 x"});
    if (pass) source->passes.insert(norad, *pass);
    store.rebuild();
  }
};

// A tracker that never goes to the network (nothing is started).
struct OfflineTracker {
  velkor::test::FreshSettings s;
  QTemporaryDir cache;
  NotificationManager notifications{QDBusConnection(QString()), "org.velkor.test.none"};
  ReminderSettingsStore reminders{*s.defaults};
  BackgroundReminderScheduler scheduler{*s.defaults, notifications};
  std::unique_ptr<TrackerModel> model;
  OfflineTracker() {
    TrackerEnvironment env;
    // Every service host is the loopback address, so any request the model might make fails
    // locally.
    env.hosts = velkor::shared::net::ServiceHosts{"http://127.0.0.1:9", "http://127.0.0.1:9", "http://127.0.0.1:9",
                                                  "http://127.0.0.1:9"};
    env.defaults = s.defaults.get();
    // The tracker's cache lives in a temporary directory that is removed with the fixture.
    env.cacheDirectory = cache.path();
    model = std::make_unique<TrackerModel>(reminders, notifications, scheduler, env);
  }
};

}  // namespace

class AiAppFacadeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  // Records come back in the order added; a satellite without a pass has zeros for its times and
  // elevation and an empty mode list.
  void satelliteRecords() {
    Fixture f;
    f.source->radios.insert(90001, {radio(90001, "FM"), radio(90001, "SSB")});
    f.add(90001, "ALPHA", passLasting(20999));
    f.add(90002, "GEO", passLasting(21000));
    f.add(90003, "NOPASS");
    const auto list = f.facade.satellites();
    QCOMPARE(list.size(), size_t(3));
    const ai::AiSatelliteInfo& a = list[0];
    QCOMPARE(QString::fromStdString(a.name), QString("ALPHA"));
    QCOMPARE(QString::fromStdString(a.modesCsv), QString("FM,SSB"));
    QVERIFY(a.hasPass && !a.isGeo && !a.visible);
    QCOMPARE(a.aosMs, 1'800'000'000'000);
    QCOMPARE(a.aosAzimuthDeg, 120);
    QCOMPARE(QString::fromStdString(a.status), QString("Heard"));
    QVERIFY(list[1].isGeo);
    const ai::AiSatelliteInfo& none = list[2];
    QVERIFY(!none.hasPass && !none.isGeo && !none.visible);
    QCOMPARE(none.aosMs, 0);
    QCOMPARE(none.maxElevationDeg, 0.0);
    QCOMPARE(QString::fromStdString(none.modesCsv), QString());
  }

  // The first call finds nothing and caches nothing, so ALPHA shows at once; BETA stays hidden at
  // 4999 ms and appears at 5000 ms, and resetSatelliteCache makes GAMMA visible without waiting.
  void satelliteListIsCachedFiveSeconds() {
    Fixture f;
    QVERIFY(f.facade.satellites().empty());  // an empty list is never cached
    f.add(90001, "ALPHA");
    QCOMPARE(f.facade.satellites().size(), size_t(1));
    f.add(90002, "BETA");
    f.now += 4999;
    QCOMPARE(f.facade.satellites().size(), size_t(1));
    f.now += 1;
    QCOMPARE(f.facade.satellites().size(), size_t(2));
    f.add(90003, "GAMMA");
    f.facade.resetSatelliteCache();
    QCOMPARE(f.facade.satellites().size(), size_t(3));
  }

  // Screen keys are lower case and matched exactly, so "FT8" is unknown. Opening a screen is
  // reported even before a navigation callback is set; only screens opened after setOnNavigate
  // reach it.
  void screenKeys() {
    Fixture f;
    QCOMPARE(f.facade.performAction("open_screen", 0, "ft8"), std::string("已打开「FT8」"));  // no navigation yet
    QList<AiScreen> pushed;
    f.facade.setOnNavigate([&](AiScreen screen) { pushed << screen; });
    QCOMPARE(f.facade.performAction("open_screen", 0, "sstv_receive"), std::string("已打开「SSTV 接收」"));
    QCOMPARE(f.facade.performAction("open_screen", 0, "FT8"), std::string("未知页面：FT8"));
    QCOMPARE(f.facade.performAction("open_screen", 0, "reminder_list"), std::string("已打开「过境提醒」"));
    QVERIFY(pushed == QList<AiScreen>({AiScreen::SstvReceive, AiScreen::ReminderList}));
    QCOMPARE(f.facade.performAction("launch", 0, ""), std::string("不支持的动作：launch"));
  }

  // The flag flips each time; the answer follows the flag as the toggle left it, and a
  // desktop without a notification service gets the warning.
  void passReminderSwitch() {
    Fixture f;
    // With no tracker model bound, the facade refuses and no reminder is stored.
    QCOMPARE(f.facade.performAction("add_pass_reminder", 25544, ""), std::string("数据尚未就绪，无法设置提醒"));
    QVERIFY(!f.manager.hasReminder(25544));
    OfflineTracker tracker;
    f.facade.setModel(tracker.model.get());
    QSignalSpy warning(&f.facade, &AiAppFacadeImpl::permissionWarning);
    // QTRY waits because the manager's flag and the warning signal do not have to be there when
    // performAction returns; the notifications object has an empty D-Bus connection, which
    // triggers the permission warning.
    QCOMPARE(f.facade.performAction("add_pass_reminder", 25544, ""),
             std::string("已为这颗卫星开启过境提醒（AOS 前 5 分钟）"));
    QTRY_VERIFY(f.manager.hasReminder(25544));
    QTRY_COMPARE(warning.count(), 1);
    QCOMPARE(warning.first().first().toString(), QString("通知权限被拒绝，提醒不会弹出"));
    QCOMPARE(f.facade.performAction("add_pass_reminder", 25544, ""), std::string("已取消这颗卫星的过境提醒"));
    QTRY_VERIFY(!f.manager.hasReminder(25544));
    // A discarded tracker is not kept alive.
    tracker.model.reset();
    QCOMPARE(f.facade.performAction("add_pass_reminder", 25544, ""), std::string("数据尚未就绪，无法设置提醒"));
    QVERIFY(!f.facade.location());
  }

  void logSnapshots() {
    Fixture f;
    // With no readers set, both snapshots are still returned, as default values.
    QVERIFY(*f.facade.ft8Snapshot() == ai::AiFt8Snapshot{});
    QVERIFY(*f.facade.aprsSnapshot() == ai::AiAprsSnapshot{});
    LogViews views;
    f.facade.setFt8Log(&views);
    f.facade.setQsoLog(&views);
    f.facade.setAprs(&views);
    const ai::AiFt8Snapshot ft8 = *f.facade.ft8Snapshot();
    QVERIFY(ft8.decoding);
    // The decode's time becomes epoch milliseconds and its SNR a double.
    QVERIFY(ft8.decoded == std::vector<ai::AiFt8Decode>({{1'700'000'015'000, "CQ BA1ABC OM89", -12.0, 1234.5}}));
    QCOMPARE(ft8.qso.size(), size_t(2));
    QCOMPARE(ft8.qso[0].callsign, std::string("BA1ABC"));
    QCOMPARE(ft8.qso[1].mode, std::string("Ft8"));
    QCOMPARE(f.facade.qsoRecords().size(), size_t(4));
    const ai::AiAprsSnapshot aprs = *f.facade.aprsSnapshot();
    QVERIFY(aprs.connected);
    QVERIFY(aprs.stations ==
            std::vector<ai::AiAprsStationSummary>({{"BA1ABC-9", 39.9, 116.4, 1'700'000'060'000, "mobile"}}));
  }

  // The readers over the app's own FT8 and QSO stores, read at the moment of the call.
  void logsOfTheAppStores() {
    // The readers are bound while both stores are empty; the snapshot taken after recording shows
    // the new entries, so each call reads the stores as they are at that moment.
    Fixture f;
    QTemporaryDir dir;
    Ft8LogStore ft8Log(nullptr);
    QsoStore qsoLog(dir.filePath("QSO.json"));
    const Ft8LogStoreReader ft8Reader(ft8Log);
    const QsoStoreReader qsoReader(qsoLog);
    f.facade.setFt8Log(&ft8Reader);
    f.facade.setQsoLog(&qsoReader);
    QVERIFY(f.facade.ft8Snapshot()->decoded.empty());

    ft8Log.setDecoding(true);
    ft8Log.record({"CQ BA1ABC OM89", -12, 0.2, 1234.5, ""});
    QsoEntry qso;
    qso.callsign = "BA1ABC";
    qso.grid = "OM89";
    qso.bandName = "20m";
    qso.mode = "FT8";
    qso.qsoTimeMs = 1'700'000'000'000;
    // upsert reports success, and the stored entry is the one record qsoRecords returns below.
    QVERIFY(qsoLog.upsert(qso));

    const ai::AiFt8Snapshot ft8 = *f.facade.ft8Snapshot();
    QVERIFY(ft8.decoding);
    QCOMPARE(ft8.decoded.size(), size_t(1));
    QCOMPARE(ft8.decoded[0].message, std::string("CQ BA1ABC OM89"));
    QCOMPARE(ft8.decoded[0].snrDb, -12.0);
    QCOMPARE(ft8.qso.size(), size_t(1));
    QCOMPARE(ft8.qso[0].callsign, std::string("BA1ABC"));
    QCOMPARE(f.facade.qsoRecords().size(), size_t(1));
  }
};

QTEST_GUILESS_MAIN(AiAppFacadeTest)
#include "ai_app_facade_test.moc"
