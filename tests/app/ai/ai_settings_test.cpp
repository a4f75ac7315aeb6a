// The assistant's settings: reading the stored configuration JSON field by field, what is
// written back, presets and tool switches, and the API key in an in-memory secret store.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include "app/ai/ai_settings_store.h"
#include "app/platform/secret_store.h"
#include "app/platform/settings_notice.h"
#include "app/platform/user_defaults.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::FreshSettings;

namespace {

QJsonObject storedJson(UserDefaults& d) {
  return QJsonDocument::fromJson(d.stringValue(AiSettingsStore::CONFIG_KEY).value_or("").toUtf8()).object();
}

// A text as the settings store it: a JSON string.
QString jsonText(const QString& text) {
  // Wrapping in a one-element array makes QJsonDocument escape the text; for a"b the compact form
  // is ["a\"b"], and cutting the first and last byte leaves "a\"b" with its quotes.
  const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QByteArray settingsFileBytes(const FreshSettings& s) {
  // Flushes pending writes first, so the raw bytes include the latest change; a file that cannot
  // be opened gives empty bytes, so a "does not contain" check on them also passes.
  s.defaults->sync();
  QFile f(s.dir.filePath("settings.ini"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class AiSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  // Each field falls back to its default alone; damaged text gives all defaults.
  void readingStoredJson_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // A default-built AiSettings supplies the expected base URL, so that row does not depend on
    // its exact text.
    const AiSettings d;
    QTest::newRow("not JSON") << "{oops"
                              << "temperature" << QVariant(0.6);
    QTest::newRow("array") << "[1]"
                           << "model" << QVariant("deepseek-chat");
    QTest::newRow("empty object") << "{}"
                                  << "baseUrl" << QVariant(d.baseUrl);
    QTest::newRow("temperature as text") << R"({"temperature":"hot","model":"x"})"
                                         << "temperature" << QVariant(0.6);
    QTest::newRow("others still read") << R"({"temperature":"hot","model":"x"})"
                                       << "model" << QVariant("x");
    QTest::newRow("tokens in range") << R"({"maxOutputTokens":512})"
                                     << "maxOutputTokens" << QVariant(512);
    QTest::newRow("tokens out of range") << R"({"maxOutputTokens":100000})"
                                         << "maxOutputTokens" << QVariant(2048);
    QTest::newRow("tokens fraction") << R"({"maxOutputTokens":512.5})"
                                     << "maxOutputTokens" << QVariant(2048);
    QTest::newRow("rounds zero") << R"({"maxToolRounds":0})"
                                 << "maxToolRounds" << QVariant(4);
    QTest::newRow("history limit negative") << R"({"historyLimit":-5})"
                                            << "historyLimit" << QVariant(200);
    QTest::newRow("history limit huge") << R"({"historyLimit":1e12})"
                                        << "historyLimit" << QVariant(200);
    QTest::newRow("flag as text") << R"({"saveHistory":"false"})"
                                  << "saveHistory" << QVariant(true);
    // Tool names are split on commas, and empty pieces are dropped, but spaces are kept as part of
    // a name.
    QTest::newRow("tools with empty pieces") << R"({"disabledTools":",get_utc_time,,open_screen,"})"
                                             << "disabledTools" << QVariant("get_utc_time|open_screen");
    QTest::newRow("tool names untrimmed") << R"({"disabledTools":" get_utc_time"})"
                                          << "disabledTools" << QVariant(" get_utc_time");
  }
  void readingStoredJson() {
    QFETCH(QString, json);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    const AiSettings s = AiSettings::from(json);
    // The disabled tools come in no fixed order, so they are sorted and joined with '|' to compare
    // as one string.
    QStringList tools(s.disabledTools.begin(), s.disabledTools.end());
    tools.sort();
    const QVariantMap fields{{"temperature", s.temperature},
                             {"model", s.model},
                             {"baseUrl", s.baseUrl},
                             {"maxOutputTokens", s.maxOutputTokens},
                             {"maxToolRounds", s.maxToolRounds},
                             {"historyLimit", s.historyLimit},
                             {"saveHistory", s.saveHistory},
                             {"disabledTools", tools.join('|')}};
    // A field name missing from the map gives an invalid QVariant, so a misspelt row fails instead
    // of passing.
    QCOMPARE(fields.value(field), value);
  }

  void freshStoreWritesNothing() {
    FreshSettings s;
    InMemorySecretStore secrets;
    AiSettingsStore store(*s.defaults, secrets);
    QCOMPARE(store.settings(), AiSettings());
    QCOMPARE(store.model(), QString("deepseek-chat"));
    QVERIFY(store.baseUrl().startsWith("https://"));
    // Only building the store must not write the configuration key; values are written on the
    // first change.
    QVERIFY(!s.defaults->contains(AiSettingsStore::CONFIG_KEY));
    QVERIFY(velkor::test::answeredAll(secrets));
    QVERIFY(!store.hasApiKey());
  }

  // The published value keeps what was entered; the stored JSON is the engine's normalised
  // form, read back as such by the next start.
  void writingNormalisesTheStoredJson() {
    FreshSettings s;
    InMemorySecretStore secrets;
    AiSettingsStore store(*s.defaults, secrets);
    // 2.5 is above what is stored; the store keeps 2.5 in memory but writes 2.0, and the reopened
    // store reads 2.0.
    store.setTemperature(2.5);
    store.setToolEnabled("open_screen", false);
    store.setToolEnabled("get_utc_time", false);
    QCOMPARE(store.temperature(), 2.5);
    QJsonObject o = storedJson(*s.defaults);
    QCOMPARE(o.value("temperature").toDouble(), 2.0);
    // The tools were disabled in the other order, yet the stored list is sorted: get_utc_time
    // comes first.
    QCOMPARE(o.value("disabledTools").toString(), QString("get_utc_time,open_screen"));
    // allowCleartext was never set, yet it is written, because the whole normalised object is
    // stored.
    QCOMPARE(o.value("allowCleartext").toBool(), true);
    store.setToolEnabled("get_utc_time", true);
    store.setToolEnabled("open_screen", true);
    QCOMPARE(storedJson(*s.defaults).value("disabledTools").toString(), QString());
    AiSettingsStore reopened(*s.defaults, secrets);
    QCOMPARE(reopened.temperature(), 2.0);
  }

  // A stored value that does not read is kept, in the form it was stored in, before the
  // first change replaces it; one that reads leaves no copy.
  void damagedConfigKeptAside_data() {
    // The stored value is a QVariant so that a row can put a list, not only text, into the ini
    // file.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("text cut short") << QVariant(jsonText("{\"model\":\"x\",\"tempera")) << true;
    // Chopping the last character removes the closing quote, so even the outer JSON string is
    // broken.
    QTest::newRow("line cut short") << QVariant(jsonText("{\"model\":\"x").chopped(1)) << true;
    // "5" is stored as it is, not through jsonText, so it is a bare number rather than a JSON
    // string.
    QTest::newRow("a number") << QVariant("5") << true;
    QTest::newRow("text of an array") << QVariant(jsonText("[1]")) << true;
    QTest::newRow("a list in the file") << QVariant(QStringList{"a", "b"}) << true;
    QTest::newRow("readable") << QVariant(jsonText(R"({"model":"x"})")) << false;
  }
  void damagedConfigKeptAside() {
    QFETCH(QVariant, stored);
    QFETCH(bool, damaged);
    FreshSettings s;
    const QString file = s.dir.filePath("settings.ini");
    {
      QSettings raw(file, QSettings::IniFormat);
      raw.setValue(AiSettingsStore::CONFIG_KEY, stored);
    }
    s.defaults->reopen(file);
    InMemorySecretStore secrets;
    AiSettingsStore store(*s.defaults, secrets);
    // The first change is what replaces the stored value, so the damaged copy must exist once it
    // is done.
    store.setModel("changed");
    s.defaults->sync();
    QSettings raw(file, QSettings::IniFormat);
    if (damaged) {
      // The copy must equal the original QVariant, so the list row must come back as a list and
      // not as text.
      QCOMPARE(raw.value(AiSettingsStore::UNREADABLE_CONFIG_KEY), stored);
      QVERIFY(SettingsNotice::shared().message().contains(AiSettingsStore::UNREADABLE_CONFIG_KEY));
    } else {
      QVERIFY(!raw.contains(AiSettingsStore::UNREADABLE_CONFIG_KEY));
      QCOMPARE(store.settings().model, QString("changed"));
    }
    QCOMPARE(storedJson(*s.defaults).value("model").toString(), QString("changed"));
  }

  void presets() {
    FreshSettings s;
    InMemorySecretStore secrets;
    AiSettingsStore store(*s.defaults, secrets);
    store.setBaseUrl("https://proxy.example/v1");
    store.setModel("my-model");
    // CUSTOM keeps the base URL and model already entered, and offers no model list.
    store.applyPreset("CUSTOM");
    QCOMPARE(store.baseUrl(), QString("https://proxy.example/v1"));
    QCOMPARE(store.model(), QString("my-model"));
    QCOMPARE(store.preset(), QString("CUSTOM"));
    QVERIFY(store.presetModels().isEmpty());
    // This preset changes the base URL but leaves a model already entered alone.
    store.applyPreset("OPENROUTER");
    QVERIFY(store.baseUrl().contains("openrouter.ai"));
    QCOMPARE(store.model(), QString("my-model"));
    // A preset with its own models sets the protocol and replaces the model with the first entry
    // in its list.
    store.applyPreset("ANTHROPIC");
    QCOMPARE(store.protocolName(), QString("ANTHROPIC_MESSAGES"));
    QCOMPARE(store.model(), QString("claude-sonnet-4-5"));
    QCOMPARE(store.presetModels(), QStringList({"claude-sonnet-4-5", "claude-haiku-4-5"}));
    // Changing the protocol by hand changes neither the chosen preset nor the model.
    store.setProtocolName("GEMINI");
    QCOMPARE(store.preset(), QString("ANTHROPIC"));
    QCOMPARE(store.model(), QString("claude-sonnet-4-5"));
    QCOMPARE(store.settings().historyLimit, 200);
    QCOMPARE(store.presetRows().size(), 9);
    QCOMPARE(store.presetRows().value(6).toMap().value("label").toString(), QString("通义千问"));
    QCOMPARE(store.protocolRows().value(1).toMap().value("label").toString(), QString("Messages"));
  }

  // The key goes only to the secret store, trimmed; a blank draft never deletes it; a
  // missing secret service is said, and the key lands nowhere else.
  void keyInTheSecretStore() {
    FreshSettings s;
    InMemorySecretStore secrets;
    AiSettingsStore store(*s.defaults, secrets);
    store.saveApiKey("  sk-first \n");
    // Saving answers later through the secret store, so the test waits with QTRY instead of
    // checking at once.
    QTRY_VERIFY(store.hasApiKey());
    QCOMPARE(store.keyMessage(), QString("Key 已保存"));
    store.saveApiKey("sk-second");
    QTRY_COMPARE(secrets.secrets().value("api-key"), QString("sk-second"));
    // The second save replaces the single "api-key" entry and does not add a new one.
    QCOMPARE(secrets.secrets().size(), 1);
    // A draft of only line feeds is ignored: once every request is answered, the earlier key is
    // still there.
    store.saveApiKey("\n\n");
    QVERIFY(velkor::test::answeredAll(secrets));
    QCOMPARE(secrets.secrets().value("api-key"), QString("sk-second"));
    QVERIFY(store.hasApiKey());
    std::optional<QString> read;
    // The second callback argument is not used here; only the key that is read is kept.
    store.readKey([&](std::optional<QString> key, QString) { read = key; });
    QTRY_COMPARE(read.value_or(""), QString("sk-second"));
    // The key must not appear in the settings file, either on its own or as a fallback.
    QVERIFY(!settingsFileBytes(s).contains("sk-"));

    store.clearApiKey();
    QTRY_VERIFY(!store.hasApiKey());
    QVERIFY(secrets.secrets().isEmpty());

    // With the secret service unavailable, saving fails with a message naming it, and the key goes
    // nowhere else.
    secrets.setAvailable(false);
    store.saveApiKey("sk-third");
    QTRY_VERIFY(store.keyMessage().contains("Secret Service"));
    QVERIFY(!store.hasApiKey());
    QVERIFY(!settingsFileBytes(s).contains("sk-"));
  }
};

// Runs without a GUI; the QTRY and qWaitFor waits still turn the event loop that the queued
// secret-store answers need.
QTEST_GUILESS_MAIN(AiSettingsTest)
#include "ai_settings_test.moc"
