// The root's wiring: location fixes into the tracker in order, the consent, the phases of
// the app, the "-smoke…" scenario, and the location provider over a recorded NMEA log.
#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QSignalSpy>
#include <QtTest>

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/location_provider.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/satellite/station_store.h"
#include "app/satellite/station_view_model.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/privacy_consent_store.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::FreshSettings;

namespace {

// Records the refresh steps the root asks for.
class RecordingTracker : public TrackerModel {
 public:
  using TrackerModel::TrackerModel;
  QStringList steps;
  void start() override {
    steps << "start";
    TrackerModel::start();
  }
  void refreshZone() override { steps << QString("zone %1,%2").arg(latitude()).arg(longitude()); }
  void tickPosition() override { steps << "position"; }
  void refreshTrack() override { steps << "track"; }
  void searchNextPass() override { steps << "passes"; }
};

// A position source the test drives by hand.
class ManualSource : public QGeoPositionInfoSource {
 public:
  ManualSource() : QGeoPositionInfoSource(nullptr) {}
  int requests = 0;
  void setUpdateInterval(int) override {}
  QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
  PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
  int minimumUpdateInterval() const override { return 0; }
  Error error() const override { return NoError; }
  void startUpdates() override {}
  void stopUpdates() override {}
  void requestUpdate(int) override { ++requests; }
  void fix(double lat, double lon, double accuracy) {
    QGeoPositionInfo info(QGeoCoordinate(lat, lon), QDateTime::currentDateTimeUtc());
    info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, accuracy);
    emit positionUpdated(info);
  }
  void fail(Error e) { emit errorOccurred(e); }
};

// One run of the app's root over a settings file, which later runs may share.
struct Fixture {
  std::shared_ptr<FreshSettings> s;
  NotificationManager notifications{QDBusConnection(QString()), "org.velkor.test.none"};
  ReminderSettingsStore reminders{*s->defaults};
  BackgroundReminderScheduler scheduler{*s->defaults, notifications};
  PrivacyConsentStore consent{*s->defaults};
  StationStore station{*s->defaults};
  RecordingTracker model{reminders, notifications, scheduler};
  ManualSource* source = new ManualSource;
  LocationProvider location{source};
  std::unique_ptr<AppRoot> root;
  explicit Fixture(QStringList args = {}, std::shared_ptr<FreshSettings> settings = std::make_shared<FreshSettings>())
      : s(std::move(settings)) {
    root = std::make_unique<AppRoot>(model, location, consent, scheduler, station, args);
    root->setScenarioDelays(100, 50);
  }
};

}  // namespace

class ShellTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  void firstAppearanceAndFixes() {
    Fixture f;
    f.root->firstAppearance();
    QCOMPARE(f.model.steps, QStringList({"start", "zone 39.9042,116.407"}));
    QCOMPARE(f.source->requests, 0);  // no consent yet: only the agree action asks
    f.model.steps.clear();
    f.root->agreeToPrivacy(true);
    QVERIFY(f.consent.accepted());
    QVERIFY(f.consent.aprsPublicAllowed());
    QCOMPARE(f.source->requests, 1);
    f.source->fix(31.2, 121.5, 12.4);
    QCOMPARE(f.model.steps, QStringList({"zone 31.2,121.5", "position", "track", "passes"}));
    QCOMPARE(f.location.statusText(), QString("31.2000, 121.5000（±12m）"));
    // With consent stored, a later showing asks for the location itself.
    f.root->firstAppearance();
    QCOMPARE(f.source->requests, 2);
  }

  void typedStationOutlivesARestartUntilTheUserAsksForAFix() {
    auto settings = std::make_shared<FreshSettings>();
    {
      Fixture run(QStringList{}, settings);
      QCOMPARE(run.station.sourceText(), StationStore::SOURCE_DEFAULT);
      run.consent.accept(false);
      run.root->firstAppearance();
      velkor::app::satellite::StationViewModel editor;
      editor.setModel(&run.model);
      editor.setTexts("31.2300", "121.4700", "12");
      QVERIFY(editor.save());
      QCOMPARE(editor.sourceText(), StationStore::SOURCE_MANUAL);
      // The fix of the app's own request at start does not move a typed station.
      run.model.steps.clear();
      run.source->fix(40, 116, 10);
      QVERIFY(run.model.steps.isEmpty());
      QCOMPARE(run.model.latitude(), 31.23);
    }
    {
      // The next start begins at the typed station.
      Fixture run(QStringList{}, settings);
      QCOMPARE(run.model.latitude(), 31.23);
      QCOMPARE(run.model.longitude(), 121.47);
      QCOMPARE(run.model.altitudeM(), 12.0);
      QCOMPARE(run.station.source(), StationSource::Manual);
      run.root->firstAppearance();
      QCOMPARE(run.model.steps, QStringList({"start", "zone 31.23,121.47"}));
      run.source->fix(40, 116, 10);
      QCOMPARE(run.model.latitude(), 31.23);
      // A fix the user asks for replaces it, also for later starts.
      run.location.requestLocation();
      run.source->fix(40, 116, 10);
      QCOMPARE(run.model.latitude(), 40.0);
      QCOMPARE(run.station.sourceText(), StationStore::SOURCE_FIX);
      QCOMPARE(run.model.altitudeM(), 12.0);  // a fix carries no altitude
    }
    {
      Fixture run(QStringList{}, settings);
      QCOMPARE(run.model.latitude(), TrackerModel::DEFAULT_LATITUDE);
      QCOMPARE(run.station.source(), StationSource::Default);
    }
    // A stored value that is no station is ignored and left alone.
    for (const QString bad : {"{\"latitude\":95,\"longitude\":1,\"altitudeM\":0}",
                              "{\"latitude\":\"1\",\"longitude\":1,\"altitudeM\":0}", "[1,2,3]", "{"}) {
      settings->defaults->setRawText(StationStore::MANUAL_KEY, bad);
      Fixture run(QStringList{}, settings);
      QCOMPARE(run.model.latitude(), TrackerModel::DEFAULT_LATITUDE);
      QCOMPARE(run.station.source(), StationSource::Default);
      QCOMPARE(settings->defaults->rawText(StationStore::MANUAL_KEY), bad);
    }
  }

  // The editor and the fixes move the station; the tracker refreshes once per move and
  // follows whichever station it was given last.
  void aStationMoveRefreshesTheTrackerOnce() {
    Fixture f;
    f.station.keepManual({31.2, 121.5, 10});
    QCOMPARE(f.model.steps, QStringList({"zone 31.2,121.5", "position", "track", "passes"}));
    f.model.steps.clear();
    f.model.setLatitude(30);                        // a field alone moves nothing else
    QVERIFY(!f.station.acceptFix(40, 116, false));  // the typed station holds
    QVERIFY(f.model.steps.isEmpty());
    QCOMPARE(f.model.latitude(), 30.0);

    StationStore other{*f.s->defaults};
    f.model.setStation(other);
    QCOMPARE(f.model.latitude(), StationStore::DEFAULT_LATITUDE);
    f.station.keepManual({1, 2, 3});
    QVERIFY(f.model.steps.isEmpty());
    QVERIFY(other.acceptFix(5, 6, false));
    QCOMPARE(f.model.steps, QStringList({"zone 5,6", "position", "track", "passes"}));
  }

  void phases() {
    Fixture f;
    QSignalSpy background(f.root.get(), &AppRoot::enteredBackground);
    QSignalSpy active(f.root.get(), &AppRoot::becameActive);
    f.root->handlePhase(AppRoot::Phase::Inactive);
    QVERIFY(!f.scheduler.isScheduled());
    f.root->handlePhase(AppRoot::Phase::Background);
    QVERIFY(f.scheduler.isScheduled());
    QCOMPARE(background.count(), 1);
    f.root->handlePhase(AppRoot::Phase::Active);
    QCOMPARE(active.count(), 1);
  }

  void smokeScenario_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("routes");
    QTest::newRow("detail") << QStringList{"velkor", "-smokeDetail"} << 2;
    QTest::newRow("manage") << QStringList{"velkor", "-smokeManage"} << 1;
    QTest::newRow("other smoke") << QStringList{"velkor", "-smokeX"} << 0;
  }
  void smokeScenario() {
    QFETCH(QStringList, args);
    QFETCH(int, routes);
    Fixture f(args);
    f.root->firstAppearance();
    QVERIFY(f.consent.accepted());
    QVERIFY(!f.consent.aprsPublicAllowed());
    QCOMPARE(f.source->requests, 0);
    // Accepted for this run only.
    QVERIFY(!f.s->defaults->contains(PrivacyConsentStore::ACCEPTED_KEY));
    QTRY_COMPARE(f.root->homePath()->count(), routes);
    // Nothing more follows once the scenario's last step is past.
    QTest::qWait(400);
    QCOMPARE(f.root->homePath()->count(), routes);
    if (routes >= 1) QCOMPARE(f.root->homePath()->routes().at(0), Route::plain(Route::SatelliteManagement));
    if (routes == 2) QCOMPARE(f.root->homePath()->routes().at(1), Route::satellite(Route::SatelliteDetail, 25544));
  }

  void locationRetriesAndGivesUp() {
    ManualSource* source = new ManualSource;
    LocationProvider location(source);
    QCOMPARE(location.statusText(), QString("尚未请求"));
    location.requestLocation();
    QCOMPARE(location.statusText(), QString("定位中…"));
    source->fail(QGeoPositionInfoSource::UpdateTimeoutError);
    source->fail(QGeoPositionInfoSource::UpdateTimeoutError);
    QCOMPARE(location.statusText(), QString("定位中…（等待信号 2/3）"));
    // Only the retry scheduled last runs, 3 s after its failure.
    QTRY_COMPARE_WITH_TIMEOUT(source->requests, 2, 30000);
    QTest::qWait(200);
    QCOMPARE(source->requests, 2);
    source->fail(QGeoPositionInfoSource::UpdateTimeoutError);
    QCOMPARE(location.statusText(), QString("定位中…（等待信号 3/3）"));
    source->fail(QGeoPositionInfoSource::UpdateTimeoutError);
    QCOMPARE(location.statusText(), LocationProvider::GIVEN_UP);
    // Still given up on the next failure; a fix resets the count.
    location.requestLocation();
    source->fail(QGeoPositionInfoSource::UpdateTimeoutError);
    QCOMPARE(location.statusText(), LocationProvider::GIVEN_UP);
    source->fix(1, 2, 3);
    QCOMPARE(location.retryCount(), 0);
    source->fail(QGeoPositionInfoSource::AccessError);
    QCOMPARE(location.statusText(), LocationProvider::DENIED);
    source->fail(QGeoPositionInfoSource::ClosedError);
    QCOMPARE(location.statusText(), QString("定位失败：定位服务已关闭"));
    QVERIFY(location.hasCoordinate());  // the last fix stays
  }

  void noPositionSource() {
    LocationProvider location(nullptr);
    location.requestLocation();
    QCOMPARE(location.statusText(), LocationProvider::NO_SOURCE);
    QVERIFY(!location.hasCoordinate());
  }

  void fixesFromARecordedNmeaLog() {
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    auto* file = new QFile(QString(VELKOR_FIXTURES_DIR) + "/app/two_fixes.nmea", source);
    QVERIFY(file->open(QIODevice::ReadOnly));
    source->setUserEquivalentRangeError(5.0);
    source->setDevice(file);
    LocationProvider location(source);
    QSignalSpy fixed(&location, &LocationProvider::fixed);
    location.requestLocation();
    QTRY_VERIFY_WITH_TIMEOUT(fixed.count() >= 1, 30000);
    QCOMPARE(location.latitude(), 39.9042);
    QCOMPARE(location.longitude(), 116.4074);
    QVERIFY2(location.statusText().startsWith("39.9042, 116.4074（±"), qPrintable(location.statusText()));
  }
};

QTEST_GUILESS_MAIN(ShellTest)
#include "shell_test.moc"
