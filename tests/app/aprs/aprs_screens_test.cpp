// The APRS screens loaded offscreen as the shell builds them, in both themes, with no QML
// warning and readable text, and driven through their objectNames against the shared
// store and the loopback APRS-IS server.
#include <cmath>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "app/aprs/aprs_store.h"
#include "app/platform/location_provider.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/route_destination.h"
#include "app/theme/theme_store.h"
#include "app_fixture.h"
#include "aprs/aprs_is_server.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::app::aprs::AprsConfig;
using velkor::app::aprs::AprsStore;
using velkor::test::AprsIsServer;

namespace {

void collect(QQuickItem* at, QList<QQuickItem*>& out) {
  out.append(at);
  for (QQuickItem* child : at->childItems()) collect(child, out);
}

QList<QQuickItem*> allItems(QObject* root) {
  QList<QQuickItem*> out;
  if (auto* item = qobject_cast<QQuickItem*>(root)) collect(item, out);
  return out;
}

QQuickItem* item(QObject* root, const QString& name) {
  for (QQuickItem* i : allItems(root)) {
    if (i->objectName() == name) return i;
  }
  qWarning("no item %s", qPrintable(name));
  return nullptr;
}

bool shown(QQuickItem* i) {
  for (; i; i = i->parentItem()) {
    if (!i->isVisible() || i->opacity() == 0) return false;
  }
  return true;
}

double luminance(const QColor& c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// Contrast of a text colour (with the item's opacity) over `back`.
double contrast(QColor text, double opacity, const QColor& back) {
  const double a = text.alphaF() * opacity;
  const QColor mixed =
      QColor::fromRgbF(text.redF() * a + back.redF() * (1 - a), text.greenF() * a + back.greenF() * (1 - a),
                       text.blueF() * a + back.blueF() * (1 - a));
  const double l1 = luminance(mixed), l2 = luminance(back);
  return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

}  // namespace

class AprsScreensTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;
  QQmlEngine* engine_ = nullptr;
  QQuickWindow* window_ = nullptr;
  QQuickItem* host_ = nullptr;

  // One screen of a route, built as the shell builds it, inside a host that applies the
  // theme to the controls as the main window does.
  QObject* open(Route::Kind kind) {
    const Destination d = app_.resolve(Route::plain(kind));
    QQmlComponent component(engine_, d.url);
    QObject* screen = component.createWithInitialProperties(d.properties);
    if (!screen) {
      qWarning("%s", qPrintable(component.errorString()));
      return nullptr;
    }
    auto* page = qobject_cast<QQuickItem*>(screen);
    page->setParentItem(host_);
    page->setSize(QSizeF(400, 860));
    QCoreApplication::processEvents();
    return screen;
  }

  // Every shown text is readable over the card colour of the theme.
  void checkContrast(QObject* screen, const QString& what) {
    const QColor card = ThemeStore::shared().card();
    for (QQuickItem* i : allItems(screen)) {
      // Placeholders are hints in the style's own dimmed colour.
      // Disabled controls are dimmed on purpose.
      if (!i->inherits("QQuickText") || i->inherits("QQuickPlaceholderText") || !shown(i) || !i->isEnabled() ||
          i->property("text").toString().isEmpty()) {
        continue;
      }
      double opacity = 1;
      for (QQuickItem* p = i; p; p = p->parentItem()) opacity *= p->opacity();
      const QColor color = i->property("color").value<QColor>();
      const double ratio = contrast(color, opacity, card);
      QVERIFY2(
          ratio >= 3.0,
          qPrintable(QStringLiteral("%1: \"%2\" contrast %3").arg(what, i->property("text").toString()).arg(ratio)));
    }
  }

  // The window as the app makes it; made anew for each theme, as the app starts in one.
  void makeWindow() {
    delete window_;
    QQmlComponent hostComponent(engine_);
    hostComponent.setData(
        "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\nimport Velkor\n"
        "ApplicationWindow { width: 400; height: 860; color: Theme.background;"
        " Material.theme: Theme.dark ? Material.Dark : Material.Light;"
        " Material.accent: Theme.accentColor; Material.primary: Theme.accentColor }",
        QUrl());
    window_ = qobject_cast<QQuickWindow*>(hostComponent.create());
    if (!window_) qWarning("%s", qPrintable(hostComponent.errorString()));
    window_->show();
    host_ = window_->contentItem();
  }

  bool waitFor(const std::function<bool()>& f) { return QTest::qWaitFor(f, 5000); }

  // The shared store set to log in to `server` as BG2ABC.
  static void pointAt(const AprsIsServer& server) {
    AprsConfig c = AprsStore::shared().config();
    c.callsign = "BG2ABC";
    c.server = "127.0.0.1";
    c.port = server.port();
    c.licenseConfirmed = true;
    AprsStore::shared().setConfig(c);
  }

 private slots:
  void initTestCase() {
    app_.start([] {
      QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).remove("APRS.json");
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    });
    AprsStore::shared().setSecondMs(10);
    engine_ = new QQmlEngine(this);
    makeWindow();
    // The secret store answers (here: there is no secret service, which the store says).
    QTRY_VERIFY_WITH_TIMEOUT(!AprsStore::shared().secretNotice().isEmpty(), 30000);
  }
  void cleanupTestCase() { delete window_; }
  void cleanup() { app_.expectNoWarnings(); }

