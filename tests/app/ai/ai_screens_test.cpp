// The assistant's three screens offscreen, in both themes, without a single QML warning:
// the chat's empty state, examples, send and stop, rows of a stored conversation, banners
// and the confirmation; the settings form on a fresh install; the history list and its
// deletion. Saves pictures next to the test binary.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QtTest>

#include "app/ai/ai_chat_model.h"
#include "app/ai/ai_history_store.h"
#include "app/ai/ai_settings_store.h"
#include "app/platform/location_provider.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/route_destination.h"
#include "app/theme/contrast.h"
#include "app/theme/theme_store.h"
#include "app_fixture.h"
#include "core/ai/ai_bridge.h"
#include "test_support.h"

using namespace velkor::app;
namespace ai = velkor::ai;

// Each test opens a real screen through the app's routes, drives it by object name, and checks
// what the window draws. app_ holds the started app, whose shared stores (chat, history, settings,
// theme) carry over from one test to the next.
class AiScreensTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;

  // One opened screen: the engine that built it, an offscreen-sized window, a host item that
  // carries the theme, and the screen's own root object.
  struct Screen {
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    // The themed Item made from inline QML in open(); the screen's item is parented to it.
    std::unique_ptr<QObject> host;
    std::unique_ptr<QObject> object;
    // The screen's root as a QQuickItem, or null when the component failed to load or its root is
    // not an item, which callers catch with QVERIFY(s->item).
    QQuickItem* item = nullptr;
    // By object name through the visual tree too: repeated items have no QObject parent.
    QQuickItem* find(const QString& name) const { return findIn(item, name); }
    // Searches depth-first and returns the first match, or nullptr. findChild covers QObject
    // children; the loop over childItems reaches delegates that only have a visual parent.
    static QQuickItem* findIn(QQuickItem* root, const QString& name) {
      if (auto* direct = root->findChild<QQuickItem*>(name)) return direct;
      for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) return child;
        if (auto* found = findIn(child, name)) return found;
      }
      return nullptr;
    }
    // Tears down in a fixed order: the screen, then the host it sits in, then the window holding
    // the host, and the engine last, so no QML object outlives the engine that made it.
    ~Screen() {
      object.reset();
      host.reset();
      window.reset();
      engine.reset();
    }
  };

  // Resolves the route to its QML url and initial properties, as the app does when navigating.
  std::unique_ptr<Screen> open(Route::Kind kind) {
    auto s = std::make_unique<Screen>();
    const Destination d = app_.resolve(Route::plain(kind));
    QQmlComponent component(s->engine.get(), d.url);
    // On a load error the Screen comes back without an item; the error text is logged as a
    // warning, which expectNoWarnings would also report.
    if (!component.isReady()) {
      qWarning("%s", qPrintable(component.errorString()));
      return s;
    }
    s->object.reset(component.createWithInitialProperties(d.properties));
    s->item = qobject_cast<QQuickItem*>(s->object.get());
    // The window's style as the app's main window sets it, so both themes are real.
    QQmlComponent hostComponent(s->engine.get());
    // Material attached properties pass down visual parents, so the screen placed under this item
    // draws in Theme's light or dark palette and accent.
    hostComponent.setData(
        "import QtQuick\nimport QtQuick.Controls.Material\nimport Velkor\n"
        "Item { Material.theme: Theme.dark ? Material.Dark : Material.Light;"
        " Material.accent: Theme.accentColor; Material.primary: Theme.accentColor }",
        QUrl());
    s->host.reset(hostComponent.create());
    auto* host = qobject_cast<QQuickItem*>(s->host.get());
    // Host and screen both fill a 420×760 window, so pictures and pixel checks share one size.
    if (s->item && host) {
      s->window->resize(420, 760);
      host->setParentItem(s->window->contentItem());
      host->setSize(QSizeF(420, 760));
      s->item->setParentItem(host);
      s->item->setSize(QSizeF(420, 760));
      s->window->show();
    }
    // Lets the first layout and binding updates run before the caller looks at items.
    QCoreApplication::processEvents();
    return s;
  }

  // The close button's glyph: a disc in the button's colour with the ✕ cut out of it, so
  // the cross shows whatever colour the icon is drawn in.
  void checkCloseGlyph(Screen& s, QQuickItem* button) {
    const QImage shot = s.window->grabWindow();
    // The grab is in device pixels; scale turns logical scene points into image points, for
    // example 2.0 when the window is 420 wide and the image 840.
    const double scale = shot.width() / double(s.window->width());
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    const QColor cross = shot.pixelColor((centre * scale).toPoint());
    // A point 7 logical pixels above the centre is sampled as the disc, the centre as the cross; a
    // ratio under 2 would mean the ✕ is not visible against its disc.
    const QColor disc = shot.pixelColor(((centre - QPointF(0, 7)) * scale).toPoint());
    QVERIFY2(contrast::ratio(cross, disc) >= 2, qPrintable(QString("✕ %1 on disc %2").arg(cross.name(), disc.name())));
  }

  void shoot(Screen& s, const QString& name) {
    // Gives the scene 50 ms to finish drawing before grabbing.
    QTest::qWait(50);
    const QImage shot = s.window->grabWindow();
    QVERIFY(!shot.isNull());
    // The file name carries the theme, so the light and dark runs of one test each write their own
    // picture.
    QVERIFY(shot.save(QString(VELKOR_TEST_OUTPUT_DIR) + "/" + name +
                      (ThemeStore::shared().isDark() ? "-dark" : "-light") + ".png"));
  }

 private slots:
  // Clears history kept by earlier runs and drops start-up warnings, so each test's
  // expectNoWarnings sees only its own.
  void initTestCase() {
    app_.start();
    AiHistoryStore::shared().deleteAll();
    app_.takeWarnings();
  }

  // Each test starts with an empty chat; assistantScreen relies on this when it expects the empty
  // state.
  void init() { AiChatModel::shared().newSession(); }

  // Shared by the three screen tests' _data functions, so each of them runs once per theme.
  void themes_data() {
    QTest::addColumn<QString>("appearance");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }

  void assistantScreen_data() { themes_data(); }
  void assistantScreen() {
    QFETCH(QString, appearance);
    ThemeStore::shared().setAppearanceRaw(appearance);
    auto s = open(Route::AiAssistant);
    QVERIFY(s->item);
    QCOMPARE(s->item->property("title").toString(), QString("AI 助手"));
    QVERIFY(s->find("emptyState")->isVisible());
    QVERIFY(s->find("keyNotice")->isVisible());
    QQuickItem* input = s->find("input");
    QQuickItem* send = s->find("sendButton");
    // Whitespace and newlines alone do not count as a question, so send stays disabled.
    input->setProperty("text", " \n ");
    QVERIFY(!send->isEnabled());
    // Clicking an example fills the input without sending it.
    QMetaObject::invokeMethod(s->find("example2"), "clicked");
    QCOMPARE(input->property("text").toString(), QString("AO-91 的上行和下行频率是多少？"));
    QVERIFY(send->isEnabled());
    shoot(*s, "ai-assistant-empty");

    // A refused question stays in the field and the reason shows in the banner.
    QMetaObject::invokeMethod(send, "clicked");
    QTRY_VERIFY_WITH_TIMEOUT(s->find("errorBanner")->isVisible(), 20000);  // after the keyring answered
    QCOMPARE(input->property("text").toString(), QString("AO-91 的上行和下行频率是多少？"));
    AiChatModel::shared().setPermissionWarning("通知权限被拒绝，提醒不会弹出");
    QTRY_VERIFY(s->find("warningBanner")->isVisible());
    checkCloseGlyph(*s, s->find("errorBannerClose"));
    QMetaObject::invokeMethod(s->find("errorBannerClose"), "clicked");
    QCOMPARE(AiChatModel::shared().errorText(), QString());
    QMetaObject::invokeMethod(s->find("warningBannerClose"), "clicked");
    QCOMPARE(AiChatModel::shared().permissionWarning(), QString());

    // A stored conversation with a tool row, its card and a code block.
    const QString id = AiHistoryStore::newSessionId();
    std::vector<ai::AiMessage> stored = {
        ai::AiMessage::user("ISS 的频率？"),
        ai::AiMessage::toolResult("c1", "get_satellite_transmitters", "{\"radios\":[]}", false),
        ai::AiMessage::assistant("**下行** 437.800 MHz\n```\nFM 145.990\n```\n[AMSAT](https://www.amsat.org)")};
    QVERIFY(AiHistoryStore::shared().save(id, stored));
    AiChatModel::shared().loadSession(id);
    AiChatModel::shared().handleToolStarted("x", "get_satellite_passes", "卫星过境预测");
    AiChatModel::shared().handleToolFinished(
        "x", "get_satellite_passes", "ISS 下一次过境", false,
        R"j({"name":"ISS (ZARYA)","norad":25544,"modes":["FM"],"amsat_status":"Heard","pass":{"aos":"20:00","in_pass":false,"max_elevation":45},"radios":[{"mode":"FM","downlink_hz":437800000,"uplink_hz":145990000}]})j");
    // Three stored rows and one live tool row: the start and finish calls share id "x" and
    // together make that one row.
    QTRY_COMPARE(s->find("messageList")->property("count").toInt(), 4);
    QVERIFY(!s->find("emptyState")->isVisible());
    shoot(*s, "ai-assistant-rows");

    // The ⋯ menu has a visible edge on either theme's page.
    auto* menu = s->item->findChild<QObject*>("assistantMenu");
    QMetaObject::invokeMethod(s->find("menuButton"), "clicked");
    QTRY_VERIFY(menu->property("opened").toBool());
    auto* frame = menu->property("background").value<QQuickItem*>();
    const QImage shot = s->window->grabWindow();
    const double scale = shot.width() / double(s->window->width());
    // Samples the menu's left edge at half its height and, 3 device pixels further left, the page
    // behind it; 1.4 is the smallest contrast accepted for the edge to show.
    const QPointF edge = frame->mapToScene(QPointF(0, frame->height() / 2)) * scale;
    const QColor inside = shot.pixelColor(int(edge.x()), int(edge.y()));
    const QColor outside = shot.pixelColor(int(edge.x()) - 3, int(edge.y()));
    QVERIFY2(contrast::ratio(inside, outside) >= 1.4,
             qPrintable(QString("menu edge %1 on %2").arg(inside.name(), outside.name())));
    // Closes the menu and ends any run still going, so neither carries into the next test.
    menu->setProperty("visible", false);
    AiChatModel::shared().stop();
    app_.expectNoWarnings();
  }

  // An answer naming images on a server (raw HTML and Markdown image syntax) is drawn
  // with the server never asked for anything: the renderer names no image to the view.
  void answerLoadsNoRemoteImage() {
    // Listens on a free port on localhost and counts connections; any image fetch from the answer
    // would raise the count.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, &server, [&] { ++connections; });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    // Three image references to this server: an HTML img with double quotes, a Markdown image, and
    // an HTML img with single quotes inside styled HTML.
    const QString answer = "看图：<img src=\"" + base + "/a.png\"> 和 ![卫星](" + base + "/b.png)\n\n" +
                           "<p style=\"color:red\"><img src='" + base + "/c.png'/></p>";
    auto s = open(Route::AiAssistant);
    QVERIFY(s->item);
    const QString id = AiHistoryStore::newSessionId();
    QVERIFY(AiHistoryStore::shared().save(
        id, {ai::AiMessage::user("图？"), ai::AiMessage::assistant(answer.toStdString())}));
    AiChatModel::shared().loadSession(id);
    QTRY_COMPARE(s->find("messageList")->property("count").toInt(), 2);
    // Drawn twice, then given time in which a fetch would have reached the server.
    QVERIFY(!s->window->grabWindow().isNull());
    QTest::qWait(300);
    QVERIFY(!s->window->grabWindow().isNull());
    // Delivers any pending newConnection signal before the count is read.
    QCoreApplication::processEvents();
    QCOMPARE(connections, 0);
    // Leaves the shared history empty for the tests after this one.
    AiHistoryStore::shared().deleteAll();
    app_.expectNoWarnings();
  }

  void settingsScreen_data() { themes_data(); }
  void settingsScreen() {
    QFETCH(QString, appearance);
    ThemeStore::shared().setAppearanceRaw(appearance);
    // Default settings stand in for a fresh install, which the expected preset, model and limits
    // below reflect.
    AiSettingsStore::shared().setSettings(AiSettings());
    auto s = open(Route::AiSettings);
    QVERIFY(s->item);
    QCOMPARE(s->find("presetPicker")->property("currentText").toString(), QString("DeepSeek"));
    QCOMPARE(s->find("protocolPicker")->property("currentText").toString(), QString("Chat Completions"));
    // Every choice of both pickers fits its box.
    for (const char* name : {"presetPicker", "protocolPicker"}) {
      QQuickItem* picker = s->find(name);
      auto* text = picker->property("contentItem").value<QQuickItem*>();
      const int choices = picker->property("count").toInt();
      for (int i = 0; i < choices; ++i) {
        picker->setProperty("currentIndex", i);
        const double needed = text->property("contentWidth").toDouble() + text->property("leftPadding").toDouble() +
                              text->property("rightPadding").toDouble();
        // The half-pixel allowance absorbs rounding in text widths.
        QVERIFY2(needed <= text->width() + 0.5, qPrintable(QString("%1 #%2 clipped").arg(name).arg(i)));
      }
    }
    // The loop left each picker on its last choice; this puts the protocol back on its first.
    s->find("protocolPicker")->setProperty("currentIndex", 0);
    QCOMPARE(s->find("modelField")->property("text").toString(), QString("deepseek-chat"));
    QCOMPARE(s->find("temperatureValue")->property("text").toString(), QString("0.60"));
    QCOMPARE(s->find("maxTokensLabel")->property("text").toString(), QString("最大输出 2048 tokens"));
    QCOMPARE(s->find("maxRoundsLabel")->property("text").toString(), QString("工具往返上限 4 次"));
    QCOMPARE(s->find("promptRow")->property("value").toString(), QString("默认"));
    QVERIFY(!s->find("clearKeyButton")->isVisible());
    QVERIFY(!s->find("saveKeyButton")->isEnabled());
    for (const char* tool : {"tool_get_utc_time", "tool_add_pass_reminder", "tool_open_screen"}) {
      QVERIFY2(s->find(tool), tool);
      QVERIFY(s->find(tool)->property("checked").toBool());
    }
    QVERIFY(s->find("tool_add_pass_reminder")->property("text").toString().endsWith(" · 会改本地状态"));
    QVERIFY(!s->find("tool_open_screen")->property("text").toString().contains("会改本地状态"));
    // A switch turned off writes the name into the stored list.
    s->find("tool_get_utc_time")->setProperty("checked", false);
    // Setting checked from C++ does not emit toggled, so the signal is sent by hand, as a user's
    // tap would send it.
    QMetaObject::invokeMethod(s->find("tool_get_utc_time"), "toggled", Q_ARG(bool, false));
    QVERIFY(AiSettingsStore::shared().settings().disabledTools.contains("get_utc_time"));
    AiSettingsStore::shared().setToolEnabled("get_utc_time", true);
    // The switch follows the store after setToolEnabled, so the check waits for the update.
    QTRY_VERIFY(s->find("tool_get_utc_time")->property("checked").toBool());
    s->find("keyField")->setProperty("text", "   ");
    // As with toggled, setting text emits no textEdited; the field's check runs only when the
    // signal is sent.
    QMetaObject::invokeMethod(s->find("keyField"), "textEdited");
    QVERIFY(!s->find("saveKeyButton")->isEnabled());
    shoot(*s, "ai-settings");
    app_.expectNoWarnings();
  }

  void historyScreen_data() { themes_data(); }
  void historyScreen() {
    QFETCH(QString, appearance);
    ThemeStore::shared().setAppearanceRaw(appearance);
    AiHistoryStore::shared().deleteAll();
    auto s = open(Route::AiHistory);
    QVERIFY(s->item);
    // Empty is said once the folder was looked through, not before.
    AiHistoryStore::shared().reload();
    QVERIFY(s->find("historyLoading")->isVisible());
    QVERIFY(!s->find("noHistory")->isVisible());
    QTRY_VERIFY(s->find("noHistory")->isVisible());
    QVERIFY(!s->find("historyLoading")->isVisible());
    QVERIFY(!s->find("historySection")->isVisible());

    const QString id = AiHistoryStore::newSessionId();
    QVERIFY(AiHistoryStore::shared().save(
        id, {ai::AiMessage::user("ISS 今晚什么时候过境？"), ai::AiMessage::assistant("20:00")}));
    QTRY_VERIFY(s->find("historySection")->isVisible());
    // Each row's object names carry the session id, as session_<id> and delete_<id>.
    QVERIFY(s->find("session_" + id));
    shoot(*s, "ai-history");
    // The conversation on the chat screen is deleted: the chat starts anew.
    AiChatModel::shared().loadSession(id);
    QMetaObject::invokeMethod(s->find("delete_" + id), "clicked");
    QTRY_VERIFY(s->item->findChild<QObject*>("deleteDialog")->property("visible").toBool());
    QCOMPARE(AiHistoryStore::shared().count(), 1);
    QMetaObject::invokeMethod(s->item->findChild<QObject*>("confirmDelete"), "clicked");
    // The count drops only after the dialog's confirmation, not on the first click.
    QCOMPARE(AiHistoryStore::shared().count(), 0);
    QVERIFY(AiChatModel::shared().sessionId() != id);
    app_.expectNoWarnings();
  }
};

// A full application object, not the GUI-less one the other tests use, because windows are created
// and grabbed.
QTEST_MAIN(AiScreensTest)
#include "ai_screens_test.moc"
