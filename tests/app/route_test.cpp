// Route values: structural equality and hashing, the path the tab stacks mirror, and the
// routes the assistant's screen keys open.
#include "app/shell/route.h"

#include <QSignalSpy>
#include <QtTest>

#include "app/ai/ai_app_facade_impl.h"
#include "app/shell/app_setup.h"
#include "app/shell/navigation_path.h"
#include "app/shell/route_destination.h"

using namespace velkor::app;

class RouteTest : public QObject {
  Q_OBJECT

 private slots:
  void equalityAndHash() {
    // The comparisons below change one field at a time (kind, number, optional mode, flag). Equal
    // routes must also hash equally with the same seed.
    const Route a = Route::satellite(Route::SatelliteDetail, 25544);
    QCOMPARE(a, Route::satellite(Route::SatelliteDetail, 25544));
    QCOMPARE(qHash(a, 7), qHash(Route::satellite(Route::SatelliteDetail, 25544), 7));
    QVERIFY(a != Route::satellite(Route::SatelliteRadar, 25544));
    QVERIFY(a != Route::satellite(Route::SatelliteDetail, 0));
    // An absent mode and an empty mode string are different routes.
    QVERIFY(Route::sstvMain(std::nullopt, false) != Route::sstvMain(QString(""), false));
    QVERIFY(Route::sstvMain(QString("PD-120"), false) != Route::sstvMain(QString("PD-120"), true));
    QCOMPARE(Route::sstvMain(QString("PD-120"), true), Route::sstvMain(QString("PD-120"), true));
    QVERIFY(Route::sstvGallery(true) != Route::sstvGallery(false));
    QSet<Route> all;
    // One plain route per kind. The set must hold 36 distinct routes.
    for (int k = 0; k < Route::CASE_COUNT; ++k) all.insert(Route::plain(static_cast<Route::Kind>(k)));
    QCOMPARE(all.size(), 36);
  }

  void everyCaseHasADestination() {
    for (int k = 0; k < Route::CASE_COUNT; ++k) {
      // Resolving works with both pointer arguments null. A placeholder destination must still
      // carry a non-empty title.
      const Destination d = RouteDestination::resolve(Route::plain(static_cast<Route::Kind>(k)), nullptr, nullptr);
      QVERIFY(d.url.isValid());
      QVERIFY(!d.placeholder || !d.properties.value("title").toString().isEmpty());
    }
  }

  void assistantScreenKeysOpenTheirRoutes() {
    const struct {
      const char* key;
      Route route;
    } cases[] = {
        {"sstv_receive", Route::sstvMain(std::nullopt, true)},
        {"sstv_gallery", Route::sstvGallery(false)},
        {"cw", Route::plain(Route::CwPractice)},
        {"ft8", Route::plain(Route::Ft8Main)},
        {"aprs", Route::plain(Route::AprsMain)},
        {"qso_log", Route::plain(Route::QsoLogList)},
        {"satellite_list", Route::plain(Route::SatelliteManagement)},
        {"reminder_list", Route::plain(Route::ReminderList)},
        {"ai_settings", Route::plain(Route::AiSettings)},
    };
    for (const auto& c : cases) {
      // Each key must resolve to a screen. routeFor then turns that screen into a route that must
      // equal the one listed, including its arguments.
      const auto screen = AiAppFacadeImpl::screenFor(QString::fromLatin1(c.key));
      QVERIFY2(screen, c.key);
      QCOMPARE(routeFor(screen->screen), c.route);
    }
  }

  void pathAppendsAndCuts() {
    NavigationPath path;
    QSignalSpy appended(&path, &NavigationPath::appended);
    QSignalSpy truncated(&path, &NavigationPath::truncated);
    path.append(Route::plain(Route::About));
    // An equal route is appended again, not merged. A QVariant that holds no Route adds nothing
    // and emits no signal.
    path.appendRoute(QVariant::fromValue(Route::plain(Route::About)));  // equal routes stack up
    path.appendRoute(QVariant(5));                                      // not a route: ignored
    QCOMPARE(path.count(), 2);
    QCOMPARE(appended.count(), 2);
    path.removeLast();
    // The truncated signal carries the new count: 2 − 1 = 1.
    QCOMPARE(truncated.at(0).at(0).toInt(), 1);
    path.truncate(5);
    path.removeLast();
    path.removeLast();
    QCOMPARE(path.count(), 0);
    // Across the cut above and the three calls after it, only two truncations are counted, and the
    // path ends empty.
    QCOMPARE(truncated.count(), 2);
  }
};

QTEST_GUILESS_MAIN(RouteTest)
#include "route_test.moc"
