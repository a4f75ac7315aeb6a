// The SSTV and HF fax screens loaded offscreen as the shell builds them, in the light and
// the dark theme, with no QML warning, driven through their objectNames over fake audio
// devices; a picture of each is saved beside the test.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "app/platform/location_provider.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/route_destination.h"
#include "app/sstv/sstv_audio.h"
#include "app/sstv/sstv_player.h"
#include "app/sstv/sstv_receive_model.h"
#include "app/sstv/sstv_store.h"
#include "app/theme/theme_store.h"
#include "app_fixture.h"
#include "cw/fake_tone_output.h"
#include "sstv/fake_microphone.h"
#include "test_support.h"

using namespace velkor::app;
using namespace velkor::test;

// Builds each SSTV and HF fax screen the way the shell does, over a fake microphone and fake tone
// output, and checks its state by objectName. Every screen gets its own engine and window, and a
// screenshot is saved for each screen in each theme.
class SstvScreensTest : public QObject {
  Q_OBJECT

  std::shared_ptr<FakeMicrophone> mic_ = std::make_shared<FakeMicrophone>();
  // Shared with the player's output factory, so every output the screens open writes to this one
  // log.
  std::shared_ptr<FakeToneLog> tone_ = std::make_shared<FakeToneLog>();
  velkor::test::AppFixture app_;

  // Depth-first walk that adds each item before its children, so item() returns the first match in
  // that order.
  static void collect(QQuickItem* at, QList<QQuickItem*>& out) {
    out.append(at);
    for (QQuickItem* child : at->childItems()) collect(child, out);
  }
  // Returns the first visual item under root with this objectName; if there is none, the warning
  // names it, and the caller gets null.
  QQuickItem* item(QObject* root, const QString& name) {
    QList<QQuickItem*> all;
    collect(qobject_cast<QQuickItem*>(root), all);
    for (QQuickItem* i : all)
      if (i->objectName() == name) return i;
    qWarning("no item %s", qPrintable(name));
    return nullptr;
  }
  // Emits clicked instead of simulating a press, so the handler runs even when the window is not
  // shown.
  static void click(QQuickItem* button) { QMetaObject::invokeMethod(button, "clicked"); }

  // One screen of a route, built as the shell builds it, in a frame that carries the
  // theme's light or dark style as the app's window does.
  QObject* open(QQmlEngine& engine, QQuickWindow& window, const Route& route) {
    // The frame is made from inline QML with an empty URL; its Material theme and accent are bound
    // to the Theme singleton, so changing the appearance restyles the page inside it.
    QQmlComponent frameComponent(&engine);
    frameComponent.setData(
        "import QtQuick\nimport QtQuick.Controls.Material\nimport Velkor\n"
        "Item { Material.theme: Theme.dark ? Material.Dark : Material.Light\n"
        "       Material.accent: Theme.accentColor }",
        QUrl());
    auto* frame = qobject_cast<QQuickItem*>(frameComponent.create());
    // Parenting to the content item places the frame, and the page inside it, in this window.
    frame->setParentItem(window.contentItem());
    frame->setSize(QSizeF(400, 860));
    // Gives the URL and initial properties that the shell uses for this route; the two null
    // arguments are passed as they are.
    const Destination d = RouteDestination::resolve(route, nullptr, nullptr);
    QQmlComponent component(&engine, d.url);
    // Initial properties are set before the component completes, so bindings that read the route's
    // values see them from the start.
    QObject* screen = component.createWithInitialProperties(d.properties);
    if (!screen) qWarning("%s", qPrintable(component.errorString()));
    auto* page = qobject_cast<QQuickItem*>(screen);
    // The frame has no QObject parent, so it is deleted when the page is; the page is owned by the
    // caller's QScopedPointer.
    QObject::connect(page, &QObject::destroyed, frame, &QObject::deleteLater);
    page->setParentItem(frame);
    page->setSize(QSizeF(400, 860));
    // Lets events queued during creation run before the caller inspects the screen.
    QCoreApplication::processEvents();
    return screen;
  }

