// The FT8 and QSO log screens loaded offscreen, as the shell opens them, in the light and the
// dark theme: no QML warning, readable text, and the main paths driven through objectNames.
// Audio goes to fake devices. Saves pictures next to the test binary.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "app/ft8/ft8_audio.h"
#include "app/ft8/ft8_log_store.h"
#include "app/ft8/ft8_store.h"
#include "app/platform/location_provider.h"
#include "app/qso/qso_store.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/route_destination.h"
#include "app/theme/theme_store.h"
#include "app_fixture.h"
#include "ft8_fakes.h"
#include "test_support.h"

using namespace velkor::app;

namespace {

// A window styled as the app's own, so the screens get the theme's text colours.
const QByteArray HOST = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velkor
ApplicationWindow {
    width: 400; height: 900; visible: true
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accentColor
    color: Theme.background
}
)";

// Linearises each sRGB channel (a straight scale below 0.03928, the 2.4 power curve above) and
// weights green heaviest, so white gives 1.0 and black 0.0.
double luminance(const QColor& c) {
  auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
}

// Ratio of the lighter luminance plus 0.05 to the darker plus 0.05, so it runs from 1 (same
// colour) to 21 (black on white: 1.05 / 0.05); only the text's alpha is blended in, the
// background's alpha is ignored.
double contrast(QColor text, const QColor& back) {
  // Blend the text's own alpha over the background first.
  const double a = text.alphaF();
  // For example, black text at alpha 0.5 over a white back becomes grey (0.5, 0.5, 0.5) before its
  // luminance is taken, so faded text is judged as it is actually seen.
  text = QColor::fromRgbF(float(text.redF() * a + back.redF() * (1 - a)),
                          float(text.greenF() * a + back.greenF() * (1 - a)),
                          float(text.blueF() * a + back.blueF() * (1 - a)));
  const double l1 = luminance(text), l2 = luminance(back);
  return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

}  // namespace