  // Every APRS route opens its screen, in both themes, readable, without a warning.
  void everyScreenInBothThemes() {
    const Route::Kind kinds[] = {Route::AprsMain,     Route::AprsSettings, Route::AprsStations,
                                 Route::AprsMessages, Route::AprsMap,      Route::AprsSymbolPicker};
    const QPalette light = QGuiApplication::palette();
    for (const char* theme : {"light", "dark"}) {
      ThemeStore::shared().setAppearanceRaw(theme);
      // Shared rows take their text colour from the palette, which follows the
      // desktop: the dark pass is a desktop in dark mode.
      if (QByteArray(theme) == "dark") {
        QPalette dark = light;
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) dark.setColor(role, Qt::white);
        dark.setColor(QPalette::Window, QColor(28, 28, 30));
        dark.setColor(QPalette::Base, QColor(44, 44, 46));
        QGuiApplication::setPalette(dark);
      }
      makeWindow();
      for (Route::Kind kind : kinds) {
        std::unique_ptr<QObject> screen(open(kind));
        QVERIFY(screen);
        QVERIFY2(!screen->objectName().isEmpty(), "a placeholder opened");
        checkContrast(screen.get(), screen->objectName() + "/" + theme);
        window_->grabWindow().save(
            QStringLiteral(VELKOR_TEST_OUTPUT_DIR "/%1-%2.png").arg(screen->objectName(), theme));
      }
    }
    QGuiApplication::setPalette(light);
    ThemeStore::shared().setAppearanceRaw("light");
    makeWindow();
  }

  // The main screen: defaults, the position copied in on opening, the log tail, and the
  // connect button's refusal shown in the status row.
  void mainScreen() {
    AprsStore& store = AprsStore::shared();
    app_.objects().model->setLatitude(31.2304);
    app_.objects().model->setLongitude(121.4737);
    std::unique_ptr<QObject> screen(open(Route::AprsMain));
    QCOMPARE(store.currentLatitude(), 31.2304);
    QCOMPARE(store.currentLongitude(), 121.4737);
    QCOMPARE(item(screen.get(), "callsignRow")->property("value").toString(), QString("未设置"));
    QCOMPARE(item(screen.get(), "serverRow")->property("value").toString(), AprsConfig::DEFAULT_SERVER + ":14580");
    QCOMPARE(item(screen.get(), "modeRow")->property("value").toString(), QString("只读（未填 passcode）"));
    QCOMPARE(item(screen.get(), "symbolRow")->property("value").toString(), QString("/>"));
    QCOMPARE(item(screen.get(), "stationsRow")->property("value").toString(), QString("0"));
    QVERIFY(!item(screen.get(), "sendPositionButton")->isVisible());
    QVERIFY(item(screen.get(), "emptyLog")->isVisible());
    QVERIFY(!item(screen.get(), "clearLogButton")->isVisible());

    QMetaObject::invokeMethod(item(screen.get(), "connectButton"), "clicked");
    QCOMPARE(item(screen.get(), "statusRow")->property("value").toString(), QString("请先填写呼号"));

    for (int i = 1; i <= 25; ++i) store.client().onLine(QStringLiteral("# line %1").arg(i));
    QVERIFY(waitFor([&] { return item(screen.get(), "clearLogButton")->isVisible(); }));
    const QStringList tail = item(screen.get(), "logLines")->property("model").toStringList();
    QCOMPARE(tail.size(), 20);
    QVERIFY(tail.first().endsWith("< # line 6"));
    QVERIFY(tail.last().endsWith("< # line 25"));
    QMetaObject::invokeMethod(item(screen.get(), "clearLogButton"), "clicked");
    QVERIFY(item(screen.get(), "emptyLog")->isVisible());

    // A new fix: latitude then longitude; the store gets both.
    app_.objects().model->setLatitude(39.9042);
    app_.objects().model->setLongitude(116.4074);
    QVERIFY(waitFor([&] { return store.currentLongitude() == 116.4074; }));
    QCOMPARE(store.currentLatitude(), 39.9042);
  }

  // Settings: the form opens on the stored values; a form dropped without being left or
  // saved stores nothing (going back stores: see the overlay keyboard test); saving stores
  // the whole draft.
  void settingsScreen() {
    AprsStore& store = AprsStore::shared();
    AprsConfig c = store.config();
    c.callsign = "BG2ABC";
    store.setSymbol("/", "_");
    c = store.config();
    c.callsign = "BG2ABC";
    store.setConfig(c);
    {
      std::unique_ptr<QObject> screen(open(Route::AprsSettings));
      QCOMPARE(item(screen.get(), "callsignField")->property("text").toString(), QString("BG2ABC"));
      auto* field = item(screen.get(), "callsignField");
      field->setProperty("text", "BG2XYZ");
      QMetaObject::invokeMethod(field, "textEdited");
    }
    QCOMPARE(store.config().callsign, QString("BG2ABC"));
    std::unique_ptr<QObject> screen(open(Route::AprsSettings));
    QCOMPARE(item(screen.get(), "intervalLabel")->property("text").toString(), QString("发射间隔 60 秒"));
    auto* field = item(screen.get(), "callsignField");
    field->setProperty("text", "bg2xyz");
    QMetaObject::invokeMethod(field, "textEdited");
    auto* port = item(screen.get(), "portField");
    port->setProperty("text", "14581");
    QMetaObject::invokeMethod(port, "textEdited");
    QMetaObject::invokeMethod(item(screen.get(), "licenseRow"), "toggled", Q_ARG(bool, true));
    QMetaObject::invokeMethod(item(screen.get(), "saveButton"), "clicked");
    QCOMPARE(store.config().callsign, QString("BG2XYZ"));
    QCOMPARE(store.config().port, 14581);
    QVERIFY(store.config().licenseConfirmed);
    QCOMPARE(store.config().symbolCode, QString("_"));

    // The port as typed: plain digits on the form; text that is no port is kept, shown
    // and refused by name at connect.
    {
      std::unique_ptr<QObject> again(open(Route::AprsSettings));
      auto* typed = item(again.get(), "portField");
      QCOMPARE(typed->property("text").toString(), QString("14581"));
      typed->setProperty("text", "99999999999");
      QMetaObject::invokeMethod(typed, "textEdited");
      QMetaObject::invokeMethod(item(again.get(), "saveButton"), "clicked");
    }
    QCOMPARE(store.portText(), QString("99999999999"));
    std::unique_ptr<QObject> main(open(Route::AprsMain));
    QCOMPARE(item(main.get(), "serverRow")->property("value").toString(), store.server() + ":99999999999");
    QMetaObject::invokeMethod(item(main.get(), "connectButton"), "clicked");
    QCOMPARE(item(main.get(), "statusRow")->property("value").toString(), QString("端口无效：99999999999"));
    std::unique_ptr<QObject> reopened(open(Route::AprsSettings));
    QCOMPARE(item(reopened.get(), "portField")->property("text").toString(), QString("99999999999"));
    c = store.config();
    c.portText.reset();
    store.setConfig(c);
  }

  // The picker: the checkmark follows the stored pair; a choice is stored.
  void symbolPicker() {
    AprsStore& store = AprsStore::shared();
    store.setSymbol("/", ">");
    std::unique_ptr<QObject> screen(open(Route::AprsSymbolPicker));
    auto checked = [&](int row) {
      return item(item(screen.get(), QStringLiteral("symbolRow%1").arg(row)), "checkmark")->isVisible();
    };
    QVERIFY(checked(0));
    QVERIFY(!checked(7));
    QMetaObject::invokeMethod(item(screen.get(), "symbolRow7"), "clicked");
    QCOMPARE(store.config().symbolCode, QString("_"));
    QVERIFY(checked(7));
    QVERIFY(!checked(0));
    store.setSymbol("/", "Q");
    for (int row = 0; row < 15; ++row) QVERIFY(!checked(row));
  }

  // Live data: stations and messages from the server, the map framing the first
  // station, and sending a message from the form.
  void liveScreens() {
    AprsIsServer server;
    AprsStore& store = AprsStore::shared();
    pointAt(server);

    std::unique_ptr<QObject> stations(open(Route::AprsStations));
    std::unique_ptr<QObject> messages(open(Route::AprsMessages));
    std::unique_ptr<QObject> map(open(Route::AprsMap));
    QVERIFY(item(stations.get(), "emptyHint")->isVisible());
    QVERIFY(item(messages.get(), "emptyHint")->isVisible());
    QVERIFY(item(map.get(), "emptyState")->isVisible());

    auto* destination = item(messages.get(), "destinationField");
    auto* body = item(messages.get(), "bodyField");
    auto* send = item(messages.get(), "sendButton");
    destination->setProperty("text", "DL2CD");
    body->setProperty("text", "hello");
    QVERIFY(!send->isEnabled());
    store.connect();
    QVERIFY(waitFor([&] { return store.isConnected(); }));
    QVERIFY(send->isEnabled());
    body->setProperty("text", "no {braces}");
    QVERIFY(!send->isEnabled());
    QVERIFY(item(messages.get(), "problemText")->isVisible());
    body->setProperty("text", "hello");
    QMetaObject::invokeMethod(send, "clicked");
    QCOMPARE(body->property("text").toString(), QString());
    QCOMPARE(destination->property("text").toString(), QString("DL2CD"));
    QVERIFY(!send->isEnabled());

    server.sendLines({"DL1AB>APRS,TCPIP*:!4806.00N/01130.00E>Munich", "DL2CD>APRS,TCPIP*::BG2ABC   :hi back"});
    QVERIFY(waitFor([&] { return store.messages().size() == 2; }));
    QVERIFY(waitFor([&] { return item(map.get(), "fitButton") != nullptr; }));
    QVERIFY(!item(stations.get(), "emptyHint")->isVisible());
    QVERIFY(item(stations.get(), "stationList")->isVisible());
    QVERIFY(!item(messages.get(), "emptyHint")->isVisible());
    std::unique_ptr<QObject> main(open(Route::AprsMain));
    QCOMPARE(item(main.get(), "messagesRow")->property("value").toString(), QString("2"));
    QQuickItem* geo = item(map.get(), "stationMap");
    QVERIFY(std::abs(geo->property("centerLatitude").toDouble() - 48.1) < 0.01);
    QVERIFY(std::abs(geo->property("centerLongitude").toDouble() - 11.5) < 0.01);
    QVERIFY(geo->property("latitudeSpan").toDouble() < 2);
    window_->grabWindow().save(QStringLiteral(VELKOR_TEST_OUTPUT_DIR "/aprsMap-live.png"));

    // Panned away, the scope button frames the stations again.
    QMetaObject::invokeMethod(geo, "setRegion", Q_ARG(double, 0), Q_ARG(double, 0), Q_ARG(double, 60),
                              Q_ARG(double, 60), Q_ARG(bool, false));
    QMetaObject::invokeMethod(item(map.get(), "fitButton"), "clicked");
    QVERIFY(std::abs(geo->property("centerLatitude").toDouble() - 48.1) < 0.01);
    store.disconnect();
  }

  // Text from the server stays text: HTML in a station comment, a message, the log and
  // the status line fetches nothing. A label made here that does read markup shows the
  // local web server would be asked, and only it is.
  void htmlFromOutsideStaysText() {
    QTcpServer web;
    QVERIFY(web.listen(QHostAddress::LocalHost));
    QByteArray png;
    {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      QImage(1, 1, QImage::Format_ARGB32).save(&buffer, "PNG");
    }
    QStringList requested;
    QObject::connect(&web, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* s = web.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [&, s] {
          if (!s->canReadLine()) return;
          requested << QString::fromLatin1(s->readLine().split(' ').value(1));
          s->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
                   "\r\n\r\n" + png);
          s->disconnectFromHost();
        });
      }
    });
    const QByteArray img = "<img src=\"http://127.0.0.1:" + QByteArray::number(web.serverPort()) + "/";

    AprsIsServer server;
    AprsStore& store = AprsStore::shared();
    pointAt(server);
    std::unique_ptr<QObject> main(open(Route::AprsMain));
    std::unique_ptr<QObject> stations(open(Route::AprsStations));
    std::unique_ptr<QObject> messages(open(Route::AprsMessages));
    store.connect();
    QVERIFY(waitFor([&] { return store.isConnected(); }));
    server.sendLines({"DL9XX>APRS,TCPIP*:!4806.00N/01130.00E>" + img + "station\"><b>bold</b>",
                      "DL8XX>APRS,TCPIP*::BG2ABC   :" + img + "message\">", "# " + img + "status\"> error"});
    QVERIFY(waitFor([&] { return store.statusText().contains("/status"); }));
    QVERIFY(waitFor([&] { return !store.messages().isEmpty() && store.messages().last().body.contains("/message"); }));
    QVERIFY(store.stations().last().comment.contains("/station"));
    QCOMPARE(item(main.get(), "statusRow")->property("value").toString(), "服务器：# " + img + "status\"> error");
    for (QObject* screen : {main.get(), stations.get(), messages.get()}) {
      screen->setProperty("z", 1);
      window_->grabWindow();
      screen->setProperty("z", 0);
    }

    QQmlComponent control(engine_);
    control.setData("import QtQuick\nText { property string html; text: html }", QUrl());
    for (const char* name : {"control", "control2"}) {
      std::unique_ptr<QObject> label(control.createWithInitialProperties({{"html", img + name + "\">"}}));
      qobject_cast<QQuickItem*>(label.get())->setParentItem(host_);
      window_->grabWindow();
      QVERIFY(waitFor([&] { return requested.contains(QStringLiteral("/") + name); }));
    }
    QCOMPARE(requested, QStringList({"/control", "/control2"}));
    store.disconnect();
  }
};

QTEST_MAIN(AprsScreensTest)
#include "aprs_screens_test.moc"