  void shoot(QQuickWindow& window, const QString& name) {
    // The window is the same 400 by 860 as the frame and page, so the shot covers the whole page.
    window.resize(400, 860);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A short wait after exposure, before the window is grabbed.
    QTest::qWait(50);
    const QImage shot = window.grabWindow();
    QVERIFY(!shot.isNull());
    // Written to VELKOR_TEST_OUTPUT_DIR as name plus .png, for example sstv_main_dark.png.
    QVERIFY(shot.save(QString(VELKOR_TEST_OUTPUT_DIR "/") + name + ".png"));
  }

 private slots:
  void initTestCase() {
    app_.start();
    // Installed once for the whole test case, so the audio and the player of every screen use the
    // fakes; the lambdas hold shared_ptr copies of mic_ and tone_.
    SstvAudio::setDefaultInputFactory([mic = mic_] { return std::make_unique<FakeMicrophoneInput>(mic); });
    SstvPlayer::setDefaultOutputFactory([log = tone_] { return std::make_unique<FakeToneOutput>(log); });
  }
  // Waits for decodes still on the global pool before the next test builds its screens.
  void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

  void everyScreenInBothThemes_data() {
    QTest::addColumn<QString>("appearance");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void everyScreenInBothThemes() {
    QFETCH(QString, appearance);
    // Set before any screen is built, so the frame's binding picks up the theme for this row.
    ThemeStore::shared().setAppearanceRaw(appearance);
    const QList<std::pair<Route, QString>> screens{{Route::sstvMain(std::nullopt, false), "sstv_main"},
                                                   {Route::plain(Route::SstvSettings), "sstv_settings"},
                                                   {Route::sstvGallery(false), "sstv_gallery"},
                                                   {Route::sstvGallery(true), "sstv_gallery_pick"},
                                                   {Route::plain(Route::SstvTx), "sstv_tx"},
                                                   {Route::plain(Route::HfFax), "hf_fax"}};
    // Engine, window and screen live for one loop turn: the screen is deleted first as the last
    // declared, then the window and the engine.
    for (const auto& [route, name] : screens) {
      QQmlEngine engine;
      QQuickWindow window;
      QScopedPointer<QObject> screen(open(engine, window, route));
      QVERIFY(screen);
      shoot(window, name + "_" + appearance);
      // takeWarnings empties the collected list, so each screen is checked only for its own
      // warnings.
      const QStringList w = app_.takeWarnings();
      QVERIFY2(w.isEmpty(), qPrintable(name + ": " + w.join("\n")));
    }
    // Puts the appearance back to system so later tests do not inherit this row's theme.
    ThemeStore::shared().setAppearanceRaw("system");
  }

  void receiveScreenRecordsAndShowsTheCount() {
    QQmlEngine engine;
    QQuickWindow window;
    QScopedPointer<QObject> screen(open(engine, window, Route::sstvMain(QStringLiteral("PD-120"), true)));
    // The shell activates a pushed screen; here the appearance runs by hand.
    auto* model = screen->findChild<SstvReceiveModel*>();
    QVERIFY(model);
    model->appear(QStringLiteral("PD-120"), true);
    // Same PD-120 code as in the model test: the shared store now forces that mode.
    QCOMPARE(SstvStore::shared().forcedVis(), 95);
    QTRY_COMPARE(item(screen.data(), "statusLabel")->property("text").toString(),
                 QStringLiteral("正在接收…（每 12 秒预览一次）"));
    QCOMPARE(item(screen.data(), "recordButton")->property("text").toString(), QStringLiteral("停止并解码"));
    QVERIFY(item(screen.data(), "elapsedLabel")->property("visible").toBool());
    // The gallery row shows the shared store's picture count as its text.
    QCOMPARE(item(screen.data(), "galleryRow")->property("value").toString(),
             QString::number(SstvStore::shared().imageCount()));
    // The mic has had no samples pushed, so stopping sends an empty recording to the decoder,
    // which fails, and the button returns to its start text.
    click(item(screen.data(), "recordButton"));
    // Decoded on the thread pool, however slowly a busy machine gets to it.
    QTRY_VERIFY_WITH_TIMEOUT(item(screen.data(), "statusLabel")->property("text").toString().startsWith("解码失败："),
                             60000);
    QCOMPARE(item(screen.data(), "recordButton")->property("text").toString(), QStringLiteral("开始接收"));
    // The store is shared, so the forced VIS is set back to 0 for the tests that follow.
    SstvStore::shared().setForcedVis(0);
    QVERIFY(app_.takeWarnings().isEmpty());
  }

  void transmitScreenNeedsAPicture() {
    QQmlEngine engine;
    QQuickWindow window;
    QScopedPointer<QObject> screen(open(engine, window, Route::plain(Route::SstvTx)));
    QQuickItem* main = item(screen.data(), "mainButton");
    QCOMPARE(main->property("text").toString(), QStringLiteral("开始发射"));
    // With no picture chosen, both the start and the export button stay disabled and the status
    // asks for a picture.
    QVERIFY(!main->isEnabled());
    QVERIFY(!item(screen.data(), "exportButton")->isEnabled());
    QCOMPARE(item(screen.data(), "statusLabel")->property("text").toString(), QStringLiteral("选择一张图片开始"));
    QVERIFY(app_.takeWarnings().isEmpty());
  }

  void galleryModesAndSettings() {
    QQmlEngine engine;
    QQuickWindow window;
    // The gallery route's flag selects the mode: true opens it for choosing a picture to send,
    // false for browsing, each with its own title.
    QScopedPointer<QObject> pick(open(engine, window, Route::sstvGallery(true)));
    QCOMPARE(pick->property("title").toString(), QStringLiteral("选择发射图片"));
    QScopedPointer<QObject> browse(open(engine, window, Route::sstvGallery(false)));
    QCOMPARE(browse->property("title").toString(), QStringLiteral("SSTV 图库"));
    // The empty label shows exactly when the shared store holds no picture.
    QCOMPARE(item(browse.data(), "emptyLabel")->isVisible(), SstvStore::shared().imageCount() == 0);
    QScopedPointer<QObject> settings(open(engine, window, Route::plain(Route::SstvSettings)));
    QQuickItem* autoSave = item(settings.data(), "autoSaveSwitch");
    QVERIFY(autoSave->property("checked").toBool());
    // toggle flips checked without emitting the user signal; the toggled emit that follows runs
    // the switch's handler, which turns auto-save off in the store.
    QMetaObject::invokeMethod(autoSave, "toggle");
    QMetaObject::invokeMethod(autoSave, "toggled");
    QVERIFY(!SstvStore::shared().autoSave());
    // Restores auto-save, since the store is shared with the other tests.
    SstvStore::shared().setAutoSave(true);
    QVERIFY(app_.takeWarnings().isEmpty());
  }

  void faxScreenStartsIdle() {
    QQmlEngine engine;
    QQuickWindow window;
    QScopedPointer<QObject> screen(open(engine, window, Route::plain(Route::HfFax)));
    QCOMPARE(item(screen.data(), "statusLabel")->property("text").toString(), QStringLiteral("空闲"));
    // Set after the screen has loaded; the record click then reports that there is no input
    // device, and the flag is cleared afterwards because mic_ serves every later screen.
    mic_->fail = true;
    click(item(screen.data(), "recordButton"));
    QCOMPARE(item(screen.data(), "statusLabel")->property("text").toString(),
             QStringLiteral("无法开始接收：没有可用的音频输入设备"));
    mic_->fail = false;
    QVERIFY(app_.takeWarnings().isEmpty());
  }
};

QTEST_MAIN(SstvScreensTest)
#include "sstv_screens_test.moc"
