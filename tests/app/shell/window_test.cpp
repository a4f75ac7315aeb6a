// The window as a desktop user drives it: Esc and Alt+Left go back one screen (closing
// what a screen shows on top first), the station editor saves on Enter, rows take the focus
// with Tab and open with Enter or Space, and a wide window keeps a readable column, centred.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "app/platform/location_provider.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/desktop_integration.h"
#include "app/shell/privacy_consent_store.h"
#include "app/theme/theme_store.h"
#include "app_fixture.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::findItem;

// One window is loaded for the whole case; init() puts it back to a narrow size with both stacks
// at their root before each test, so the tests can run in any order.
class WindowTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  // Borrowed from the engine's root objects, and valid only while engine_ lives.
  QQuickWindow* window_ = nullptr;

  QQuickItem* find(const char* name) { return window_->findChild<QQuickItem*>(name); }
  QQuickItem* stack(const char* name) { return find(name); }
  QQuickItem* top(const char* stackName) { return stack(stackName)->property("currentItem").value<QQuickItem*>(); }
  int depth(const char* stackName) { return stack(stackName)->property("depth").toInt(); }
  // Waits for the stack's transition to end, so the next key or lookup meets the screen that
  // finished on top.
  void settle(const char* stackName) { QTRY_VERIFY(!stack(stackName)->property("busy").toBool()); }
  // Sends each character as a Latin-1 key, which covers the digits and dot typed here, such as
  // "31.5".
  void type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(window_, c.toLatin1());
  }
 private slots:
  void initTestCase() {
    app_.startAsDesktop();
    PrivacyConsentStore::shared().acceptForSession(false);
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->load(QUrl("qrc:/qt-project.org/imports/Velkor/shell/Main.qml"));
    QCOMPARE(engine_->rootObjects().size(), 1);
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().at(0));
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // The tests below drive the app by keyboard focus, so the window is made active before any of
    // them runs.
    window_->requestActivate();
    QTRY_VERIFY(window_->isActive());
  }
  void cleanupTestCase() {
    // The engine and its window go first, while the fixture's objects they were loaded against
    // still exist.
    engine_.reset();
    app_.stop();
  }
  void init() {
    // The wide-window test resizes to 1400 × 900; this restores the narrow size for the next test.
    window_->resize(400, 860);
    find("tabBar")->setProperty("currentIndex", 0);
    // Emptying both navigation paths brings each stack back to depth 1, its root screen.
    app_.objects().root->homePath()->truncate(0);
    app_.objects().root->toolsPath()->truncate(0);
    settle("homeStack");
    settle("toolsStack");
  }

  void escAndAltLeftGoBackOneScreen() {
    NavigationPath& path = *app_.objects().root->homePath();
    // Two pushes on top of the root give depth 3: root, Settings, About.
    path.append(Route::plain(Route::Settings));
    path.append(Route::plain(Route::About));
    QTRY_COMPARE(depth("homeStack"), 3);
    settle("homeStack");
    // Esc pops About (path 2 → 1), then Alt+Left pops Settings (1 → 0).
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_COMPARE(path.count(), 1);
    QTest::keyClick(window_, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(path.count(), 0);
    QTRY_COMPARE(depth("homeStack"), 1);
    // At a tab's root there is nothing to go back to.
    QTest::keyClick(window_, Qt::Key_Escape);
    QCOMPARE(depth("homeStack"), 1);

    // A lesson shown inside the course list closes first.
    path.append(Route::plain(Route::CwTutorial));
    QTRY_COMPARE(depth("homeStack"), 2);
    settle("homeStack");
    // openLesson(1, 1) pushes onto the course list's own lessonStack, taking it from 1 to 2; Esc
    // must pop that inner stack while the home path stays at 1.
    QMetaObject::invokeMethod(top("homeStack"), "openLesson", Q_ARG(QVariant, 1), Q_ARG(QVariant, 1));
    QQuickItem* lessons = find("lessonStack");
    QTRY_COMPARE(lessons->property("depth").toInt(), 2);
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_COMPARE(lessons->property("depth").toInt(), 1);
    QCOMPARE(path.count(), 1);
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_COMPARE(path.count(), 0);
    app_.expectNoWarnings();
  }

  void stationEditorSavesOnEnterAndLeavesOnEsc() {
    app_.objects().root->homePath()->append(Route::plain(Route::LocationDetail));
    QTRY_COMPARE(depth("homeStack"), 2);
    settle("homeStack");
    auto* editor = window_->findChild<QObject*>("stationEditor");  // a popup, not an item
    QVERIFY(editor);
    QMetaObject::invokeMethod(find("editLink"), "clicked");
    QTRY_VERIFY(editor->property("opened").toBool());
    // The latitude is selected, ready to be typed over.
    QTRY_COMPARE(window_->activeFocusItem(), find("latitudeField"));
    // The typed text replaces the selected latitude; Return saves 31.5, and the source row then
    // reads manual entry.
    type("31.5");
    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_VERIFY(!editor->property("visible").toBool());
    QCOMPARE(app_.objects().model->latitude(), 31.5);
    QCOMPARE(find("sourceRow")->property("value").toString(), QString("手动输入"));

    // Esc leaves the editor without saving, and only the editor.
    QMetaObject::invokeMethod(find("editLink"), "clicked");
    QTRY_VERIFY(editor->property("opened").toBool());
    // A typed "1" followed by Esc leaves the latitude at 31.5 and the home stack at depth 2, so
    // Esc closed only the popup.
    type("1");
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_VERIFY(!editor->property("visible").toBool());
    QCOMPARE(app_.objects().model->latitude(), 31.5);
    QCOMPARE(depth("homeStack"), 2);
    app_.expectNoWarnings();
  }

  void rowsTakeTheFocusWithTabAndOpenWithEnterOrSpace() {
    find("tabBar")->setProperty("currentIndex", 1);
    QQuickItem* tools = top("toolsStack");
    QQuickItem* first = findItem(tools, "tool_卫星管理");
    QQuickItem* second = findItem(tools, "tool_过境提醒");
    QVERIFY(first && second);
    // Tab walks to the rows.
    for (int i = 0; i < 10 && window_->activeFocusItem() != first; ++i) QTest::keyClick(window_, Qt::Key_Tab);
    QCOMPARE(window_->activeFocusItem(), first);
    // Return on the first row pushes exactly one route, SatelliteManagement, onto the tools path.
    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_COMPARE(app_.objects().root->toolsPath()->count(), 1);
    QCOMPARE(app_.objects().root->toolsPath()->routes().at(0), Route::plain(Route::SatelliteManagement));
    QTRY_COMPARE(depth("toolsStack"), 2);
    settle("toolsStack");
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_COMPARE(depth("toolsStack"), 1);
    settle("toolsStack");

    // The focus is given as if reached by Tab; Space on this row opens ReminderList.
    second->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window_, Qt::Key_Space);
    QTRY_COMPARE(app_.objects().root->toolsPath()->count(), 1);
    QCOMPARE(app_.objects().root->toolsPath()->routes().at(0), Route::plain(Route::ReminderList));
    app_.expectNoWarnings();
  }

  void wideWindowKeepsAReadableCentredColumn() {
    // At 1400 wide the column lies between contentMaxWidth − 40 and contentMaxWidth, and its
    // centre sits within 1 px of x = 700, half the window's width.
    window_->resize(1400, 900);
    QQuickItem* home = top("homeStack");
    auto* column = home->findChild<QQuickItem*>("contentColumn");
    QVERIFY(column);
    QTRY_VERIFY(column->width() >= ThemeStore::shared().contentMaxWidth() - 40);
    QVERIFY(column->width() <= ThemeStore::shared().contentMaxWidth());
    const QPointF left = column->mapToScene(QPointF(0, 0));
    QVERIFY(std::abs(left.x() + column->width() / 2 - 700) < 1);
    // A narrow window uses its whole width.
    window_->resize(400, 860);
    // At 400 wide the column must fill at least 360 px, the width less 40.
    QTRY_VERIFY(column->width() >= 400 - 40);
    app_.expectNoWarnings();
  }
};

// QTEST_MAIN creates a GUI application, which the window needs.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
