/*
 * Holds the assistant's settings and the API key. `AiSettings` is a value type that `from` builds
 * out of stored JSON, falling back to the default one field at a time, and that `json` turns back
 * into the engine's config text. `AiSettingsStore` keeps the current `AiSettings`. Every setter
 * goes through `update` and `setSettings`, which compare, signal and then store the JSON under
 * `CONFIG_KEY`. The API key goes only through the `SecretStore` with callbacks, and its results
 * are shown through `hasApiKey`, `keyBusy` and `keyMessage`, each with a change signal.
 */
#include "app/ai/ai_settings_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include "app/platform/qml_shared.h"
#include "app/platform/settings_notice.h"
#include "app/platform/user_defaults.h"
#include "core/ai/ai_bridge.h"

namespace velkor::app {

using velkor::ai::AiBridge;

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Empty pieces are skipped: "a,,b," gives ["a", "b"], and an empty text gives an empty list.
QStringList splitNonEmpty(const QString& text) { return text.split(QChar(','), Qt::SkipEmptyParts); }

// A whole JSON number within [low, high]; nothing otherwise.
std::optional<int> intIn(const QJsonObject& o, const char* key, qint64 low, qint64 high) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // With [1, 8], 3 passes, 3.5 fails the whole-number test and 9 fails the upper bound. Each
  // failure returns nothing, so the caller's `value_or` keeps the default. Bounds in the shown
  // calls stay within qint32, so `int(d)` does not overflow.
  if (!std::isfinite(d) || std::trunc(d) != d || d < double(low) || d > double(high)) return std::nullopt;
  return int(d);
}

// A missing key or a value of another type leaves `field` untouched, so the default stands.
void readString(const QJsonObject& o, const char* key, QString& field) {
  if (const QJsonValue v = o.value(QLatin1String(key)); v.isString()) field = v.toString();
}

// As with strings, only a JSON bool replaces the field.
void readBool(const QJsonObject& o, const char* key, bool& field) {
  if (const QJsonValue v = o.value(QLatin1String(key)); v.isBool()) field = v.toBool();
}

}  // namespace

// `from` starts from this default, so a config without "baseUrl" keeps this preset's URL.
AiSettings::AiSettings() : baseUrl(qs(AiBridge::presetBaseUrl("DEEPSEEK"))) {}

QString AiSettings::json() const {
  // A QSet has no fixed order, so sorting makes the same set always give the same stored text.
  QStringList tools(disabledTools.begin(), disabledTools.end());
  tools.sort();
  // `allowCleartext` is always passed as true; it is not a stored setting.
  return qs(AiBridge::configJson(utf8(protocolName), utf8(preset), utf8(baseUrl), utf8(model), temperature,
                                 maxOutputTokens, saveHistory, historyLimit, /*allowCleartext=*/true,
                                 utf8(systemPrompt), utf8(tools.join(QChar(','))), confirmSideEffects, maxToolRounds));
}

bool AiSettings::isReadable(const QString& json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
  // This only checks that the text parses to an object. Fields of the wrong type still read, each
  // falling back to its default in `from`.
  return error.error == QJsonParseError::NoError && doc.isObject();
}

AiSettings AiSettings::from(const QString& json) {
  AiSettings s;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
  // Text that is not a JSON object yields all defaults.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return s;
  const QJsonObject o = doc.object();
  readString(o, "protocol", s.protocolName);
  readString(o, "preset", s.preset);
  readString(o, "baseUrl", s.baseUrl);
  readString(o, "model", s.model);
  // Unlike the integers, any JSON number is taken here, with no range check.
  if (const QJsonValue t = o.value("temperature"); t.isDouble()) s.temperature = t.toDouble();
  // Integers outside what the engine accepts are damage, not a choice: the default.
  s.maxOutputTokens = intIn(o, "maxOutputTokens", 64, 8192).value_or(s.maxOutputTokens);
  readBool(o, "saveHistory", s.saveHistory);
  s.historyLimit = intIn(o, "historyLimit", 0, std::numeric_limits<qint32>::max()).value_or(s.historyLimit);
  readString(o, "systemPrompt", s.systemPrompt);
  readBool(o, "confirmSideEffects", s.confirmSideEffects);
  s.maxToolRounds = intIn(o, "maxToolRounds", 1, 8).value_or(s.maxToolRounds);
  // Stored comma-joined: "b,a" reads as the set {a, b}.
  if (const QJsonValue d = o.value("disabledTools"); d.isString()) {
    const QStringList names = splitNonEmpty(d.toString());
    s.disabledTools = QSet<QString>(names.begin(), names.end());
  }
  return s;
}

