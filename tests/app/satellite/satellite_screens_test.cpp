// The satellite screens over a real tracker: a catalogue and transmitters from disk caches,
// orbits computed by the core, no network (the transport holds every request unanswered).
// Each screen loads offscreen without a QML warning; pictures of the detail, radar and map
// screens are saved next to the test binary.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/location_provider.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/satellite/reminder_list_view_model.h"
#include "app/satellite/satellite_detail_view_model.h"
#include "app/satellite/satellite_map_view_model.h"
#include "app/satellite/satellite_radar_view_model.h"
#include "app/satellite/station_store.h"
#include "app/satellite/station_view_model.h"
#include "app/satellite/tle_disk_cache.h"
#include "app/satellite/tracker_model.h"
#include "app/satellite/transmitter_disk_cache.h"
#include "app/shell/app_setup.h"
#include "app/shell/route_destination.h"
#include "core/shared/net/http_transport.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::app::satellite::ReminderListViewModel;
using velkor::app::satellite::SatelliteDetailViewModel;
using velkor::app::satellite::SatelliteMapViewModel;
using velkor::app::satellite::SatelliteRadarViewModel;
using velkor::app::satellite::StationViewModel;
namespace net = velkor::shared::net;

namespace {

// Passes and tracks are worked out on the thread pool: a limit for a machine that hangs.
constexpr int THREAD_TIMEOUT_MS = 60'000;

// NORAD numbers of the two satellites written to the catalogue cache by makeModel; UNKNOWN is in
// neither the catalogue nor the transmitter cache, so screens for it have no elements to compute
// from.
constexpr qint32 ISS = 25544;
constexpr qint32 AO7 = 7530;
constexpr qint32 UNKNOWN = 99999;

// Records every request and answers none unless told to: the tracker then runs on its
// caches alone.
class HeldTransport : public net::HttpTransport {
 public:
  // The timeout argument is ignored and the callback is only stored, so a request stays unanswered
  // until answer() picks it out; the URL is recorded twice, once for counting and once beside its
  // callback.
  void get(const std::string& url, std::int32_t, Callback callback) override {
    urls.append(QString::fromStdString(url));
    held.emplace_back(QString::fromStdString(url), std::move(callback));
  }
  // Answers the first held request whose URL contains `part` with 200 and `body`.
  bool answer(const QString& part, const std::string& body) {
    // Held requests are searched in arrival order, so with several matching requests the oldest is
    // answered first; returns false when none matches.
    for (auto it = held.begin(); it != held.end(); ++it) {
      if (!it->first.contains(part)) continue;
      // The callback is moved out and its entry erased before it runs, so a new request made from
      // inside the callback can grow the list without touching a dead iterator.
      const Callback callback = std::move(it->second);
      held.erase(it);
      net::HttpResponse response;
      response.status = 200;
      response.body = body;
      callback(response);
      return true;
    }
    return false;
  }
  // Requests still waiting for an answer; each leaves this list when answered.
  std::vector<std::pair<QString, Callback>> held;
  // Counts by substring over every URL ever requested, answered or not, so the number only grows
  // for the life of this transport.
  int count(const QString& part) const {
    int n = 0;
    for (const auto& u : urls) n += u.contains(part) ? 1 : 0;
    return n;
  }
  // Never pruned; makeModel builds a new transport for each tracker, which is what restarts the
  // counts between cases.
  QStringList urls;
};

// Builds one cached transmitter record; uplink 0 stands for a downlink-only transmitter, as the
// SSTV entry below uses it.
velkor::shared::Transmitter radio(qint32 norad, std::string name, qint64 down, qint64 up, std::string mode,
                                  std::string status = "active", bool inverted = false) {
  velkor::shared::Transmitter t;
  t.norad = norad;
  t.name = std::move(name);
  t.downlinkHz = down;
  t.uplinkHz = up;
  t.mode = std::move(mode);
  t.status = std::move(status);
  t.inverted = inverted;
  return t;
}

}  // namespace

class SatelliteScreensTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Kept apart from the cache folder so that wiping caches in makeModel leaves the settings files
  // alone.
  QTemporaryDir settingsDir_;
  // Collects warnings for the whole run; expectNoWarnings drains it, so each check sees only what
  // was raised since the previous one.
  std::unique_ptr<velkor::test::WarningCollector> warnings_;
  std::unique_ptr<UserDefaults> defaults_;
  std::unique_ptr<ReminderSettingsStore> reminderSettings_;
  std::unique_ptr<NotificationManager> notifications_;
  std::unique_ptr<BackgroundReminderScheduler> scheduler_;
  std::shared_ptr<HeldTransport> transport_;
  std::unique_ptr<LocationProvider> location_;
  // Declared last so it is destroyed first, before the reminder store, notification manager and
  // scheduler it holds references to.
  std::unique_ptr<TrackerModel> model_;

  // A fresh tracker over the cache folder; transmitters only when `withTransmitters`.
  void makeModel(bool withTransmitters) {
    // The old tracker goes before its cache folder is removed and rewritten underneath it.
    model_.reset();
    // Removing and recreating the folder leaves exactly the caches written below, so a previous
    // case's transmitters never leak into one built without them.
    QDir(dir_.path()).removeRecursively();
    QDir().mkpath(dir_.path());
    // ISS uses the tracker's own fallback elements; AO-7 gets a fixed element set of its own.
    const std::vector<velkor::data::satellite::tle::TleRecord> records{
        {"ISS (ZARYA)", ISS, TrackerModel::fallbackTle().line1, TrackerModel::fallbackTle().line2},
        {"AO-7", AO7, "1 07530U 74089B   24001.13411111 -.00000035  00000-0  10000-3 0  9993",
         "2 07530 101.9973 175.0547 0012283 316.7012 164.9318 12.53690327256543"}};
    // Stamped with the current time when saved.
    QVERIFY(TleDiskCache("tle-cache.json", dir_.path()).save(records, QDateTime::currentMSecsSinceEpoch()));
    if (withTransmitters) {
      // Three ISS transmitters, one of them inactive, which is where detailScreen's 2 of 3 active
      // comes from; AO-7's single entry is inverted and never appears in the ISS list.
      QVERIFY(TransmitterDiskCache("transmitters-cache.json", dir_.path())
                  .save({radio(ISS, "FM voice", 145800000, 145990000, "FM"),
                         radio(ISS, "APRS", 145825000, 145825000, "AFSK", "inactive"),
                         radio(ISS, "SSTV", 145800000, 0, "SSTV"),
                         radio(AO7, "Mode B", 145950000, 432150000, "USB", "active", true)}));
    }
    // A fresh transport per tracker, so request counts start from zero after every makeModel.
    transport_ = std::make_shared<HeldTransport>();
    TrackerEnvironment env;
    env.hosts = net::ServiceHosts{};
    env.transport = transport_;
    env.networkThread = false;  // the held answers are given on the GUI thread
    env.defaults = defaults_.get();
    env.cacheDirectory = dir_.path();
    // The tracker keeps references to the reminder store, notification manager and scheduler made
    // once in initTestCase.
    model_ = std::make_unique<TrackerModel>(*reminderSettings_, *notifications_, *scheduler_, env);
  }

  // The tracker as the app runs it: caches restored, the default satellite selected,
  // its passes searched.
  void startModel() {
    model_->start();
    // start is expected to select a default satellite on its own.
    QVERIFY(model_->selectedNorad());
    // Pass search and track both run on the thread pool; waiting for both means the screens open
    // with data already in place.
    QTRY_VERIFY_WITH_TIMEOUT(!model_->isSearchingPass(), THREAD_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!model_->track().empty(), THREAD_TIMEOUT_MS);
  }

  // Members are destroyed in reverse order: the page before the window it is drawn in. The engine
  // is not owned and must outlive the Screen, as each test's local engine does.
  struct Screen {
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> page;
    QQmlEngine* engine = nullptr;
    template <class T>
    T* child(const char* name) const {
      // Searches the page's whole object tree by objectName and gives null when nothing matches.
      return page->findChild<T*>(name);
    }
  };

  // Opens the screen of `route` the way the tab stacks do, in a phone-shaped window.
  Screen open(QQmlEngine& engine, const Route& route) {
    Screen s;
    s.engine = &engine;
    // Resolves the route into a QML URL and initial properties exactly as the app's navigation
    // does.
    const Destination d = RouteDestination::resolve(route, model_.get(), location_.get());
    QQmlComponent component(&engine, d.url);
    // Initial properties are applied while the object is created, so the page never runs with them
    // unset.
    if (component.isReady()) s.page.reset(component.createWithInitialProperties(d.properties));
    // A placeholder destination or a failed load stops the whole run with the component's error
    // text, since no later check could mean anything.
    if (d.placeholder || !s.page) {
      qFatal("%s: %s", qPrintable(d.url.toString()), qPrintable(component.errorString()));
    }
    s.window = std::make_unique<QQuickWindow>();
    // 400 by 860 is the phone-shaped size every picture and layout check here assumes.
    s.window->resize(400, 860);
    auto* item = qobject_cast<QQuickItem*>(s.page.get());
    // Only the visual parent is set; ownership stays with Screen::page.
    item->setParentItem(s.window->contentItem());
    item->setSize(QSizeF(400, 860));
    s.window->show();
    // One turn of the event loop lets the shown window handle its queued first events before the
    // test reads the page.
    QCoreApplication::processEvents();
    return s;
  }

  void expectNoWarnings(const char* where) {
    const QStringList w = warnings_->take();
    // All collected warnings are joined into the failure message so the output shows every one.
    QVERIFY2(w.isEmpty(), qPrintable(QString(where) + ": " + w.join("\n")));
  }

  // `height` shows more of a long screen than the window holds.
  void savePicture(const Screen& s, const QString& name, int height = 860) {
    // Window and page are resized together; otherwise the page would keep its old height inside a
    // taller window.
    s.window->resize(400, height);
    qobject_cast<QQuickItem*>(s.page.get())->setHeight(height);
    // The short wait lets the scene re-render at the new size before it is grabbed.
    QTest::qWait(50);
    const QImage image = s.window->grabWindow();
    QVERIFY(!image.isNull());
    // VELKOR_TEST_OUTPUT_DIR is a string literal joined at compile time with the slash.
    QVERIFY(image.save(QStringLiteral(VELKOR_TEST_OUTPUT_DIR "/") + name + ".png"));
  }

 private slots:
  void initTestCase() {
    // Created first so that warnings raised during the rest of setup are caught too.
    warnings_ = std::make_unique<velkor::test::WarningCollector>();
    velkor::test::enterTestMode();
    // The style is set before any QML engine exists, then the app's types are registered before
    // any screen is loaded.
    QQuickStyle::setStyle("Material");
    registerAppTypes();
    defaults_ = std::make_unique<UserDefaults>(settingsDir_.filePath("settings.ini"));
    // Both the test's defaults and the standard defaults point into the temporary settings folder,
    // keeping the user's real settings untouched.
    UserDefaults::resetStandard(settingsDir_.filePath("standard.ini"));
    reminderSettings_ = std::make_unique<ReminderSettingsStore>(*defaults_);
    // No notification service on this bus: nothing is ever shown.
    notifications_ = std::make_unique<NotificationManager>(QDBusConnection::sessionBus(),
                                                           QStringLiteral("org.velkor.test.NoNotifications"));
    scheduler_ = std::make_unique<BackgroundReminderScheduler>(*defaults_, *notifications_);
    // The location provider gets a null argument here.
    location_ = std::make_unique<LocationProvider>(nullptr);
  }

  // Releases the last case's tracker when the run ends.
  void cleanupTestCase() { model_.reset(); }

  void detailScreen() {
    makeModel(true);
    startModel();
    QQmlEngine engine;
    Screen s = open(engine, Route::satellite(Route::SatelliteDetail, ISS));
    auto* view = s.child<SatelliteDetailViewModel>("detailViewModel");
    QVERIFY(view);
    view->appear();
    QCOMPARE(s.page->property("title").toString(), QString("ISS (ZARYA)"));
    QVERIFY(view->hasPosition());
    QVERIFY(view->hasPass());
    // Of the three ISS transmitters only APRS is inactive: 2 active out of 3.
    QCOMPARE(view->activeCountText(), QString("2/3"));
    QVERIFY(view->supportsSstv());
    QCOMPARE(view->sstvPreset().toString(), QString("PD-120"));
    QVERIFY(view->downlinkText().endsWith(" MHz"));
    // Only the ISS's three are listed; AO-7's entry is left out.
    QCOMPARE(view->transmitters().size(), 3);
    // Hertz shown as megahertz with three decimals: 145800000 gives 145.800 and 145990000 gives
    // 145.990, followed by the mode.
    QCOMPARE(view->transmitters()[0].toMap()["frequencyText"].toString(),
             QString("RX 145.800 MHz  TX 145.990 MHz  FM"));
    QVERIFY(s.child<QQuickItem>("livePanel")->isVisible());
    QVERIFY(!s.child<QQuickItem>("waitingCard")->isVisible());
    QVERIFY(s.child<QQuickItem>("sstvCard")->isVisible());
    expectNoWarnings("detail");
    // A height of 1640 captures the whole long detail screen in one picture.
    savePicture(s, "satellite_detail", 1640);
    expectNoWarnings("detail picture");
  }

  // Pushed onto a tab's stack, each screen selects its satellite when it comes on screen.
  void pushedScreensSelectTheirSatellite() {
    // No start here: only the cached catalogue is restored, so nothing is selected until a screen
    // comes on screen.
    makeModel(false);
    model_->restoreCachedSatellites();
    QQmlEngine engine;
    QQmlComponent stackComponent(&engine);
    // A bare StackView with the pushScreen function the tab stacks provide.
    stackComponent.setData(
        "import QtQuick.Controls\nStackView { width: 400; height: 860\n"
        "function pushScreen(url, properties) { push(url, properties) } }",
        QUrl());
    std::unique_ptr<QObject> stack(stackComponent.create());
    QVERIFY(stack);
    QQuickWindow window;
    qobject_cast<QQuickItem*>(stack.get())->setParentItem(window.contentItem());
    for (const auto kind : {Route::SatelliteDetail, Route::SatelliteRadar, Route::SatelliteMap}) {
      // Each push targets whichever satellite is not selected, so every screen has to change the
      // selection for the wait below to pass.
      const qint32 norad = model_->selectedNorad() == ISS ? AO7 : ISS;
      const Destination d = RouteDestination::resolve(Route::satellite(kind, norad), model_.get(), location_.get());
      QMetaObject::invokeMethod(stack.get(), "pushScreen", Q_ARG(QVariant, QVariant(d.url)),
                                Q_ARG(QVariant, QVariant(d.properties)));
      // Waited for, since selection happens when the pushed page comes on screen, not when push
      // returns.
      QTRY_COMPARE(model_->selectedNorad().value_or(0), norad);
    }
    expectNoWarnings("pushed screens");
  }

  void detailOfAnotherSatelliteWaits() {
    makeModel(false);
    startModel();
    // The detail view below is for the ISS while AO-7 stays selected.
    model_->selectSatellite(AO7);
    SatelliteDetailViewModel view;
    view.setModel(model_.get());
    view.setNorad(ISS);
    // While another satellite is selected nothing of it is shown as this one's.
    QVERIFY(!view.hasPosition());
    QVERIFY(!view.hasPass());
    // The no-pass and no-data placeholder texts are expected instead of AO-7's values.
    QCOMPARE(view.countdownText(), QString("48 小时内无过境"));
    QCOMPARE(view.downlinkText(), QString("数据不可用"));
    QVERIFY(!view.eclipsed());
    // Coming back selects it again.
    view.appear();
    QCOMPARE(model_->selectedNorad().value_or(0), ISS);
    // Holds right after appear, with no wait, because the ISS position is available once it is
    // selected again.
    QVERIFY(view.hasPosition());
  }

  void detailTransmitterFetchOnAppear() {
    makeModel(false);
    // No transmitter cache was written, so selecting AO-7 has to fetch them; the held transport
    // never answers.
    model_->restoreCachedSatellites();
    SatelliteDetailViewModel view;
    view.setModel(model_.get());
    view.setNorad(AO7);
    const int before = transport_->count("transmitters");
    view.appear();
    QCOMPARE(model_->selectedNorad().value_or(0), AO7);
    QVERIFY(model_->isTransmittersLoading());
    const int fetches = transport_->count("transmitters");
    QVERIFY(fetches > before);
    QVERIFY(view.transmittersLoading());
    // Nothing has arrived yet, so the counts are zero of zero.
    QCOMPARE(view.activeCountText(), QString("0/0"));
    QVERIFY(!view.hasActiveTransmitter());
    // A fetch is running: coming on screen again starts none, nor re-selects.
    QSignalSpy selections(model_.get(), &TrackerModel::selectedNoradChanged);
    view.appear();
    QCOMPARE(transport_->count("transmitters"), fetches);
    QCOMPARE(selections.count(), 0);

    // With transmitters known for any satellite, none is fetched either.
    makeModel(true);
    model_->start();
    const int started = transport_->count("transmitters");
    SatelliteDetailViewModel other;
    other.setModel(model_.get());
    other.setNorad(UNKNOWN);
    // The transmitter cache holds entries for other satellites, so an unknown number is not
    // fetched either.
    other.appear();
    QCOMPARE(transport_->count("transmitters"), started);
    // With no catalogue entry the screen falls back to generic titles built from the number.
    QCOMPARE(other.title(), QString("卫星详情"));
    QCOMPARE(other.headerTitle(), QString("NORAD 99999"));
    QCOMPARE(other.noradText(), QString("#99999"));
    QCOMPARE(model_->selectedNorad().value_or(0), UNKNOWN);
    QVERIFY(!other.hasPosition());
    QVERIFY(!other.supportsSstv());
    QCOMPARE(other.transmitterEmptyText(), QString("该卫星暂无转发器记录"));
  }

  void detailKeepsRoomForTransmittersOnTheirWay() {
    // Without a transmitter cache, AO-7's fetch stays held until answer is called below.
    makeModel(false);
    startModel();
    QQmlEngine engine;
    Screen s = open(engine, Route::satellite(Route::SatelliteDetail, AO7));
    auto* view = s.child<SatelliteDetailViewModel>("detailViewModel");
    view->appear();
    QVERIFY(view->transmittersLoading());
    QTRY_VERIFY(view->hasPosition());
    // AO-7's next pass fills the countdown card above; measured once the screen has been told
    // (the view passes the tracker's changes on queued) and laid out.
    QTRY_VERIFY_WITH_TIMEOUT(view->hasPass(), THREAD_TIMEOUT_MS);
    QCoreApplication::processEvents();
    // layOut is asked to report success; the position is read only after layout has settled.
    QVERIFY(velkor::test::layOut(*s.window));
    auto* below = s.child<QQuickItem>("sunlightCard");
    // The sunlight card's top edge in scene coordinates, measured while the transmitters are still
    // loading.
    const double before = below->mapToScene(QPointF(0, 0)).y();
    // Two AO-7 transmitters in the JSON shape the fetch expects; the second has no uplink field.
    QVERIFY(transport_->answer("transmitters",
                               R"([{"norad_cat_id": 7530, "description": "Mode B", "downlink_low": 145950000,
                                    "uplink_low": 432150000, "mode": "USB", "status": "active", "invert": true},
                                   {"norad_cat_id": 7530, "description": "Beacon", "downlink_low": 145975000,
                                    "mode": "CW", "status": "active"}])"));
    // Waited for, since the view takes the tracker's changes queued.
    QTRY_COMPARE(view->transmitters().size(), 2);
    QCoreApplication::processEvents();
    QVERIFY(velkor::test::layOut(*s.window));
    // An unchanged top edge means the room kept while loading matched the list that arrived.
    QCOMPARE(below->mapToScene(QPointF(0, 0)).y(), before);
    expectNoWarnings("detail transmitters");
  }

  void favouriteStarTogglesBack() {
    makeModel(false);
    SatelliteDetailViewModel view;
    view.setModel(model_.get());
    view.setNorad(AO7);
    // Whatever the stored state is at the start, two toggles must return to it.
    const bool before = view.isFavorite();
    view.toggleFavorite();
    QCOMPARE(view.isFavorite(), !before);
    view.toggleFavorite();
    QCOMPARE(view.isFavorite(), before);
  }

  void radarScreen() {
    makeModel(false);
    startModel();
    // AO-7 is selected and its track computed before the ISS radar opens, so AO-7's data is
    // present but must not be shown as the ISS's.
    model_->selectSatellite(AO7);
    QTRY_VERIFY_WITH_TIMEOUT(!model_->track().empty(), THREAD_TIMEOUT_MS);
    QQmlEngine engine;
    Screen s = open(engine, Route::satellite(Route::SatelliteRadar, ISS));
    auto* view = s.child<SatelliteRadarViewModel>("radarViewModel");
    QVERIFY(view);
    QVERIFY(!view->hasPosition());
    // The waiting text shows until the radar has a position of its own.
    QVERIFY(s.child<QQuickItem>("waitingText")->isVisible());
    view->appear();
    QCOMPARE(model_->selectedNorad().value_or(0), ISS);
    // Selecting the ISS starts a new pass search; the position is checked only once it ends.
    QTRY_VERIFY_WITH_TIMEOUT(!model_->isSearchingPass(), THREAD_TIMEOUT_MS);
    QVERIFY(view->hasPosition());
    // Screens redraw once per event-loop turn.
    QTRY_VERIFY(!s.child<QQuickItem>("waitingText")->isVisible());
    // Elevation is shown with one decimal and a degree sign after the prefix text.
    QCOMPARE(view->elevationText(), "仰角 " + QString::asprintf("%.1f°", model_->position()->elevationDeg));
    // The radar draws the tracker's track point for point.
    QCOMPARE(view->track().size(), qsizetype(model_->track().size()));
    expectNoWarnings("radar");
    savePicture(s, "satellite_radar");
  }

  void mapScreenFollowsTheTrackContent() {
    makeModel(false);
    startModel();
    QQmlEngine engine;
    Screen s = open(engine, Route::satellite(Route::SatelliteMap, ISS));
    auto* view = s.child<SatelliteMapViewModel>("mapViewModel");
    QVERIFY(view);
    view->appear();
    QVERIFY(view->hasPosition());
    // The map item may appear a little after the page, so its existence is waited for.
    QTRY_VERIFY(s.child<QQuickItem>("groundTrackMap"));
    auto* map = s.child<QQuickItem>("groundTrackMap");
    QVERIFY(!view->segments().isEmpty());
    // One polyline on the map for each segment the view model gives.
    QCOMPARE(map->property("polylines").toList().size(), view->segments().size());
    QCOMPARE(map->property("markerTitle").toString(), QString("ISS (ZARYA)"));
    QVERIFY(s.child<QQuickItem>("subpointText")->property("text").toString().startsWith("星下点 "));
    QVERIFY(s.child<QQuickItem>("coverageText")->property("text").toString().startsWith("覆盖半径约 "));
    // Opened on the satellite with the 60° × 80° span.
    QVERIFY(qAbs(map->property("centerLatitude").toDouble() - view->subLatitude()) < 0.5);
    expectNoWarnings("map");
    savePicture(s, "satellite_map");

    // A later track has as many points as the one drawn; the map must still follow it.
    const auto oldTrack = model_->track();
    const QVariantList oldLines = map->property("polylines").toList();
    QSignalSpy segments(view, &SatelliteMapViewModel::segmentsChanged);
    // More than a second passes so that the refreshed track is computed from a later time; the
    // checks that follow rely on it differing.
    QTest::qWait(1100);
    model_->refreshTrack();
    QTRY_VERIFY_WITH_TIMEOUT(model_->track() != oldTrack, THREAD_TIMEOUT_MS);
    // Same length as before: a change of content alone must reach the map, not only a change in
    // the number of points.
    QCOMPARE(model_->track().size(), oldTrack.size());
    QTRY_VERIFY(segments.count() >= 1);
    QTRY_VERIFY(map->property("polylines").toList() != oldLines);

    // Panning away and tapping the button brings the satellite back to the centre.
    QMetaObject::invokeMethod(map, "setRegion", Q_ARG(double, -40.0), Q_ARG(double, -60.0), Q_ARG(double, 60.0),
                              Q_ARG(double, 80.0), Q_ARG(bool, false));
    view->recenter();
    // Centred again within half a degree of the subpoint longitude.
    QTRY_VERIFY(qAbs(map->property("centerLongitude").toDouble() - view->subLongitude()) < 0.5);
    expectNoWarnings("map recentre");
  }

  void mapWaitsForAPosition() {
    makeModel(false);
    // Only the cached catalogue is restored, and AO-7 is selected before the screen for the
    // unknown number opens.
    model_->restoreCachedSatellites();
    model_->selectSatellite(AO7);
    QQmlEngine engine;
    Screen s = open(engine, Route::satellite(Route::SatelliteMap, UNKNOWN));
    auto* view = s.child<SatelliteMapViewModel>("mapViewModel");
    // The tracker publishes the new selection before it drops AO-7's position: the screen
    // must not take that position for this satellite's, not even for a moment.
    QSignalSpy loaderSwitches(s.child<QQuickItem>("mapLoader"), SIGNAL(activeChanged()));
    view->appear();
    // A short wait lets queued notifications from the selection change arrive before the counts
    // are read.
    QTest::qWait(20);
    QCOMPARE(loaderSwitches.count(), 0);
    QCOMPARE(model_->selectedNorad().value_or(0), UNKNOWN);
    QVERIFY(!view->hasPosition());
    QVERIFY(s.child<QQuickItem>("emptyState")->isVisible());
    // The loader never created its map item.
    QVERIFY(!s.child<QQuickItem>("mapLoader")->property("item").value<QObject*>());
    QCOMPARE(view->markerTitle(), QString("未选择卫星"));
    expectNoWarnings("empty map");
  }

  void reminderListTakesNumberAndNameAtTheTap() {
    makeModel(false);
    startModel();
    QVERIFY(!model_->passes().empty());
    std::function<void(bool)> pendingAnswer;
    struct Call {
      QString name;
      qint32 norad;
      qint64 aosMs;
      double lead;
    };
    QList<Call> calls;
    bool accept = true;
    // The first callback keeps the permission answer so the test can give it later; the second
    // records each reminder and reports accept; the third gives a lead of 5.
    ReminderListViewModel view([&](std::function<void(bool)> done) { pendingAnswer = std::move(done); },
                               [&](const QString& name, qint32 norad, qint64 aosMs, double lead) {
                                 calls.append({name, norad, aosMs, lead});
                                 return accept;
                               },
                               [] { return qint64(5); });
    view.setModel(model_.get());
    QCOMPARE(view.headerText(), QString("当前卫星 · ISS (ZARYA)"));
    QCOMPARE(view.rows().size(), qsizetype(model_->passes().size()));
    // The first ISS pass; its AOS time identifies the reminder.
    const qint64 aos = model_->passes().front().aosMs;

    // The selection changes while the permission is asked: the reminder stays the ISS's.
    view.scheduleReminder(aos);
    model_->selectSatellite(AO7);
    QVERIFY(pendingAnswer);
    pendingAnswer(true);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].norad, ISS);
    QCOMPARE(calls[0].name, QString("ISS (ZARYA)"));
    QCOMPARE(calls[0].aosMs, aos);
    // A lead of 5 arrives as 300, that is 5 times 60.
    QCOMPARE(calls[0].lead, 300.0);
    QCOMPARE(view.message(), QString("已设提醒（AOS 前 5 分钟）"));
    // Reminders are identified by their AOS time in milliseconds.
    QVERIFY(view.scheduledIds().contains(aos));

    // Too late for the lead time: the bell stays hollow.
    QTRY_VERIFY_WITH_TIMEOUT(!model_->isSearchingPass(), THREAD_TIMEOUT_MS);
    QVERIFY(!model_->passes().empty());
    const qint64 ao7Aos = model_->passes().front().aosMs;
    // The scheduling callback now refuses, which the view reports as too late for the lead time.
    accept = false;
    view.scheduleReminder(ao7Aos);
    pendingAnswer(true);
    QCOMPARE(view.message(), QString("这次过境来不及提醒"));
    QVERIFY(!view.scheduledIds().contains(ao7Aos));

    // A refused permission never reaches the scheduling callback: the call count stays at two.
    view.scheduleReminder(ao7Aos);
    pendingAnswer(false);
    QCOMPARE(view.message(), QString("通知不可用：请确认桌面的通知服务已开启"));
    QCOMPARE(calls.size(), 2);

    // No satellite selected: a tap does nothing at all.
    pendingAnswer = nullptr;
    model_->setSelectedNorad(std::nullopt);
    QCOMPARE(view.headerText(), QString("当前卫星 · 未选择卫星"));
    view.scheduleReminder(ao7Aos);
    QVERIFY(!pendingAnswer);
  }

  void reminderListScreen() {
    makeModel(false);
    startModel();
    QQmlEngine engine;
    Screen s = open(engine, Route::plain(Route::ReminderList));
    auto* view = s.child<ReminderListViewModel>("reminderViewModel");
    QVERIFY(view);
    // One row in the list for each pass the tracker knows.
    QCOMPARE(s.child<QQuickItem>("passRows")->property("count").toInt(), int(model_->passes().size()));
    QVERIFY(!s.child<QQuickItem>("emptyText")->isVisible());
    // The app's notification manager sees no service here.
    view->scheduleReminder(model_->passes().front().aosMs);
    QTRY_COMPARE(view->message(), QString("通知不可用：请确认桌面的通知服务已开启"));
    QVERIFY(s.child<QQuickItem>("messageText")->isVisible());
    expectNoWarnings("reminders");
    savePicture(s, "reminder_list");
  }

  void stationEditorAndLocationScreen() {
    // No start: the screen shows the tracker's default station, and no zone has been computed yet.
    makeModel(false);
    QQmlEngine engine;
    Screen s = open(engine, Route::plain(Route::LocationDetail));
    auto* view = s.child<StationViewModel>("stationViewModel");
    QVERIFY(view);
    QCOMPARE(view->gridText(), QString("—"));
    QCOMPARE(view->cqZoneText(), QString("未知"));
    QCOMPARE(view->ituZoneText(), QString("未知"));
    QCOMPARE(view->latitudeValue(), QString("39.9042°"));
    QCOMPARE(view->altitudeValue(), QString("50 m"));

    // fillIfEmpty copies the station's values into the empty text fields.
    view->fillIfEmpty();
    QCOMPARE(view->property("latitudeText").toString(), QString("39.9042"));
    QCOMPARE(view->property("longitudeText").toString(), QString("116.4074"));
    QCOMPARE(view->property("altitudeText").toString(), QString("50"));

    // Refused entries write nothing.
    QSignalSpy latitude(model_.get(), &TrackerModel::latitudeChanged);
    QSignalSpy altitude(model_.get(), &TrackerModel::altitudeMChanged);
    // Rejected cases: a comma as decimal mark, latitude 91, longitude -180.5, NaN and infinity, an
    // empty latitude, and an altitude that is text or NaN.
    for (const auto& [lat, lon, alt] : {std::tuple{"39,9", "116.4", ""},
                                        {"91", "0", ""},
                                        {"0", "-180.5", ""},
                                        {"nan", "0", ""},
                                        {"0", "inf", ""},
                                        {"", "0", ""},
                                        {"10", "10", "abc"},
                                        {"10", "10", "nan"}}) {
      view->setTexts(lat, lon, alt);
      QVERIFY(!view->save());
      QVERIFY(!view->errorMessage().isEmpty());
    }
    // The last case rejected was an altitude, so its message is the one left.
    QCOMPARE(view->errorMessage(), QString("海拔格式不对"));
    QCOMPARE(latitude.count(), 0);
    QCOMPARE(altitude.count(), 0);
    QCOMPARE(model_->latitude(), TrackerModel::DEFAULT_LATITUDE);

    // A good entry is written and everything that depends on the station follows.
    view->setTexts("31.2304", "121.4737", "");
    QVERIFY(view->save());
    QCOMPARE(model_->latitude(), 31.2304);
    QCOMPARE(model_->longitude(), 121.4737);
    QCOMPARE(model_->altitudeM(), 0.0);
    QCOMPARE(view->altitudeValue(), QString("0 m"));
    QVERIFY(model_->zone());
    QCOMPARE(view->gridText(), QString::fromStdString(model_->zone()->grid));
    // Maidenhead locator for 31.2304, 121.4737: field letters P and M, then square digits 0 and 1.
    QVERIFY(view->gridText().startsWith("PM01"));
    QCOMPARE(view->cqZoneText(), QString::number(model_->zone()->cqZone));
    // The screen says the station was typed by hand, and the settings keep it.
    QTRY_COMPARE(s.child<QQuickItem>("sourceRow")->property("value").toString(), StationStore::SOURCE_MANUAL);
    QCOMPARE(model_->station().manualStation()->latitude, 31.2304);

    // A new editor starts from the station, without the last message.
    QMetaObject::invokeMethod(s.child<QObject>("stationEditor"), "open");
    QTRY_VERIFY(s.child<QQuickItem>("latitudeField") && s.child<QQuickItem>("latitudeField")->isVisible());
    QCOMPARE(s.child<QQuickItem>("latitudeField")->property("text").toString(), QString("31.2304"));
    // The saved altitude of 0 comes back as the field text.
    QCOMPARE(s.child<QQuickItem>("altitudeField")->property("text").toString(), QString("0"));
    QVERIFY(!s.child<QQuickItem>("errorText")->isVisible());
    expectNoWarnings("location");
    savePicture(s, "station_editor");
  }
};

// QTEST_MAIN sets up the application object and runs every private slot in declaration order; the
// moc include supplies the meta-object this QObject needs.
QTEST_MAIN(SatelliteScreensTest)
#include "satellite_screens_test.moc"
