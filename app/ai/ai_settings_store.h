#pragma once
// The assistant's configuration: provider preset, wire protocol, base URL and model,
// generation limits, history switch, system prompt, switched-off tools and the confirmation
// rule. Kept as the engine's configuration JSON under "velkor.ai.config" (rewritten whole on
// every change) and read back field by field: a member that is missing, of another type or
// an integer outside its range takes its default.
//
// The API key lives only in the system secret store (account "api-key"), never in the
// settings, a file or a log. Writes replace the stored key in place and report what
// happened; a draft that is blank after trimming changes nothing. Without a secret service
// the key is not kept anywhere and `keyMessage` says so. GUI thread only.

#include <functional>
#include <optional>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/platform/secret_store.h"

class QJSEngine;
class QQmlEngine;

namespace velkor::app {

class UserDefaults;

struct AiSettings {
  QString protocolName = QStringLiteral("OPENAI_CHAT");
  QString preset = QStringLiteral("DEEPSEEK");
  QString baseUrl;  // the DEEPSEEK preset's (set by the default constructor)
  QString model = QStringLiteral("deepseek-chat");
  double temperature = 0.6;
  int maxOutputTokens = 2048;
  bool saveHistory = true;
  int historyLimit = 200;
  QString systemPrompt;
  QSet<QString> disabledTools;
  bool confirmSideEffects = true;
  int maxToolRounds = 4;

  AiSettings();
  // The engine's configuration JSON (normalised by the engine's writer). Plain HTTP is
  // allowed there, which the engine and the transport limit to local and private hosts.
  QString json() const;
  static AiSettings from(const QString& json);
  // True when `json` is a JSON object (members are checked one by one by `from`).
  static bool isReadable(const QString& json);
  // The preset's suggested models, empty pieces dropped, untrimmed.
  QStringList presetModels() const;

  bool operator==(const AiSettings&) const = default;
};

class AiSettingsStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(AiSettings)
  QML_SINGLETON
  Q_PROPERTY(QString preset READ preset NOTIFY settingsChanged)
  Q_PROPERTY(QString protocolName READ protocolName WRITE setProtocolName NOTIFY settingsChanged)
  Q_PROPERTY(QString baseUrl READ baseUrl WRITE setBaseUrl NOTIFY settingsChanged)
  Q_PROPERTY(QString model READ model WRITE setModel NOTIFY settingsChanged)
  Q_PROPERTY(double temperature READ temperature WRITE setTemperature NOTIFY settingsChanged)
  Q_PROPERTY(int maxOutputTokens READ maxOutputTokens WRITE setMaxOutputTokens NOTIFY settingsChanged)
  Q_PROPERTY(int maxToolRounds READ maxToolRounds WRITE setMaxToolRounds NOTIFY settingsChanged)
  Q_PROPERTY(QString systemPrompt READ systemPrompt WRITE setSystemPrompt NOTIFY settingsChanged)
  Q_PROPERTY(bool confirmSideEffects READ confirmSideEffects WRITE setConfirmSideEffects NOTIFY settingsChanged)
  Q_PROPERTY(bool saveHistory READ saveHistory WRITE setSaveHistory NOTIFY settingsChanged)
  Q_PROPERTY(QStringList presetModels READ presetModels NOTIFY settingsChanged)
  Q_PROPERTY(QStringList disabledTools READ disabledTools NOTIFY settingsChanged)
  Q_PROPERTY(bool hasApiKey READ hasApiKey NOTIFY hasApiKeyChanged)
  Q_PROPERTY(bool keyBusy READ keyBusy NOTIFY keyBusyChanged)
  Q_PROPERTY(QString keyMessage READ keyMessage NOTIFY keyMessageChanged)

 public:
  static inline const QString CONFIG_KEY = QStringLiteral("velkor.ai.config");
  static inline const QString KEY_ACCOUNT = QStringLiteral("api-key");
  // Where a stored configuration that does not read is kept before a change replaces it.
  static inline const QString UNREADABLE_CONFIG_KEY = QStringLiteral("velkor.ai.config.unreadable");

  // Reads the stored settings and asks the secret store whether a key is there.
  AiSettingsStore(UserDefaults& defaults, SecretStore& secrets, QObject* parent = nullptr);
  // Over the standard settings and the system secret store, created on first use.
  static AiSettingsStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static AiSettingsStore* create(QQmlEngine*, QJSEngine*);

  const AiSettings& settings() const { return settings_; }
  // Publishes and stores the whole JSON (nothing happens for an equal value).
  void setSettings(const AiSettings& settings);

  QString preset() const { return settings_.preset; }
  QString protocolName() const { return settings_.protocolName; }
  QString baseUrl() const { return settings_.baseUrl; }
  QString model() const { return settings_.model; }
  double temperature() const { return settings_.temperature; }
  int maxOutputTokens() const { return settings_.maxOutputTokens; }
  int maxToolRounds() const { return settings_.maxToolRounds; }
  QString systemPrompt() const { return settings_.systemPrompt; }
  bool confirmSideEffects() const { return settings_.confirmSideEffects; }
  bool saveHistory() const { return settings_.saveHistory; }
  QStringList presetModels() const { return settings_.presetModels(); }
  QStringList disabledTools() const {
    return QStringList(settings_.disabledTools.begin(), settings_.disabledTools.end());
  }
  void setProtocolName(const QString& v);
  void setBaseUrl(const QString& v);
  void setModel(const QString& v);
  void setTemperature(double v);
  void setMaxOutputTokens(int v);
  void setMaxToolRounds(int v);
  void setSystemPrompt(const QString& v);
  void setConfirmSideEffects(bool v);
  void setSaveHistory(bool v);

  // Protocol and preset name, and the preset's base URL and model where it has them.
  Q_INVOKABLE void applyPreset(const QString& name);
  Q_INVOKABLE bool isToolEnabled(const QString& name) const { return !settings_.disabledTools.contains(name); }
  Q_INVOKABLE void setToolEnabled(const QString& name, bool enabled);
  // Picker rows: [{name, label}] in the engine's order.
  Q_INVOKABLE QVariantList presetRows() const;
  Q_INVOKABLE QVariantList protocolRows() const;

  // ---- The key ----
  bool hasApiKey() const { return hasApiKey_; }
  bool keyBusy() const { return keyBusy_; }
  QString keyMessage() const { return keyMessage_; }
  // Trims spaces and line breaks; a blank draft changes nothing. Replaces the stored key and
  // reports the outcome in `keyMessage`; `hasApiKey` follows what the store confirmed.
  Q_INVOKABLE void saveApiKey(const QString& draft);
  Q_INVOKABLE void clearApiKey();
  Q_INVOKABLE void clearKeyMessage();
  // The stored key, read anew on every call: nothing when none is stored; `problem` is a
  // text for the user when the secret store could not be asked.
  using KeyCallback = std::function<void(std::optional<QString> key, QString problem)>;
  void readKey(KeyCallback done);

  // The user-facing text for a secret store that failed or is missing.
  static QString keyProblemText(const SecretResult& result);

 signals:
  void settingsChanged();
  void hasApiKeyChanged();
  void keyBusyChanged();
  void keyMessageChanged();

 private:
  void update(const std::function<void(AiSettings&)>& change);
  void setHasApiKey(bool v);
  void setKeyBusy(bool v);
  void setKeyMessage(const QString& text);

  UserDefaults& defaults_;
  SecretStore& secrets_;
  AiSettings settings_;
  bool hasApiKey_ = false;
  bool keyBusy_ = false;
  QString keyMessage_;
};

}  // namespace velkor::app