// Every test drives the screens through objectNames and properties rather than mouse events, on
// stores shared with the running app, so state left by one test (callsign, log entries, theme) is
// what the next one opens on.
class Ft8ScreensTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;
  // Created once in initTestCase; the audio device factory captures this and builds devices on
  // ether_, so both must outlive every Ft8Audio that a screen creates.
  std::unique_ptr<velkor::test::FakeClock> clock_;
  std::unique_ptr<velkor::test::Ether> ether_;

  // Depth-first, root first, following visual children only.
  static void collect(QQuickItem* at, QList<QQuickItem*>& out) {
    out.append(at);
    for (QQuickItem* child : at->childItems()) collect(child, out);
  }
  // Returns the first item in that order whose objectName matches, or nullptr; items a popup
  // places in the window are reached from overlay(), while their QObject owner is still found on
  // the screen with findChild, as the log tests do.
  QQuickItem* item(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> all;
    collect(root, all);
    for (QQuickItem* i : all)
      if (i->objectName() == name) return i;
    return nullptr;
  }
  // Emits the clicked signal directly through the meta-object; a QVERIFY failing inside this
  // helper only returns from the helper, so the calling test records the failure and keeps
  // running.
  static void click(QObject* button) {
    QVERIFY(button);
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
  }

  // Members are destroyed in reverse order: screen, then window, then the engine that created
  // both.
  struct Opened {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> window;
    std::unique_ptr<QObject> screen;
    // Null when the screen failed to load, since open() then leaves screen empty.
    QQuickItem* page() const { return qobject_cast<QQuickItem*>(screen.get()); }
    // The window's content item: the page is placed under it, and the sheets the screens open
    // appear under it too.
    QQuickItem* overlay() const { return qobject_cast<QQuickWindow*>(window.get())->contentItem(); }
  };
  // Builds the themed host window in a fresh engine, resolves the route to a QML URL and initial
  // properties the way the shell does, and creates the screen with those properties. It then
  // parents the screen into the window at the full 400x900 and lets events run so layout settles
  // before anything is searched. On a load failure it logs the error as a warning and returns
  // early, and the caller reports that warning through takeWarnings().
  Opened open(Route::Kind kind) {
    Opened o;
    o.engine = std::make_unique<QQmlEngine>();
    QQmlComponent host(o.engine.get());
    host.setData(HOST, QUrl("qrc:/test/Host.qml"));
    o.window.reset(host.create());
    if (!o.window) qWarning("%s", qPrintable(host.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(o.window.get());
    const Destination d = RouteDestination::resolve(Route::plain(kind), nullptr, nullptr);
    QQmlComponent component(o.engine.get(), d.url);
    if (!component.isReady()) {
      qWarning("%s", qPrintable(component.errorString()));
      return o;
    }
    // Initial properties are set before the component completes, so required properties on the
    // screen are filled as the shell fills them.
    o.screen.reset(component.createWithInitialProperties(d.properties));
    if (!o.screen) {
      qWarning("%s", qPrintable(component.errorString()));
      return o;
    }
    // Without a visual parent the page would not appear in grabWindow() and would not sit on the
    // window's theme background.
    o.page()->setParentItem(window->contentItem());
    o.page()->setSize(QSizeF(400, 900));
    // Lets pending polish and layout run so delegates and sizes exist when the tests look them up.
    QCoreApplication::processEvents();
    return o;
  }

  // Every visible text on the screen stands out from the card or page behind it.
  void checkContrast(QQuickItem* root) {
    QList<QQuickItem*> all;
    collect(root, all);
    // A text may sit on a card or directly on the page, so each text is measured against both and
    // the worse ratio counts.
    const QColor back = ThemeStore::shared().card();
    const QColor page = ThemeStore::shared().background();
    for (QQuickItem* i : all) {
      // Placeholders are faint by design and go once something is typed.
      // So are the labels of disabled controls.
      if (!i->isVisible() || !i->isEnabled() || !i->inherits("QQuickText") || i->inherits("QQuickPlaceholderText"))
        continue;
      // Empty or whitespace-only texts have nothing to read and are skipped.
      if (i->property("text").toString().trimmed().isEmpty()) continue;
      bool shown = true;
      // Any ancestor at opacity 0.5 or less hides the text for this check; for example, a label
      // inside an item faded to 0.3 is skipped however dark its own colour is.
      for (QQuickItem* p = i; p; p = p->parentItem()) shown = shown && p->isVisible() && p->opacity() > 0.5;
      if (!shown) continue;
      const QColor c = i->property("color").value<QColor>();
      // 3.0 is the floor: a text scoring 5 against the page but 2.8 against the card still fails.
      const double worst = std::min(contrast(c, back), contrast(c, page));
      QVERIFY2(worst >= 3.0,
               qPrintable(QStringLiteral("%1: contrast %2").arg(i->property("text").toString()).arg(worst)));
    }
  }

 private slots:
  void initTestCase() {
    app_.start([] {
      // The shared log starts empty on every run.
      QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/QSO.json");
    });
    // The fake clock starts at a fixed millisecond count, and the factory makes every Ft8Audio
    // created afterwards send into and listen from ether_ instead of real devices.
    clock_ = std::make_unique<velkor::test::FakeClock>(1700000010000);
    ether_ = std::make_unique<velkor::test::Ether>(*clock_);
    Ft8Audio::setDefaultDeviceFactory([this] {
      return std::pair<std::unique_ptr<ToneOutput>, std::unique_ptr<PcmInput>>(
          std::make_unique<velkor::test::Ether::Output>(*ether_),
          std::make_unique<velkor::test::Ether::Input>(*ether_));
    });
  }
  // Runs after each test function and each data row, and fails it if any warning was raised and
  // not taken.
  void cleanup() { app_.expectNoWarnings(); }

  // Each row runs the whole screen pass in one appearance.
  void screensInBothThemes_data() {
    QTest::addColumn<QString>("appearance");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void screensInBothThemes() {
    QFETCH(QString, appearance);
    // Switches the shared theme before opening, so the screens are built with that theme's
    // colours; it is set back to light at the end so later tests run in light.
    ThemeStore::shared().setAppearanceRaw(appearance);
    // Seeds one completed QSO and one decode so the log list and the decode list have rows whose
    // text is checked.
    QsoStore::shared().upsert([] {
      QsoEntry e;
      e.callsign = "BA1ABC";
      e.grid = "OM89";
      e.bandName = "2m";
      e.freqHz = 144174000;
      e.mode = "FT8";
      e.isComplete = true;
      e.qsoTimeMs = 1709280309250;
      return e;
    }());
    Ft8LogStore::shared().record({"CQ BA1ABC OM89", -12, 0.24, 1500, ""});
    // For each screen: fail with the collected warnings if it did not load, check contrast, save a
    // picture such as "Ft8Main_dark.png", then fail on any warning raised while checking or
    // grabbing.
    for (Route::Kind kind : {Route::Ft8Main, Route::Ft8Settings, Route::QsoLogList}) {
      Opened o = open(kind);
      QVERIFY2(o.screen, qPrintable(app_.takeWarnings().join("\n")));
      checkContrast(o.page());
      auto* window = qobject_cast<QQuickWindow*>(o.window.get());
      // The enum key, such as "Ft8Settings", names the picture.
      const QString name = QMetaEnum::fromType<Route::Kind>().valueToKey(kind);
      QVERIFY(window->grabWindow().save(QString(VELKOR_TEST_OUTPUT_DIR) + "/" + name + "_" + appearance + ".png"));
      const QStringList w = app_.takeWarnings();
      QVERIFY2(w.isEmpty(), qPrintable(name + ": " + w.join("\n")));
    }
    ThemeStore::shared().setAppearanceRaw("light");
  }

  // Setting text does not emit textEdited, so each edit invokes it by hand as typing would. The
  // callsign goes to upper case in the field, in Ft8Store and in the user defaults key. The grid
  // keeps its first two letters upper and the rest lower ("om44AB" gives "OM44ab"). Band index 5
  // is 20m.
  void settingsScreenEditsTheStation() {
    Opened o = open(Route::Ft8Settings);
    QQuickItem* field = item(o.page(), "callsignField");
    QVERIFY(field);
    // Callsign and grid take their standard case as they are typed.
    field->setProperty("text", "bh4xyz");
    QMetaObject::invokeMethod(field, "textEdited");
    QCOMPARE(field->property("text").toString(), QStringLiteral("BH4XYZ"));
    QCOMPARE(Ft8Store::shared().callsign(), QStringLiteral("BH4XYZ"));
    QCOMPARE(UserDefaults::standard().stringValue("velkor.ft8.callsign").value_or(""), QStringLiteral("BH4XYZ"));
    QQuickItem* grid = item(o.page(), "gridField");
    grid->setProperty("text", "om44AB");
    QMetaObject::invokeMethod(grid, "textEdited");
    QCOMPARE(Ft8Store::shared().grid(), QStringLiteral("OM44ab"));
    QQuickItem* band = item(o.page(), "bandPicker");
    QCOMPARE(band->property("displayText").toString(), QStringLiteral("40m · 7.074 MHz"));
    band->setProperty("currentIndex", 5);
    // Changing currentIndex alone does not emit activated, and the store only follows activated.
    QVERIFY(QMetaObject::invokeMethod(band, "activated", Q_ARG(int, 5)));
    QCOMPARE(Ft8Store::shared().band(), QStringLiteral("20m"));
  }

  void aDecodeIsLoggedThroughTheForm() {
    // As an earlier version stored them: shown in their standard case.
    Ft8Store::shared().setCallsign(" bh4xyz");
    Ft8Store::shared().setGrid("om44");
    Opened o = open(Route::Ft8Main);
    QCOMPARE(item(o.page(), "callsignRow")->property("value").toString(), QStringLiteral("BH4XYZ"));
    QCOMPARE(item(o.page(), "gridRow")->property("value").toString(), QStringLiteral("OM44"));
    // The QML Ft8Log singleton must be the same object as the C++ shared store, or the record()
    // below would never reach this screen.
    QCOMPARE(o.engine->singletonInstance<Ft8LogStore*>(qmlTypeId("Velkor", 1, 0, "Ft8Log")), &Ft8LogStore::shared());
    // The CQ is built from the normalised callsign and grid.
    click(item(o.page(), "generateCqButton"));
    QCOMPARE(item(o.page(), "messageField")->property("text").toString(), QStringLiteral("CQ BH4XYZ OM44"));
    // The decode list puts the newest decode first, so this message's log button is the one at
    // index 0; QTRY_VERIFY waits for its delegate to be created.
    Ft8LogStore::shared().record({"BH4XYZ BG2DEF -07", -9, 0.1, 1200, ""});
    QCoreApplication::processEvents();
    const int before = QsoStore::shared().count();
    QTRY_VERIFY(item(o.page(), "logDecodeButton0"));
    click(item(o.page(), "logDecodeButton0"));
    QCoreApplication::processEvents();
    // The form opens in the window, not the page, and is prefilled with the sender BG2DEF, the
    // second word of the decode.
    QQuickItem* form = item(o.overlay(), "qsoEditView");
    QVERIFY(form);
    QCOMPARE(form->property("title").toString(), QStringLiteral("编辑 QSO"));
    QCOMPARE(item(form, "callsignField")->property("text").toString(), QStringLiteral("BG2DEF"));
    // A save that fails (a folder where the log file belongs) says so in the form, which stays.
    const QString file = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/QSO.json";
    QFile::remove(file);
    // Creating a child inside a path named QSO.json turns that path into a directory, so writing
    // the log file there fails.
    QVERIFY(QDir().mkpath(file + "/x"));
    QVERIFY(!item(form, "saveErrorText")->isVisible());
    click(item(form, "saveRow"));
    QCoreApplication::processEvents();
    // After the failed save the form is still in the window, the sheet is still visible, and the
    // error text starts with the fixed prefix.
    QVERIFY(item(o.overlay(), "qsoEditView"));
    QVERIFY(item(form, "saveErrorText")->isVisible());
    QVERIFY2(item(form, "saveErrorText")->property("text").toString().startsWith(QStringLiteral("保存失败：")),
             qPrintable(item(form, "saveErrorText")->property("text").toString()));
    QVERIFY(o.screen->findChild<QObject*>("qsoSheet")->property("visible").toBool());
    // With the directory gone the same form saves: the sheet closes, one entry is added, and the
    // newest entry's comment holds the decode text.
    QVERIFY(QDir(file).removeRecursively());
    click(item(form, "saveRow"));
    QTRY_VERIFY(!o.screen->findChild<QObject*>("qsoSheet")->property("visible").toBool());
    QCOMPARE(QsoStore::shared().count(), before + 1);
    QCOMPARE(QsoStore::shared().entries().front().comment, QStringLiteral("BH4XYZ BG2DEF -07"));
    // Pressing transmit queues the message; pressing again drops it.
    click(item(o.page(), "transmitRow"));
    QCOMPARE(item(o.page(), "transmitRow")->property("text").toString(), QStringLiteral("停止发射"));
    click(item(o.page(), "transmitRow"));
    QCOMPARE(item(o.page(), "statusText")->property("text").toString(), QStringLiteral("已停止"));
  }

  // A new entry starts from the new-entry title with band 40m. A blank callsign disables save, and
  // typing a real one switches the title to the edit title. Choosing band index 5 fills the
  // frequency with 14074000, and saving puts the entry first in the store.
  void theLogListEditsDeletesAndExports() {
    Opened o = open(Route::QsoLogList);
    const int before = QsoStore::shared().count();
    // A new entry: the title follows the callsign; a blank callsign cannot be saved.
    click(item(o.page(), "newButton"));
    QCoreApplication::processEvents();
    QQuickItem* form = item(o.overlay(), "qsoEditView");
    QVERIFY(form);
    QCOMPARE(form->property("title").toString(), QStringLiteral("新增 QSO"));
    QCOMPARE(item(form, "bandPicker")->property("displayText").toString(), QStringLiteral("40m"));
    QQuickItem* call = item(form, "callsignField");
    call->setProperty("text", "  ");
    QMetaObject::invokeMethod(call, "textEdited");
    QVERIFY(!item(form, "saveRow")->isEnabled());
    call->setProperty("text", "BD7XYZ");
    QMetaObject::invokeMethod(call, "textEdited");
    QCOMPARE(form->property("title").toString(), QStringLiteral("编辑 QSO"));
    item(form, "bandPicker")->setProperty("currentIndex", 5);
    QVERIFY(QMetaObject::invokeMethod(item(form, "bandPicker"), "activated", Q_ARG(int, 5)));
    QCOMPARE(item(form, "freqField")->property("text").toString(), QStringLiteral("14074000"));
    QObject* sheet = o.screen->findChild<QObject*>("qsoSheet");
    // Waits for the sheet to finish opening so the saved picture does not catch it mid-animation.
    QTRY_VERIFY(sheet->property("opened").toBool());
    QVERIFY(qobject_cast<QQuickWindow*>(o.window.get())
                ->grabWindow()
                .save(QString(VELKOR_TEST_OUTPUT_DIR) + "/QsoEdit.png"));
    click(item(form, "saveRow"));
    QCOMPARE(QsoStore::shared().count(), before + 1);
    QCoreApplication::processEvents();
    QCOMPARE(QsoStore::shared().entries().front().freqHz, 14074000);
    QCOMPARE(QsoStore::shared().entries().front().bandName, QStringLiteral("20m"));

    // Export to a chosen file, then a failure shown in the screen.
    const QString file = app_.dir().filePath("log.adi");
    // finishExport is called directly with the chosen URL instead of going through a file dialog,
    // passed as a QVariant. A writable path creates the file and keeps the error hidden; a path
    // under missing folders sets an error text starting with the fixed prefix.
    QVERIFY(QMetaObject::invokeMethod(o.page(), "finishExport", Q_ARG(QVariant, QUrl::fromLocalFile(file))));
    QVERIFY(QFile::exists(file));
    QCOMPARE(item(o.page(), "exportErrorText")->isVisible(), false);
    QVERIFY(QMetaObject::invokeMethod(o.page(), "finishExport",
                                      Q_ARG(QVariant, QUrl::fromLocalFile(app_.dir().filePath("no/such/x.adi")))));
    QVERIFY(item(o.page(), "exportErrorText")->property("text").toString().startsWith(QStringLiteral("导出失败")));

    // Swipe a row open and delete it.
    QQuickItem* row = item(o.page(), "qsoRow0");
    QVERIFY(row);
    // Setting swipe.position to -1.0 swipes the row fully to the left, which exposes the delete
    // button of its right-side action.
    QObject* swipe = row->property("swipe").value<QObject*>();
    QVERIFY(swipe);
    swipe->setProperty("position", -1.0);
    QCoreApplication::processEvents();
    click(item(row, "deleteButton"));
    // Deleting the new entry brings the count back to where this test started.
    QCOMPARE(QsoStore::shared().count(), before);
  }
};

QTEST_MAIN(Ft8ScreensTest)
#include "ft8_screens_test.moc"