QStringList AiSettings::presetModels() const { return splitNonEmpty(qs(AiBridge::presetModels(utf8(preset)))); }

AiSettingsStore::AiSettingsStore(UserDefaults& defaults, SecretStore& secrets, QObject* parent)
    : QObject(parent), defaults_(defaults), secrets_(secrets) {
  const std::optional<QString> stored = defaults_.stringValue(CONFIG_KEY);
  // Only a string value is parsed; otherwise `settings_` keeps the defaults.
  if (stored) settings_ = AiSettings::from(*stored);
  // Cut short or of another type: the defaults stand in, and what was stored is kept aside
  // before the first change replaces it.
  if (defaults_.contains(CONFIG_KEY) && !(stored && AiSettings::isReadable(*stored))) {
    // The copy is made only when the key exists but is not a string or does not parse to an
    // object. A readable object with bad fields is not copied.
    defaults_.copyRaw(CONFIG_KEY, UNREADABLE_CONFIG_KEY);
    SettingsNotice::report(QStringLiteral("已保存的 AI 设置无法读取，改用默认设置；原内容另存为 ") +
                           UNREADABLE_CONFIG_KEY);
  }
  // The key is read asynchronously. `hasApiKey` becomes true only for a non-empty value, and
  // NotFound produces no message because its problem text is empty.
  readKey([this](std::optional<QString> key, QString problem) {
    setHasApiKey(key && !key->isEmpty());
    if (!problem.isEmpty()) setKeyMessage(problem);
  });
}

AiSettingsStore& AiSettingsStore::shared() {
  static AiSettingsStore* instance = new AiSettingsStore(UserDefaults::standard(), KeychainSecretStore::shared());
  return *instance;
}

AiSettingsStore* AiSettingsStore::create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

void AiSettingsStore::setSettings(const AiSettings& settings) {
  // Setting equal settings neither signals nor writes, so repeated setter calls with the same
  // value cost nothing.
  if (settings == settings_) return;
  settings_ = settings;
  emit settingsChanged();
  defaults_.setString(CONFIG_KEY, settings_.json());
}

// Works on a copy, so every setter goes through the equality check and the store write in
// `setSettings`.
void AiSettingsStore::update(const std::function<void(AiSettings&)>& change) {
  AiSettings next = settings_;
  change(next);
  setSettings(next);
}

void AiSettingsStore::setProtocolName(const QString& v) {
  update([&](AiSettings& s) { s.protocolName = v; });
}
void AiSettingsStore::setBaseUrl(const QString& v) {
  update([&](AiSettings& s) { s.baseUrl = v; });
}
void AiSettingsStore::setModel(const QString& v) {
  update([&](AiSettings& s) { s.model = v; });
}
void AiSettingsStore::setTemperature(double v) {
  update([&](AiSettings& s) { s.temperature = v; });
}
void AiSettingsStore::setMaxOutputTokens(int v) {
  update([&](AiSettings& s) { s.maxOutputTokens = v; });
}
void AiSettingsStore::setMaxToolRounds(int v) {
  update([&](AiSettings& s) { s.maxToolRounds = v; });
}
void AiSettingsStore::setSystemPrompt(const QString& v) {
  update([&](AiSettings& s) { s.systemPrompt = v; });
}
void AiSettingsStore::setConfirmSideEffects(bool v) {
  update([&](AiSettings& s) { s.confirmSideEffects = v; });
}
void AiSettingsStore::setSaveHistory(bool v) {
  update([&](AiSettings& s) { s.saveHistory = v; });
}

// Protocol and preset are always replaced. Base URL and model change only when the preset supplies
// a non-empty value, so a preset without a URL keeps the current one.
void AiSettingsStore::applyPreset(const QString& name) {
  update([&](AiSettings& s) {
    const std::string n = utf8(name);
    s.protocolName = qs(AiBridge::presetProtocol(n));
    s.preset = name;
    if (const QString url = qs(AiBridge::presetBaseUrl(n)); !url.isEmpty()) s.baseUrl = url;
    if (const QString model = qs(AiBridge::presetDefaultModel(n)); !model.isEmpty()) s.model = model;
  });
}

