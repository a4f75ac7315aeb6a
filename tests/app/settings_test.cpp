// Typed settings and the stores that read them: wrong types and unknown values fall back
// to their defaults and leave the stored text alone.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/platform/service_config.h"
#include "app/platform/settings_notice.h"
#include "app/shell/privacy_consent_store.h"
#include "app/theme/contrast.h"
#include "app/theme/theme_store.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::FreshSettings;
using velkor::test::readAll;

// SettingsTest runs without a GUI and turns on test mode before the other slots. Most slots build
// a FreshSettings and use its defaults store and its dir, where settings.ini lives.
class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  // One value of each type is written and synced. A second UserDefaults on the same settings.ini
  // must read each value back with its type. The string mixes a comma, quotes and CJK text, which
  // must survive the file format.
  void typedValuesSurviveReopening() {
    FreshSettings s;
    s.defaults->setBool("b", true);
    s.defaults->setInt("i", 5);
    s.defaults->setString("s", "x,y \"quoted\" 北京");
    s.defaults->setValue("a", QJsonArray{1, 2});
    s.defaults->setDouble("d", 1.5);
    s.defaults->sync();
    UserDefaults again(s.dir.filePath("settings.ini"));
    QCOMPARE(again.boolValue("b"), std::optional<bool>(true));
    QCOMPARE(again.intValue("i"), std::optional<qint64>(5));
    QCOMPARE(again.stringValue("s"), std::optional<QString>("x,y \"quoted\" 北京"));
    QCOMPARE(again.value("a")->toArray(), (QJsonArray{1, 2}));
    QCOMPARE(again.doubleValue("d"), std::optional<double>(1.5));
    // Each reader sees only its own type.
    QVERIFY(!again.boolValue("i"));
    QVERIFY(!again.intValue("b"));
    QVERIFY(!again.intValue("d"));
    QVERIFY(!again.stringValue("i"));
    QVERIFY(!again.boolValue("missing"));
  }

  void unreadableTextIsNoValue() {
    FreshSettings s;
    // setRawText stores the text as it is. Text that is not valid JSON gives no value, yet
    // contains still reports the key, so the entry is ignored but kept.
    s.defaults->setRawText("k", "{not json");
    QVERIFY(!s.defaults->value("k"));
    QVERIFY(s.defaults->contains("k"));
  }

  // A settings file that cannot be read is never written; the run goes on with a copy of
  // what could be read, and the window says so once.
  void unreadableSettingsFileIsLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder in its place") << "folder";
    QTest::newRow("not an INI file") << "garbage";
  }
  // settings.ini is unreadable in two ways here: a folder sits at its path, or a fixture file that
  // is not INI. UserDefaults is then not backed by a file and keeps writes for this run only. A
  // second instance opens the same path too. Afterwards the path must be unchanged, and the notice
  // must name it exactly once.
  void unreadableSettingsFileIsLeftAlone() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    if (kind == "folder") {
      QVERIFY(QDir().mkpath(path));
    } else {
      QVERIFY(velkor::test::copySettingsFixture("not_ini.ini", path));
    }
    const QByteArray before = readAll(path);
    // SettingsNotice::shared() is shared by every slot, so dismissing first clears any message
    // left from an earlier one.
    SettingsNotice::shared().dismiss();
    {
      UserDefaults defaults(path);
      QVERIFY(!defaults.isBackedByFile());
      defaults.setBool("velkor.theme.x", true);
      defaults.sync();
      QCOMPARE(defaults.boolValue("velkor.theme.x"), std::optional<bool>(true));  // for this run
      UserDefaults second(path);
      second.setInt("y", 1);
    }
    // Reading the path again must give the same bytes as before, so neither instance wrote
    // anything there.
    QCOMPARE(readAll(path), before);
    QCOMPARE(QFileInfo(path).isDir(), kind == "folder");
    // The native path must appear once in the message, so the two instances on this path produced
    // a single report.
    QTRY_COMPARE(SettingsNotice::shared().message().count(QDir::toNativeSeparators(path)), 1);
    QVERIFY(SettingsNotice::shared().message().startsWith("设置文件无法读取"));
    SettingsNotice::shared().dismiss();
    QVERIFY(SettingsNotice::shared().message().isEmpty());
  }

  // A plain file named blocker takes the folder's name, so the folder for settings.ini cannot be
  // made. Nothing unreadable was found, so the settings still count as file-backed. Values set in
  // this run read back, and the two failed writes yield one message.
  void failedWritesAreSaidOnce() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder cannot be made: a file has its name.
    const QString path = dir.filePath("blocker/settings.ini");
    SettingsNotice::shared().dismiss();
    UserDefaults defaults(path);
    QVERIFY(defaults.isBackedByFile());
    defaults.setBool("a", true);
    defaults.setBool("b", true);
    QCOMPARE(defaults.boolValue("b"), std::optional<bool>(true));
    // Said once, however many writes fail.
    QTRY_COMPARE(
        SettingsNotice::shared().message(),
        QString("设置无法保存到 %1：本次运行中的设置更改在退出后会丢失。").arg(QDir::toNativeSeparators(path)));
    SettingsNotice::shared().dismiss();
  }

  // Rows for ServiceConfig::readFile. Empty content writes no file, "/" makes a folder at the
  // path, and notice is the expected start of the message (empty when nothing should be said). The
  // over-limit row is 1,048,576 x characters plus the JSON around them, so it is just over 1 MiB.
  void configFileProblemsAreSaid_data() {
    QTest::addColumn<QByteArray>("content");  // "" for no file, "/" for a folder
    QTest::addColumn<QString>("notice");
    QTest::newRow("missing") << QByteArray() << "";
    QTest::newRow("valid") << QByteArray("{\"projectSite\":\"https://x.example\"}") << "";
    QTest::newRow("over 1 MiB") << ("{\"projectSite\":\"" + QByteArray(1 << 20, 'x') + "\"}") << "配置文件超过 1 MiB";
    QTest::newRow("not JSON") << QByteArray("projectSite = x") << "配置文件不是有效的 JSON 对象";
    QTest::newRow("array") << QByteArray("[]") << "配置文件不是有效的 JSON 对象";
    QTest::newRow("folder") << QByteArray("/") << "配置文件无法读取";
  }
  void configFileProblemsAreSaid() {
    QFETCH(QByteArray, content);
    QFETCH(QString, notice);
    QTemporaryDir dir;
    const QString path = dir.filePath("config.json");
    if (content == "/") {
      QDir().mkpath(path);
    } else if (!content.isEmpty()) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    SettingsNotice::shared().dismiss();
    const QJsonObject read = ServiceConfig::readFile(path);
    // readFile returns an empty object for a missing file and for every row with a notice. Only
    // the valid row yields a non-empty object.
    QCOMPARE(read.isEmpty(), !notice.isEmpty() || content.isEmpty());
    // qWait(0) lets pending events run before the message is read.
    QTest::qWait(0);
    const QString said = SettingsNotice::shared().message();
    if (notice.isEmpty()) {
      QVERIFY(said.isEmpty());
    } else {
      QVERIFY2(said.startsWith(notice) && said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
    }
    SettingsNotice::shared().dismiss();
  }

  // Each row gives the raw JSON text stored for appearance and accent, then the raw values
  // ThemeStore must report. Names are case-sensitive, so "Dark" falls back to system. cyan and
  // non-string values fall back to system and blue.
  void themeFallsBackWithoutRewriting_data() {
    QTest::addColumn<QString>("appearanceText");
    QTest::addColumn<QString>("accentText");
    QTest::addColumn<QString>("appearance");
    QTest::addColumn<QString>("accent");
    QTest::newRow("case differs") << "\"Dark\""
                                  << "\"cyan\""
                                  << "system"
                                  << "blue";
    QTest::newRow("not text") << "true"
                              << "3"
                              << "system"
                              << "blue";
    QTest::newRow("valid") << "\"dark\""
                           << "\"teal\""
                           << "dark"
                           << "teal";
    QTest::newRow("light gray") << "\"light\""
                                << "\"gray\""
                                << "light"
                                << "gray";
  }
  // The stored raw texts are compared with what was written, so falling back never rewrites the
  // settings.
  void themeFallsBackWithoutRewriting() {
    QFETCH(QString, appearanceText);
    QFETCH(QString, accentText);
    FreshSettings s;
    s.defaults->setRawText("velkor.theme.appearance", appearanceText);
    s.defaults->setRawText("velkor.theme.accent", accentText);
    ThemeStore theme(*s.defaults);
    QTEST(theme.appearanceRaw(), "appearance");
    QTEST(theme.accentRaw(), "accent");
    QCOMPARE(s.defaults->rawText("velkor.theme.appearance"), appearanceText);
    QCOMPARE(s.defaults->rawText("velkor.theme.accent"), accentText);
  }

  // By default the names read as follow-system and MIUI blue, and creating the store writes
  // nothing. Changing the accent emits styleChanged once. The store is destroyed at the end of the
  // block, and a new store must read the stored accent back.
  void themeStoresChoicesAndResolvesColours() {
    FreshSettings s;
    {
      ThemeStore theme(*s.defaults);
      QCOMPARE(theme.appearanceName() + " · " + theme.accentName(), QString("跟随系统 · MIUI 蓝"));
      QVERIFY(!s.defaults->contains("velkor.theme.accent"));  // nothing written at creation
      theme.setSystemDark(false);
      const QColor before = theme.accentColor();
      QSignalSpy spy(&theme, &ThemeStore::styleChanged);
      theme.setAccentRaw("teal");
      QCOMPARE(spy.count(), 1);
      // QColor is a value type, so before still holds the blue it had before the accent changed.
      QCOMPARE(before, MiuixTheme::rgb(0x3482FF));  // an earlier colour keeps its accent
      QCOMPARE(theme.accentColor(), MiuixTheme::rgb(0x0E8F8F));
      theme.setAppearanceRaw("dark");
      // The same teal accent resolves to 0x3FD0D0 in dark appearance and to 0x0E8F8F in light.
      QCOMPARE(theme.accentColor(), MiuixTheme::rgb(0x3FD0D0));
      QCOMPARE(theme.background(), QColor(0, 0, 0));
      QCOMPARE(theme.card(), MiuixTheme::rgb(0x1A1A1A));
      theme.setAppearanceRaw("light");
      QCOMPARE(theme.background(), MiuixTheme::rgb(0xF7F7F7));
      QCOMPARE(theme.card(), QColor(255, 255, 255));
      theme.setAppearanceRaw("system");
      theme.setSystemDark(true);
      QVERIFY(theme.isDark());
    }
    // The first store is gone. setAccentRaw left the string "teal" in the settings, and the next
    // store reads it as MiuixTheme's Teal accent.
    QCOMPARE(s.defaults->stringValue("velkor.theme.accent"), std::optional<QString>("teal"));
    ThemeStore next(*s.defaults);
    QCOMPARE(next.accent(), MiuixAccent::Teal);
    // rgb splits 0xRRGGBB into channels divided by 255. For 0x8B5CF6 that is 139/255, 92/255 and
    // 246/255.
    QCOMPARE(MiuixTheme::rgb(0x8B5CF6), QColor::fromRgbF(0x8B / 255.0, 0x5C / 255.0, 0xF6 / 255.0));
  }

  // For light and dark and for every accent in accents(), each text colour must reach BODY_TEXT
  // contrast on background, card and fill. It must also reach it on a chip made by laying the same
  // colour at TINT_OPACITY over the card. accentText on accentTint and onAccent on the accent need
  // BODY_TEXT too; tertiary on card needs only LARGE_TEXT.
  void themeTextColoursAreReadableForEveryAccentAndStyle() {
    FreshSettings s;
    ThemeStore theme(*s.defaults);
    for (const QString style : {"light", "dark"}) {
      theme.setAppearanceRaw(style);
      for (const QVariant& a : theme.accents()) {
        // Each entry of accents() is a map whose "value" is the raw name that setAccentRaw takes.
        theme.setAccentRaw(a.toMap().value("value").toString());
        const QList<QColor> grounds{theme.background(), theme.card(), theme.fill()};
        const QList<std::pair<const char*, QColor>> texts{{"text", theme.text()},
                                                          {"secondaryText", theme.secondaryText()},
                                                          {"accentText", theme.accentText()},
                                                          {"destructive", theme.destructive()},
                                                          {"success", theme.success()},
                                                          {"warning", theme.warning()}};
        for (const auto& [name, colour] : texts) {
          for (const QColor& ground : grounds) {
            QVERIFY2(contrast::ratio(colour, ground) >= contrast::BODY_TEXT,
                     qPrintable(style + " " + theme.accentRaw() + " " + name));
          }
        }
        // On chips of their own hue too.
        for (const auto& [name, colour] : texts) {
          const QColor chip = contrast::over(colour, theme.card(), MiuixTheme::TINT_OPACITY);
          QVERIFY2(contrast::ratio(colour, chip) >= contrast::BODY_TEXT,
                   qPrintable(style + " " + theme.accentRaw() + " chip " + name));
        }
        QVERIFY(contrast::ratio(theme.accentText(), theme.accentTint()) >= contrast::BODY_TEXT);
        QVERIFY(contrast::ratio(theme.onAccent(), theme.accentColor()) >= contrast::BODY_TEXT);
        QVERIFY(contrast::ratio(theme.tertiary(), theme.card()) >= contrast::LARGE_TEXT);
      }
    }
    // The accent itself stays the chosen one; only its text form moves.
    theme.setAppearanceRaw("light");
    theme.setAccentRaw("blue");
    QCOMPARE(theme.accentColor(), MiuixTheme::rgb(0x3482FF));
    // In light appearance the blue accent keeps its colour, but accentText is a different colour
    // from it. For gray, accentText equals the accent.
    QVERIFY(theme.accentText() != theme.accentColor());
    theme.setAccentRaw("gray");
    QCOMPARE(theme.accentText(), theme.accentColor());  // already readable
  }

  // With nothing stored, enabled is true, the lead time is 5 minutes, and reading writes nothing.
  // A string "yes" and a double 7.5 are wrong types, so the defaults apply and the stored text
  // stays as written. An integer 7 is taken.
  void reminderSettingsDefaultsAndWrongTypes() {
    FreshSettings s;
    {
      ReminderSettingsStore store(*s.defaults);
      QCOMPARE(store.enabled(), true);
      QCOMPARE(store.leadMinutes(), 5);
      QVERIFY(!s.defaults->contains("velkor.reminder.enabled"));
    }
    s.defaults->setString("velkor.reminder.enabled", "yes");
    s.defaults->setDouble("velkor.reminder.lead_minutes", 7.5);
    {
      ReminderSettingsStore store(*s.defaults);
      QCOMPARE(store.enabled(), true);
      QCOMPARE(store.leadMinutes(), 5);
      QCOMPARE(s.defaults->rawText("velkor.reminder.enabled"), QString("\"yes\""));
    }
    s.defaults->setInt("velkor.reminder.lead_minutes", 7);
    ReminderSettingsStore store(*s.defaults);
    QCOMPARE(store.leadMinutes(), 7);
    // Observers hear of a change before it reaches the settings.
    bool storedWhenNotified = true;
    // The lambda reads the stored flag while enabledChanged is being emitted. value_or(true) gives
    // true while false is not yet stored, so storedWhenNotified ends false only if the signal
    // comes before the write.
    connect(&store, &ReminderSettingsStore::enabledChanged, this,
            [&] { storedWhenNotified = !s.defaults->boolValue("velkor.reminder.enabled").value_or(true); });
    store.setEnabled(false);
    QVERIFY(!storedWhenNotified);
    QCOMPARE(s.defaults->boolValue("velkor.reminder.enabled"), std::optional<bool>(false));
  }

  // accept stores the accepted flag, the APRS public choice and a timestamp above 1.6e9; calling
  // it again replaces the choice. revoke removes all three keys. A stored accepted flag alone then
  // counts as consent, with APRS public off.
  void consentAcceptAndRevoke() {
    FreshSettings s;
    PrivacyConsentStore consent(*s.defaults);
    QVERIFY(!consent.accepted());
    consent.accept(false);
    QVERIFY(consent.accepted());
    QCOMPARE(s.defaults->boolValue(PrivacyConsentStore::APRS_PUBLIC_KEY), std::optional<bool>(false));
    QVERIFY(s.defaults->doubleValue(PrivacyConsentStore::ACCEPTED_AT_KEY).value_or(0) > 1.6e9);
    consent.accept(true);
    QCOMPARE(s.defaults->boolValue(PrivacyConsentStore::APRS_PUBLIC_KEY), std::optional<bool>(true));
    consent.revoke();
    QVERIFY(!consent.accepted());
    QVERIFY(!consent.aprsPublicAllowed());
    for (const QString& key : {PrivacyConsentStore::ACCEPTED_KEY, PrivacyConsentStore::APRS_PUBLIC_KEY,
                               PrivacyConsentStore::ACCEPTED_AT_KEY}) {
      QVERIFY(!s.defaults->contains(key));
    }
    // The accepted flag alone counts as consent.
    s.defaults->setBool(PrivacyConsentStore::ACCEPTED_KEY, true);
    PrivacyConsentStore again(*s.defaults);
    QVERIFY(again.accepted());
    QVERIFY(!again.aprsPublicAllowed());
  }

  // acceptForSession gives consent in memory only. No key is written, so a new store on the same
  // settings starts without consent.
  void sessionConsentIsNotStored() {
    FreshSettings s;
    PrivacyConsentStore consent(*s.defaults);
    consent.acceptForSession(false);
    QVERIFY(consent.accepted());
    QVERIFY(!s.defaults->contains(PrivacyConsentStore::ACCEPTED_KEY));
    PrivacyConsentStore nextRun(*s.defaults);
    QVERIFY(!nextRun.accepted());
  }

  // Each row is raw text stored under PLANS_KEY, with the number of plans that must load. One bad
  // entry rejects the whole list: the "no norad" row has a good first entry yet loads 0. Key order
  // and extra keys do not matter. norad must be a number that fits 32 bits (4294967296 is 2^32),
  // and aosMs must be whole.
  void reminderPlansRoundTripAndStrictReading_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("count");
    QTest::newRow("one good") << R"j([{"satelliteName":"ISS (ZARYA)","aosMs":1718000000000,"norad":25544}])j" << 1;
    QTest::newRow("keys in any order, extra keys") << R"j([{"norad":1,"x":0,"aosMs":2,"satelliteName":"A"}])j" << 1;
    QTest::newRow("no norad") << R"j([{"satelliteName":"A","aosMs":2,"norad":3},{"satelliteName":"B","aosMs":2}])j"
                              << 0;
    QTest::newRow("norad as text") << R"j([{"satelliteName":"A","aosMs":2,"norad":"3"}])j" << 0;
    QTest::newRow("fractional aos") << R"j([{"satelliteName":"A","aosMs":2.5,"norad":3}])j" << 0;
    QTest::newRow("norad beyond 32 bits") << R"j([{"satelliteName":"A","aosMs":2,"norad":4294967296}])j" << 0;
    QTest::newRow("not an array") << R"j({"satelliteName":"A"})j" << 0;
    QTest::newRow("empty") << "[]" << 0;
  }
  void reminderPlansRoundTripAndStrictReading() {
    QFETCH(QString, stored);
    QFETCH(int, count);
    FreshSettings s;
    // The QDBusConnection is built from an empty name, so the manager gets a connection that is
    // not connected.
    NotificationManager notifications(QDBusConnection(QString()), "org.velkor.test.none");
    BackgroundReminderScheduler scheduler(*s.defaults, notifications);
    s.defaults->setRawText(BackgroundReminderScheduler::PLANS_KEY, stored);
    QCOMPARE(scheduler.loadPlans().size(), count);
    // loadPlans only reads: the stored text is the same afterwards, even for rows that fail.
    QCOMPARE(s.defaults->rawText(BackgroundReminderScheduler::PLANS_KEY), stored);
  }

  // updatePlans writes compact JSON with no newlines and no ": " or ", " separators. Plans
  // round-trip even with a negative aosMs, and an empty list is stored as "[]" instead of being
  // removed.
  void updatePlansWritesCompactJson() {
    FreshSettings s;
    NotificationManager notifications(QDBusConnection(QString()), "org.velkor.test.none");
    BackgroundReminderScheduler scheduler(*s.defaults, notifications);
    const QList<BackgroundReminderScheduler::Plan> plans{{"ISS (ZARYA)", 1718000000000, 25544}, {"AO-91", -5, 43017}};
    scheduler.updatePlans(plans);
    QCOMPARE(scheduler.loadPlans(), plans);
    const QString raw = s.defaults->rawText(BackgroundReminderScheduler::PLANS_KEY);
    QVERIFY(!raw.contains("\n") && !raw.contains(": ") && !raw.contains(", "));
    scheduler.updatePlans({});
    QCOMPARE(s.defaults->rawText(BackgroundReminderScheduler::PLANS_KEY), QString("[]"));
    QVERIFY(scheduler.loadPlans().isEmpty());
  }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
