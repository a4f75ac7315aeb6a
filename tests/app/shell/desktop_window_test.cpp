// The app as a newcomer meets it on a desktop, in the running window offscreen: every file
// dialog opens and can be cancelled (its buttons in Chinese, like Qt's other texts); the
// window opens at a desktop size that fits the screen and comes back where it was closed;
// at 800 × 600 no screen is cut off at the sides; switching reminders on without a
// notification service says so at once.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "app/platform/location_provider.h"
#include "app/platform/reminder_settings_store.h"
#include "app/platform/user_defaults.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/file_dialogs.h"
#include "app/shell/privacy_consent_store.h"
#include "app/shell/window_placement.h"
#include "app_fixture.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::findItem;

class DesktopWindowTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;

  // As main() starts the window.
  void launch() {
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->load(QUrl("qrc:/qt-project.org/imports/Velkor/shell/Main.qml"));
    QCOMPARE(engine_->rootObjects().size(), 1);
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().at(0));
    WindowPlacement::attach(window_, UserDefaults::standard());
    QVERIFY(QTest::qWaitForWindowExposed(window_));
  }
  void quit() {
    window_->close();
    engine_.reset();
    window_ = nullptr;
  }

  static void collect(QQuickItem* at, QList<QQuickItem*>& out) {
    out.append(at);
    for (QQuickItem* child : at->childItems()) collect(child, out);
  }
  QList<QQuickItem*> allItems() {
    QList<QQuickItem*> out;
    collect(window_->contentItem()->parentItem() ? window_->contentItem()->parentItem() : window_->contentItem(), out);
    return out;
  }
  QQuickItem* stack() {
    static const char* names[] = {"homeStack", "toolsStack", "settingsStack"};
    const int tab = window_->findChild<QQuickItem*>("tabBar")->property("currentIndex").toInt();
    return window_->findChild<QQuickItem*>(names[tab]);
  }
  // The screen of `route` on the home tab; null (the test failed) when it did not come.
  QQuickItem* open(const Route& route) {
    window_->findChild<QQuickItem*>("tabBar")->setProperty("currentIndex", 0);
    app_.objects().root->homePath()->truncate(0);
    app_.objects().root->homePath()->append(route);
    if (!QTest::qWaitFor(
            [this] { return stack()->property("depth").toInt() == 2 && !stack()->property("busy").toBool(); }))
      return nullptr;
    return stack()->property("currentItem").value<QQuickItem*>();
  }
  // The item of the file dialog Qt draws itself (the desktop's own dialog is not used offscreen).
  QQuickItem* shownFileDialog() {
    for (QQuickItem* item : allItems()) {
      if (item->isVisible() && item->parent() && item->parent()->inherits("QQuickFileDialogImpl")) return item;
    }
    return nullptr;
  }

  // Opens `dialog` the way its screen does (through `trigger`), then presses its "取消".
  void openAndCancel(QObject* dialog, const std::function<void()>& trigger) {
    QVERIFY(dialog);
    QVERIFY(!dialog->property("visible").toBool());
    trigger();
    QVERIFY2(dialog->property("visible").toBool(), qPrintable(FileDialogs::shared().problem()));
    QCOMPARE(FileDialogs::shared().problem(), QString());
    QQuickItem* shown = nullptr;
    QTRY_VERIFY((shown = shownFileDialog()) != nullptr);
    QTRY_VERIFY(shown->property("opacity").toDouble() == 1.0);  // the opening transition is over
    QQuickItem* cancel = nullptr;
    QList<QQuickItem*> inside;
    collect(shown, inside);
    for (QQuickItem* item : inside) {
      if (item->inherits("QQuickAbstractButton") && item->isVisible() &&
          item->property("text").toString() == QString("取消"))
        cancel = item;
    }
    QVERIFY2(cancel, "no button 取消: Qt's standard buttons are not in Chinese");
    QTest::mouseClick(window_, Qt::LeftButton, {},
                      cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_VERIFY(!shownFileDialog());
    app_.expectNoWarnings();
  }
  QObject* dialogIn(QQuickItem* page, const char* name) { return page->findChild<QObject*>(name); }

 private slots:
  void initTestCase() {
    // No notification service: a bus address that leads nowhere.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velkor-test-bus");
    app_.startAsDesktop();
    PrivacyConsentStore::shared().acceptForSession(false);
  }
  void cleanupTestCase() { app_.stop(); }

  void everyFileDialogOpensAndCancels() {
    launch();
    window_->resize(800, 600);
    const auto click = [](QQuickItem* item) { return [item] { QMetaObject::invokeMethod(item, "clicked"); }; };
    const auto openDirectly = [](QObject* dialog) { return [dialog] { FileDialogs::shared().open(dialog); }; };

    QQuickItem* sstv = open(Route::plain(Route::SstvMain));
    openAndCancel(dialogIn(sstv, "audioDialog"), click(findItem(sstv, "importButton")));

    QQuickItem* tx = open(Route::plain(Route::SstvTx));
    openAndCancel(dialogIn(tx, "pictureDialog"), click(findItem(tx, "pickFileRow")));
    // The export button waits for an encoded picture; the dialog is the same either way.
    openAndCancel(dialogIn(tx, "wavDialog"), openDirectly(dialogIn(tx, "wavDialog")));

    QQuickItem* gallery = open(Route::sstvGallery(false));
    openAndCancel(dialogIn(gallery, "saveDialog"), openDirectly(dialogIn(gallery, "saveDialog")));

    QQuickItem* log = open(Route::plain(Route::QsoLogList));
    for (const char* format : {"adi", "xml"}) {
      openAndCancel(dialogIn(log, "saveDialog"),
                    [log, format] { QMetaObject::invokeMethod(log, "startExport", Q_ARG(QVariant, QString(format))); });
    }
    // Cancelled: nothing was written and nothing is said to be.
    QCOMPARE(log->property("exportDone").toString(), QString());

    QQuickItem* assistant = open(Route::plain(Route::AiAssistant));
    openAndCancel(dialogIn(assistant, "exportDialog"), openDirectly(dialogIn(assistant, "exportDialog")));
    quit();
  }

  // Run by ctest once more as on a machine without the QML dialog's module (see
  // without_folderlistmodel.sh): the window says what is missing; nothing crashes.
  void aDialogThatCannotOpenIsSaidOnScreen() {
    launch();
    if (FileDialogs::qmlDialogAvailable(*engine_)) {
      quit();
      QSKIP("Qt.labs.folderlistmodel is installed; the run without it checks this");
    }
    QQuickItem* sstv = open(Route::plain(Route::SstvMain));
    QMetaObject::invokeMethod(findItem(sstv, "importButton"), "clicked");
    QVERIFY(!dialogIn(sstv, "audioDialog")->property("visible").toBool());
    QTRY_VERIFY(window_->findChild<QQuickItem*>("settingsNotice")->isVisible());
    QCOMPARE(window_->findChild<QQuickItem*>("settingsNoticeText")->property("text").toString(),
             QString("无法打开文件对话框：缺少 Qt 模块 Qt.labs.folderlistmodel，"
                     "请安装 Debian 软件包 qml6-module-qt-labs-folderlistmodel。"));
    QVERIFY(window_->grabWindow().save(QString(VELKOR_TEST_OUTPUT_DIR) + "/file-dialog-missing.png"));
    FileDialogs::shared().dismiss();
    QTRY_VERIFY(!window_->findChild<QQuickItem*>("settingsNotice")->isVisible());
    quit();
    app_.expectNoWarnings();
  }

  void qtsOwnTextsAreChinese() {
    // A refused connection, as the APRS client and every download would report it.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!socket.waitForConnected(5000));
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    QCOMPARE(socket.errorString(), QString("连接被拒绝"));
  }

  void defaultPlacementFitsTheScreen_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("stored");  // null: nothing stored
    QTest::addColumn<QRect>("expected");
    const QRect fullHd(0, 0, 1920, 1040);
    QTest::newRow("first start, large screen") << fullHd << QRect() << QRect(410, 120, 1100, 800);
    QTest::newRow("first start, 1024 × 768") << QRect(0, 0, 1024, 768) << QRect() << QRect(32, 32, 960, 704);
    QTest::newRow("first start, smaller than the minimum")
        << QRect(0, 0, 300, 400) << QRect() << QRect(-10, -40, 320, 480);
    QTest::newRow("kept") << fullHd << QRect(100, 50, 900, 700) << QRect(100, 50, 900, 700);
    QTest::newRow("off the right edge: moved back") << fullHd << QRect(1800, 50, 900, 700) << QRect(1020, 50, 900, 700);
    QTest::newRow("screen shrank: shrunk and moved")
        << QRect(0, 0, 800, 600) << QRect(300, 200, 1100, 800) << QRect(0, 0, 800, 600);
    QTest::newRow("second screen gone") << fullHd << QRect(2500, -300, 600, 500) << QRect(1320, 0, 600, 500);
    QTest::newRow("too small") << fullHd << QRect(10, 10, 100, 100) << QRect(10, 10, 320, 480);
  }
  void defaultPlacementFitsTheScreen() {
    QFETCH(QRect, available);
    QFETCH(QRect, stored);
    QFETCH(QRect, expected);
    const std::optional<QRect> kept = stored.isNull() ? std::nullopt : std::optional<QRect>(stored);
    QCOMPARE(WindowPlacement::initialGeometry(kept, available, QSize(320, 480)), expected);
  }

  void windowComesBackWhereItWasClosed() {
    UserDefaults::standard().remove(WindowPlacement::KEY);
    launch();
    // The first time: a desktop size that fits the (800 × 600 offscreen) screen, centred.
    const QRect screen = window_->screen()->availableGeometry();
    QVERIFY(window_->width() <= WindowPlacement::DEFAULT_WIDTH && window_->height() <= WindowPlacement::DEFAULT_HEIGHT);
    QVERIFY(window_->width() > 400);
    QVERIFY2(screen.contains(window_->geometry()),
             qPrintable(QString("%1 × %2").arg(window_->width()).arg(window_->height())));
    QCOMPARE(window_->geometry().center(), screen.center());
    window_->setGeometry(QRect(40, 30, 700, 520));
    QTRY_COMPARE(window_->geometry(), QRect(40, 30, 700, 520));
    quit();

    launch();
    QCOMPARE(window_->geometry(), QRect(40, 30, 700, 520));
    quit();
    app_.expectNoWarnings();
  }

  // Every screen at 800 × 600: whatever it shows lies within the window's width (a readable
  // column, nothing cut off at the sides); what is taller scrolls.
  void nothingCutOffAt800By600() {
    launch();
    window_->setGeometry(QRect(0, 0, 800, 600));
    QTRY_COMPARE(window_->width(), 800);
    for (int k = 0; k < Route::CASE_COUNT; ++k) {
      const auto kind = static_cast<Route::Kind>(k);
      if (kind == Route::Home) continue;
      const Route route = Route::hasNorad(kind) ? Route::satellite(kind, 25544) : Route::plain(kind);
      QQuickItem* page = open(route);
      QVERIFY(page);
      QCOMPARE(page->width(), 800.0);
      QStringList cut;
      QList<QQuickItem*> items;
      collect(page, items);
      for (QQuickItem* item : items) {
        if (!item->isVisible() || item->width() <= 0 || item->height() <= 0 || item->opacity() == 0) continue;
        // Material's drop shadows reach past the control they lie under, as shadows do.
        if (item->inherits("QQuickShaderEffectSource") ||
            (item->parent() && QByteArray(item->parent()->metaObject()->className()).startsWith("ElevationEffect")))
          continue;
        // Inside something that scrolls sideways the scroller shows the rest.
        bool scrolled = false;
        for (QQuickItem* up = item->parentItem(); up && up != page && !scrolled; up = up->parentItem())
          scrolled = up->inherits("QQuickFlickable") && up->property("contentWidth").toDouble() > up->width() + 1;
        if (scrolled) continue;
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (r.left() < -1 || r.right() > 801) {
          QString chain;
          for (QObject* up = item; up && up != page; up = up->parent())
            chain += QString(up->metaObject()->className()) + "/" + up->objectName() + " < ";
          cut << QString("%1 [%2, %3]").arg(chain).arg(r.left()).arg(r.right());
        }
      }
      QVERIFY2(cut.isEmpty(), qPrintable(QMetaEnum::fromType<Route::Kind>().valueToKey(kind) + QString(": ") +
                                         cut.mid(0, 8).join("; ")));
    }
    quit();
    app_.takeWarnings();
  }

  void reminderSwitchSaysAtOnceWhenNotificationsCannotShow() {
    launch();
    window_->findChild<QQuickItem*>("tabBar")->setProperty("currentIndex", 2);
    QTRY_VERIFY(!stack()->property("busy").toBool());
    QQuickItem* settings = stack()->property("currentItem").value<QQuickItem*>();
    QQuickItem* notice = findItem(settings, "reminderServiceNotice");
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());
    QQuickItem* row = findItem(settings, "reminderEnabled");
    ReminderSettingsStore::shared().setEnabled(false);
    QVERIFY(!notice->isVisible());
    QMetaObject::invokeMethod(row, "toggled", Q_ARG(bool, true));
    QVERIFY(ReminderSettingsStore::shared().enabled());
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->property("text").toString(), QString("通知不可用：请确认桌面的通知服务已开启"));
    QMetaObject::invokeMethod(row, "toggled", Q_ARG(bool, false));
    QVERIFY(!notice->isVisible());
    quit();
    app_.expectNoWarnings();
  }
};

QTEST_MAIN(DesktopWindowTest)
#include "desktop_window_test.moc"