// QSet insert and remove are idempotent, so disabling an already disabled tool leaves the settings
// equal and `setSettings` does nothing.
void AiSettingsStore::setToolEnabled(const QString& name, bool enabled) {
  update([&](AiSettings& s) {
    if (enabled) {
      s.disabledTools.remove(name);
    } else {
      s.disabledTools.insert(name);
    }
  });
}

// The preset names come as one comma-separated text; each name is paired with its label for QML.
QVariantList AiSettingsStore::presetRows() const {
  QVariantList rows;
  for (const QString& name : splitNonEmpty(qs(AiBridge::presetNames()))) {
    rows.append(QVariantMap{{"name", name}, {"label", qs(AiBridge::presetLabel(utf8(name)))}});
  }
  return rows;
}

QVariantList AiSettingsStore::protocolRows() const {
  QVariantList rows;
  for (const QString& name : splitNonEmpty(qs(AiBridge::protocolNames()))) {
    rows.append(QVariantMap{{"name", name}, {"label", qs(AiBridge::protocolLabel(utf8(name)))}});
  }
  return rows;
}

// Ok and NotFound give no text. Only Unavailable and Failed fall through to the message built from
// the secret result.
QString AiSettingsStore::keyProblemText(const SecretResult& result) {
  switch (result.status) {
    case SecretResult::Ok:
    case SecretResult::NotFound: return {};
    case SecretResult::Unavailable:
    case SecretResult::Failed: break;
  }
  return secretProblemText(result) + QStringLiteral("。API Key 无法保存，也不会写进任何文件");
}

void AiSettingsStore::readKey(KeyCallback done) {
  // `done` is moved into the callback. It receives a value only on Ok, otherwise nothing plus the
  // problem text.
  secrets_.read(KEY_ACCOUNT, [done = std::move(done)](const SecretResult& r) {
    if (r.status == SecretResult::Ok) {
      done(r.value, QString());
    } else {
      done(std::nullopt, keyProblemText(r));
    }
  });
}

void AiSettingsStore::saveApiKey(const QString& draft) {
  // Only surrounding whitespace is removed, so a key of blanks counts as empty and nothing is
  // written.
  const QString key = draft.trimmed();
  if (key.isEmpty()) {
    setKeyMessage(QStringLiteral("Key 为空，没有保存"));
    return;
  }
  // Busy stays set until the write callback, which clears it whatever the result.
  setKeyBusy(true);
  secrets_.write(KEY_ACCOUNT, key, [this](const SecretResult& r) {
    setKeyBusy(false);
    if (r.status == SecretResult::Ok) {
      setHasApiKey(true);
      setKeyMessage(QStringLiteral("Key 已保存"));
    } else {
      setKeyMessage(keyProblemText(r));
    }
  });
}

void AiSettingsStore::clearApiKey() {
  setKeyBusy(true);
  secrets_.remove(KEY_ACCOUNT, [this](const SecretResult& r) {
    setKeyBusy(false);
    // NotFound counts as cleared, since the key is absent either way.
    if (r.status == SecretResult::Ok || r.status == SecretResult::NotFound) {
      setHasApiKey(false);
      setKeyMessage(QStringLiteral("Key 已清除"));
    } else {
      setKeyMessage(keyProblemText(r));
    }
  });
}

void AiSettingsStore::clearKeyMessage() { setKeyMessage(QString()); }

void AiSettingsStore::setHasApiKey(bool v) {
  // Signals only on an actual change, like the other two setters below.
  if (v == hasApiKey_) return;
  hasApiKey_ = v;
  emit hasApiKeyChanged();
}

void AiSettingsStore::setKeyBusy(bool v) {
  if (v == keyBusy_) return;
  keyBusy_ = v;
  emit keyBusyChanged();
}

void AiSettingsStore::setKeyMessage(const QString& text) {
  if (text == keyMessage_) return;
  keyMessage_ = text;
  emit keyMessageChanged();
}

}  // namespace velkor::app
