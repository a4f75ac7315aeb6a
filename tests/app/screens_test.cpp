// Every route's screen and the window load offscreen without a single QML warning; the
// window's tabs, stacks and consent layer behave as the shell says. Saves a picture of
// the home screen next to the test binary.
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "app/ai/ai_app_facade_impl.h"
#include "app/platform/app_locale.h"
#include "app/platform/location_provider.h"
#include "app/platform/settings_notice.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/desktop_integration.h"
#include "app/shell/privacy_consent_store.h"
#include "app/shell/route_destination.h"
#include "app_fixture.h"
#include "test_support.h"

using namespace velkor::app;

// ScreensTest keeps one AppFixture for all its slots. initTestCase starts it as a desktop program
// before any other slot runs, so the resolve, objects, takeWarnings and expectNoWarnings calls in
// later slots all act on that one started program and its shared stores.
class ScreensTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;

  // Builds one route for each Route::Kind from 0 up to CASE_COUNT. Kinds where hasNorad is true
  // get satellite 25544 as payload and the rest are plain. Two SSTV routes that carry payloads are
  // added at the end, so those variants are loaded as well.
  static QList<Route> allRoutes() {
    QList<Route> routes;
    for (int k = 0; k < Route::CASE_COUNT; ++k) {
      const auto kind = static_cast<Route::Kind>(k);
      routes.append(Route::hasNorad(kind) ? Route::satellite(kind, 25544) : Route::plain(kind));
    }
    routes.append(Route::sstvMain(QString("PD-120"), true));
    routes.append(Route::sstvGallery(true));
    return routes;
  }

  // Searches every descendant of root for a Quick item with this objectName and returns null when
  // none has it.
  QQuickItem* find(QObject* root, const char* name) { return root->findChild<QQuickItem*>(name); }

 private slots:
  void initTestCase() {
    // This callback is handed to startAsDesktop, so German is the default locale while the program
    // starts up. homeCardShowsAtMostFivePasses then checks that the home date line is still
    // Chinese.
    app_.startAsDesktop([] {
      // As the program starts, on a machine whose own locale is German.
      QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    });
  }

  // Each route resolves to a QML URL and its initial properties, and its screen is created in a
  // bare window. The screen must have a title (only Home may lack one), no real URL may serve two
  // different kinds, and loading it must log no QML warning.
  void everyRouteOpensItsScreen() {
    QQmlEngine engine;
    QQuickWindow window;
    QHash<QUrl, Route::Kind> realScreens;  // a case's payload variants share its screen
    for (const Route& route : allRoutes()) {
      const Destination d = app_.resolve(route);
      QQmlComponent component(&engine, d.url);
      QVERIFY2(!component.isError(), qPrintable(component.errorString()));
      QScopedPointer<QObject> screen(component.createWithInitialProperties(d.properties));
      QVERIFY2(screen, qPrintable(component.errorString()));
      // Parenting the screen to the window's content item puts it in a live scene. processEvents
      // then lets pending work run, so any warnings it raises are collected by takeWarnings below.
      qobject_cast<QQuickItem*>(screen.data())->setParentItem(window.contentItem());
      QCoreApplication::processEvents();
      const QString title = screen->property("title").toString();
      QVERIFY2(!title.isEmpty() || route.kind() == Route::Home, qPrintable(d.url.toString()));
      if (!d.placeholder) {
        // value(url, kind) falls back to the current kind for a URL not seen yet, so this fails
        // only when a URL already recorded under another kind comes up again. The SSTV payload
        // variants pass because they repeat their own kind.
        QVERIFY2(realScreens.value(d.url, route.kind()) == route.kind(), "two routes share a screen");
        realScreens.insert(d.url, route.kind());
      }
      const QStringList w = app_.takeWarnings();
      QVERIFY2(w.isEmpty(),
               qPrintable(QMetaEnum::fromType<Route::Kind>().valueToKey(route.kind()) + QString(": ") + w.join("\n")));
    }
    // 36 is the number of distinct non-placeholder screen URLs that the routes reach.
    QCOMPARE(realScreens.size(), 36);
  }

  void windowTabsStacksAndConsent() {
    QQmlApplicationEngine engine;
    engine.load(QUrl("qrc:/qt-project.org/imports/Velkor/shell/Main.qml"));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().at(0));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(app_.objects().model->isStarted());
    // The window carries the program's icon, drawn from its SVG.
    QVERIFY(!QGuiApplication::windowIcon().pixmap(64).isNull());

    // No consent yet: the consent screen covers everything.
    QQuickItem* consent = find(window, "consentLayer");
    QVERIFY(consent->property("active").toBool());
    QQuickItem* agree = find(window, "agreeButton");
    // Agree stays disabled until both the policy and location switches are checked; the policy
    // switch alone is not enough.
    QVERIFY(!agree->isEnabled());
    find(window, "policySwitch")->setProperty("checked", true);
    QVERIFY(!agree->isEnabled());
    find(window, "locationSwitch")->setProperty("checked", true);
    QVERIFY(agree->isEnabled());
    // invokeMethod emits the button's clicked signal directly, with no mouse input. The store's
    // accepted flag is checked at once, while the layer's active flag is polled with QTRY.
    QMetaObject::invokeMethod(agree, "clicked");
    QVERIFY(PrivacyConsentStore::shared().accepted());
    QCOMPARE(app_.objects().location->statusText(), LocationProvider::NO_SOURCE);
    QTRY_VERIFY(!consent->property("active").toBool());

    // A route for the assistant lands on the home stack while another tab shows.
    QQuickItem* tabs = find(window, "tabBar");
    // Index 2 is not the home tab. The route appended next must still grow the home stack to depth
    // 2 (its root plus one page), and currentIndex must stay at 2.
    tabs->setProperty("currentIndex", 2);
    QQuickItem* home = find(window, "homeStack");
    app_.objects().root->appendHomeRoute(Route::plain(Route::AiAssistant));
    QTRY_COMPARE(home->property("depth").toInt(), 2);
    QCOMPARE(tabs->property("currentIndex").toInt(), 2);
    app_.objects().root->homePath()->removeLast();
    QTRY_COMPARE(home->property("depth").toInt(), 1);
    // The assistant's facade was handed the home tab's navigation when the window appeared.
    QCOMPARE(AiAppFacadeImpl::shared().performAction("open_screen", 0, "ai_settings"),
             std::string("已打开「AI 设置」"));
    QTRY_COMPARE(home->property("depth").toInt(), 2);
    QCOMPARE(app_.objects().root->homePath()->routes().last(), Route::plain(Route::AiSettings));
    app_.objects().root->homePath()->removeLast();
    QTRY_COMPARE(home->property("depth").toInt(), 1);
    QVERIFY(AiAppFacadeImpl::shared().location());

    // Revoking brings the consent screen back at once.
    PrivacyConsentStore::shared().revoke();
    QTRY_VERIFY(consent->property("active").toBool());
    QVERIFY(!find(window, "policySwitch")->property("checked").toBool());
    PrivacyConsentStore::shared().accept(false);
    tabs->setProperty("currentIndex", 0);
    QTRY_VERIFY(!consent->property("active").toBool());

    // The short wait lets the home tab settle before its picture is saved as home.png in
    // VELKOR_TEST_OUTPUT_DIR.
    QTest::qWait(300);
    const QImage shot = window->grabWindow();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QString(VELKOR_TEST_OUTPUT_DIR) + "/home.png"));

    // A settings problem shows above every tab until it is dismissed.
    QQuickItem* notice = find(window, "settingsNotice");
    QVERIFY(!notice->isVisible());
    // The reported notice must become visible and is captured in a second picture. Dismissing it
    // must hide it again, and expectNoWarnings then checks that this whole slot logged no
    // warnings.
    SettingsNotice::report("设置文件无法读取：/x/settings.ini。原文件保持不变；本次运行中的设置更改不会保存。");
    QTRY_VERIFY(notice->isVisible());
    QVERIFY(window->grabWindow().save(QString(VELKOR_TEST_OUTPUT_DIR) + "/settings-notice.png"));
    SettingsNotice::shared().dismiss();
    QTRY_VERIFY(!notice->isVisible());
    app_.expectNoWarnings();
  }

  // Only the home screen is loaded, and it is fed through the shared TrackerModel. With no passes
  // and no search running, noPasses shows; with seven passes, passRows counts five.
  void homeCardShowsAtMostFivePasses() {
    QQmlEngine engine;
    QQuickWindow window;
    const Destination d = app_.resolve(Route::plain(Route::Home));
    QQmlComponent component(&engine, d.url);
    QScopedPointer<QObject> screen(component.createWithInitialProperties(d.properties));
    QVERIFY(screen);
    auto* item = qobject_cast<QQuickItem*>(screen.data());
    item->setParentItem(window.contentItem());
    TrackerModel& model = *app_.objects().model;
    model.setNearbyPasses({});
    model.setSearchingNearby(false);
    QVERIFY(find(item, "noPasses")->isVisible());
    // The weekday and the pass times in Chinese whatever the machine's locale.
    const QString date = find(item, "dateLine")->property("text").toString();
    // The expected weekday is chineseLocale's short day name, which begins with 周. The date line
    // must start with it followed by two spaces, even though the default locale is German.
    const QString weekday = chineseLocale().dayName(QDate::currentDate().dayOfWeek(), QLocale::ShortFormat);
    QVERIFY2(date.startsWith(weekday + "  ") && weekday.startsWith(QString("周")), qPrintable(date));
    std::vector<NearbyPass> passes;
    // Seven passes, more than the five that may show. Their names and AOS times differ by their
    // index, and only the first is marked currently visible.
    for (int i = 0; i < 7; ++i) {
      NearbyPass entry{"SAT-" + std::to_string(i), i, {}};
      entry.pass.aosMs = 1718000000000 + i;
      entry.pass.maxElevationDeg = 7.6;
      entry.pass.isCurrentlyVisible = i == 0;
      passes.push_back(entry);
    }
    model.setSearchingNearby(true);
    model.setNearbyPasses(passes);
    QCOMPARE(find(item, "passRows")->property("count").toInt(), 5);
    QVERIFY(!find(item, "noPasses")->isVisible());
    app_.expectNoWarnings();
  }
};

QTEST_MAIN(ScreensTest)
#include "screens_test.moc"
