// The app as a desktop user meets it, in the real window: the consent screen keeps Tab and
// Space to itself (its switches included) until consent is given, the QSO sheet closes on
// Esc as soon as it is open, the APRS settings keep what was typed when Esc leaves them, and
// the satellite list opens at its search field however long the catalogue status is.
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include "app/aprs/aprs_store.h"
#include "app/platform/location_provider.h"
#include "app/qso/qso_store.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/privacy_consent_store.h"
#include "app_fixture.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::app::aprs::AprsStore;

class DesktopUseTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;
  QQuickWindow* window_ = nullptr;

  QQuickItem* find(const char* name) { return window_->findChild<QQuickItem*>(name); }
  QQuickItem* stack() { return find("homeStack"); }
  void settle() { QTRY_VERIFY(!stack()->property("busy").toBool()); }
  QQuickItem* focused() { return window_->activeFocusItem(); }
  void type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(window_, c.toLatin1());
  }
  // Opens `route` on the home tab and waits until it shows.
  QQuickItem* open(const Route& route) {
    NavigationPath& path = *app_.objects().root->homePath();
    path.append(route);
    [&] { QTRY_COMPARE(stack()->property("depth").toInt(), path.count() + 1); }();
    settle();
    return stack()->property("currentItem").value<QQuickItem*>();
  }

 private slots:
  void initTestCase() {
    app_.startAsDesktop();
    PrivacyConsentStore::shared().revoke();
    window_ = app_.openMainWindow();
    QVERIFY(window_);
  }
  void cleanupTestCase() { app_.stop(); }
  void cleanup() { app_.expectNoWarnings(); }

  void tabAndSpaceStayOnTheConsentScreen() {
    QQuickItem* layer = find("consentLayer");
    QTRY_VERIFY(layer->property("active").toBool());
    QQuickItem* tabBar = find("tabBar");
    QQuickItem* policy = find("policySwitch");
    QQuickItem* location = find("locationSwitch");
    QVERIFY(policy && location);
    // Twice round the screen: every stop is on it, and both required switches are among them.
    bool policyReached = false, locationReached = false;
    for (int i = 0; i < 24; ++i) {
      QTest::keyClick(window_, Qt::Key_Tab);
      QQuickItem* at = focused();
      QVERIFY2(at && layer->isAncestorOf(at),
               qPrintable(QString("Tab %1 reached %2").arg(i).arg(at ? at->metaObject()->className() : "nothing")));
      policyReached |= at == policy;
      locationReached |= at == location;
      // Space acts on what has the focus, and on nothing under the screen (the policy
      // sheet and the two required switches are tried below).
      if (at != policy && at != location && at->objectName() != "showPolicyButton")
        QTest::keyClick(window_, Qt::Key_Space);
      QCOMPARE(tabBar->property("currentIndex").toInt(), 0);
    }
    QVERIFY(policyReached && locationReached);
    // Backwards too.
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(window_, Qt::Key_Backtab);
      QVERIFY(layer->isAncestorOf(focused()));
    }

    // The full policy opens over the screen and Esc closes it, and only it.
    auto* sheet = window_->findChild<QObject*>("policySheet");
    find("showPolicyButton")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_, Qt::Key_Space);
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QVERIFY(layer->property("active").toBool());

    // Agreeing by keyboard alone: both switches with Space, then the agree button.
    for (QQuickItem* toggle : {policy, location}) {
      toggle->forceActiveFocus(Qt::TabFocusReason);
      QTest::keyClick(window_, Qt::Key_Space);
      QVERIFY(toggle->property("checked").toBool());
    }
    QQuickItem* agree = find("agreeButton");
    QVERIFY(agree->isEnabled());
    agree->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_, Qt::Key_Space);
    QTRY_VERIFY(PrivacyConsentStore::shared().accepted());
    QTRY_VERIFY(!layer->property("active").toBool());
    QCOMPARE(tabBar->property("currentIndex").toInt(), 0);
    QVERIFY(tabBar->isEnabled());
  }

  void escClosesTheQsoSheetAtOnce() {
    if (!PrivacyConsentStore::shared().accepted()) PrivacyConsentStore::shared().acceptForSession(false);
    QTRY_VERIFY(!find("consentLayer")->property("active").toBool());
    QQuickItem* log = open(Route::plain(Route::QsoLogList));
    auto* sheet = log->findChild<QObject*>("qsoSheet");
    QVERIFY(sheet);
    const int logged = QsoStore::shared().count();
    // Opened by the mouse: no field was clicked, Esc closes it all the same.
    QMetaObject::invokeMethod(log->findChild<QQuickItem*>("newButton"), "clicked");
    QTRY_VERIFY(sheet->property("opened").toBool());
    // Tab stays inside the sheet.
    auto* sheetItem = sheet->property("contentItem").value<QQuickItem*>();
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(window_, Qt::Key_Tab);
      QVERIFY(focused() && sheetItem->isAncestorOf(focused()));
    }
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    // Only the sheet closed; the next Esc leaves the log.
    QCOMPARE(app_.objects().root->homePath()->count(), 1);
    QCOMPARE(QsoStore::shared().count(), logged);
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_COMPARE(app_.objects().root->homePath()->count(), 0);
    settle();
  }

  void aprsSettingsKeepWhatWasTypedWhenLeftWithEsc() {
    AprsStore& store = AprsStore::shared();
    QQuickItem* main = open(Route::plain(Route::AprsMain));
    // A refused connect says why; once the settings are saved that is no longer true.
    QMetaObject::invokeMethod(main->findChild<QQuickItem*>("connectButton"), "clicked");
    QCOMPARE(store.statusText(), QString("请先填写呼号"));

    QQuickItem* settings = open(Route::plain(Route::AprsSettings));
    QQuickItem* call = settings->findChild<QQuickItem*>("callsignField");
    call->forceActiveFocus(Qt::TabFocusReason);
    type("bg2xyz");
    // Upper case as it is typed, under its label.
    QCOMPARE(call->property("text").toString(), QString("BG2XYZ"));
    QQuickItem* comment = settings->findChild<QQuickItem*>("commentField");
    comment->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
    type("hi");
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_COMPARE(app_.objects().root->homePath()->count(), 1);
    QCOMPARE(store.config().callsign, QString("BG2XYZ"));
    QCOMPARE(store.config().comment, QString("hi"));
    QCOMPARE(main->findChild<QQuickItem*>("callsignRow")->property("value").toString(), QString("BG2XYZ"));
    QCOMPARE(store.statusText(), QString("未连接"));
    settle();

    // Opening and leaving without a change stores nothing new.
    store.setSymbol("/", "_");
    open(Route::plain(Route::AprsSettings));
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_COMPARE(app_.objects().root->homePath()->count(), 1);
    QCOMPARE(store.config().symbolCode, QString("_"));
    app_.objects().root->homePath()->truncate(0);
    settle();
  }

  void satelliteListOpensAtItsSearchField() {
    // The status of a catalogue load that failed offline lists every address tried and
    // wraps over many lines in a narrow window.
    TrackerModel* model = app_.objects().model.get();
    if (model->isLoadingSatellites()) QTRY_VERIFY_WITH_TIMEOUT(!model->isLoadingSatellites(), 120000);
    QSignalSpy handled(model, &TrackerModel::catalogAnswerHandled);
    model->loadSatellites(true);
    QTRY_VERIFY_WITH_TIMEOUT(handled.count() > 0 && !model->isLoadingSatellites(), 120000);
    for (const QSize size : {QSize(400, 860), QSize(1100, 800)}) {
      window_->resize(size);
      // Opened from the tools tab, as a user opens it.
      find("tabBar")->setProperty("currentIndex", 1);
      QQuickItem* tools = find("toolsStack");
      app_.objects().root->toolsPath()->append(Route::plain(Route::SatelliteManagement));
      QTRY_COMPARE(tools->property("depth").toInt(), 2);
      QTRY_VERIFY(!tools->property("busy").toBool());
      QQuickItem* page = tools->property("currentItem").value<QQuickItem*>();
      auto* list = page->findChild<QQuickItem*>("satelliteList");
      auto* field = page->findChild<QQuickItem*>("searchField");
      QTRY_VERIFY(list->property("count").toInt() >= 1);
      // At its top, the header laid out with the status.
      QTRY_COMPARE(list->property("contentY").toDouble(), list->property("originY").toDouble());
      QVERIFY(field->mapToScene(QPointF(0, 0)).y() >= 0);
      app_.objects().root->toolsPath()->truncate(0);
      QTRY_COMPARE(tools->property("depth").toInt(), 1);
    }
    find("tabBar")->setProperty("currentIndex", 0);
  }
};

QTEST_MAIN(DesktopUseTest)
#include "desktop_use_test.moc"
