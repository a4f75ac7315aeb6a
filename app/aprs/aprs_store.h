#pragma once
// The APRS store: the operator's settings, heard stations, text messages, the status line,
// the connected flag and a 200-line connection log. It builds the login and filter lines,
// reads every server line, sends messages and position reports, beacons when allowed and
// keeps its data: settings under "velkor.aprs.config" (the passcode in the system secret
// store, never in the settings file) and stations and messages in "APRS.json".
// Everything runs on the GUI thread.

#include <optional>

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/aprs/aprs_client.h"
#include "app/aprs/aprs_models.h"
#include "app/aprs/aprs_records.h"
#include "app/platform/qml_shared.h"

namespace velkor::app {
class SecretStore;
class UserDefaults;
}  // namespace velkor::app

namespace velkor::app::aprs {

class AprsStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(AprsStore)
  QML_SINGLETON
  Q_PROPERTY(QVariantMap config READ configMap NOTIFY configChanged)
  Q_PROPERTY(QString fullCallsign READ fullCallsign NOTIFY configChanged)
  Q_PROPERTY(bool hasPasscode READ hasPasscode NOTIFY configChanged)
  Q_PROPERTY(QString server READ server NOTIFY configChanged)
  Q_PROPERTY(int port READ port NOTIFY configChanged)
  // The port as shown: "14580", or the text typed when it was not a number.
  Q_PROPERTY(QString portText READ portText NOTIFY configChanged)
  Q_PROPERTY(QString symbolTable READ symbolTable NOTIFY configChanged)
  Q_PROPERTY(QString symbolCode READ symbolCode NOTIFY configChanged)
  Q_PROPERTY(bool enableTransmit READ enableTransmit NOTIFY configChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
  // Connected, connecting or waiting to retry: what "断开连接" would end.
  Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
  Q_PROPERTY(QStringList logTail READ logTail NOTIFY logChanged)
  Q_PROPERTY(int logCount READ logCount NOTIFY logChanged)
  Q_PROPERTY(velkor::app::aprs::AprsStationModel* stations READ stationModel CONSTANT)
  Q_PROPERTY(velkor::app::aprs::AprsMessageModel* messages READ messageModel CONSTANT)
  Q_PROPERTY(QString secretNotice READ secretNotice NOTIFY secretNoticeChanged)
  Q_PROPERTY(double currentLatitude READ currentLatitude WRITE setCurrentLatitude NOTIFY currentPositionChanged)
  Q_PROPERTY(double currentLongitude READ currentLongitude WRITE setCurrentLongitude NOTIFY currentPositionChanged)

 public:
  static const QString CONFIG_KEY;
  static const QString UNREADABLE_CONFIG_KEY;
  static const QString PASSCODE_SECRET_KEY;
  static constexpr int LOG_LIMIT = 200;
  static constexpr int LOG_TAIL = 20;
  static constexpr int MIN_BEACON_SECONDS = 30;
  static constexpr int BACKGROUND_REPLACE_SECONDS = 30;
  // Received packets are written at most this often (and when the store goes away).
  static constexpr int SAVE_DELAY_MS = 2000;
  static constexpr int MAX_MESSAGE_LENGTH = 67;
  // "APRS.json" larger than this is not read: 10 000 stations and 10 000 messages with
  // long comments take a few MB.
  static constexpr qint64 MAX_DATA_FILE_BYTES = 16 * 1024 * 1024;

  AprsStore(UserDefaults& defaults, SecretStore& secrets, QString dataPath, QObject* parent = nullptr);
  ~AprsStore() override;
  static AprsStore& shared();
  static AprsStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }
  // The shared store when it has been created, else null (the shell asks without creating it).
  static AprsStore* existing();

  const AprsConfig& config() const { return config_; }
  void setConfig(const AprsConfig& config);
  QVariantMap configMap() const;
  // Takes the keys of `configMap` (missing keys keep their values).
  Q_INVOKABLE void setConfigMap(const QVariantMap& map);
  Q_INVOKABLE void setSymbol(const QString& table, const QString& code);
  // The callsign as it goes on air: upper case, blanks and control characters removed.
  QString fullCallsign() const;
  bool hasPasscode() const { return config_.hasPasscode(); }
  QString server() const { return config_.server; }
  int port() const { return config_.port; }
  QString portText() const { return config_.portDisplay(); }
  QString symbolTable() const { return config_.symbolTable; }
  QString symbolCode() const { return config_.symbolCode; }
  bool enableTransmit() const { return config_.enableTransmit; }

  QString statusText() const { return statusText_; }
  bool isConnected() const { return isConnected_; }
  bool isActive() const { return client_.wantsConnection() || connectAfterPasscode_; }
  const QStringList& log() const { return log_; }
  QStringList logTail() const;
  int logCount() const { return static_cast<int>(log_.size()); }
  Q_INVOKABLE void clearLog();
  AprsStationModel* stationModel() { return &stations_; }
  AprsMessageModel* messageModel() { return &messages_; }
  const QList<AprsStation>& stations() const { return stations_.items(); }
  const QList<AprsChatMessage>& messages() const { return messages_.items(); }
  QString secretNotice() const { return secretNotice_; }

  double currentLatitude() const { return currentLatitude_; }
  double currentLongitude() const { return currentLongitude_; }
  void setCurrentLatitude(double v);
  void setCurrentLongitude(double v);

  Q_INVOKABLE void connect();
  Q_INVOKABLE void disconnect();
  // Why a message cannot be sent as typed, or empty when it can.
  Q_INVOKABLE QString messageProblem(const QString& destination, const QString& body) const;
  // Sends one text message; false (with the reason in the status line) when refused.
  Q_INVOKABLE bool sendMessage(const QString& destination, const QString& body);
  Q_INVOKABLE void sendPosition(double latitude, double longitude);
  QString effectiveFilter() const;
  // The map region framing every station ({latitude, longitude, latitudeSpan,
  // longitudeSpan}), or nothing (undefined) when there is none.
  Q_INVOKABLE QVariant fitRegion() const;

  void setBackgroundedAt(const QDateTime& t) { backgroundedAt_ = t; }
  void appDidBecomeActive();

  // Writes a pending change of "APRS.json" now.
  void flush();
  AprsClient& client() { return client_; }
  // Milliseconds per "second" of the beacon and the client's delays (tests shorten them).
  void setSecondMs(int ms);

 signals:
  void configChanged();
  void statusTextChanged();
  void isConnectedChanged();
  void isActiveChanged();
  void logChanged();
  void secretNoticeChanged();
  void currentPositionChanged();
  void dataChanged();

 private:
  void loadConfig();
  void loadData();
  // Renames "APRS.json" to "APRS.<tag>-<time>.json" as it is, and logs why and with what
  // outcome; when that fails, the file is never written in this run.
  void setDataAside(const QString& tag, const QString& why, const QString& outcome);
  void loadPasscode();
  void storePasscode();
  void save();
  void saveData();
  void scheduleSave();
  void connectNow();
  void handle(const QString& line);
  void appendLog(const QString& text);
  void setStatus(const QString& text);
  void setConnected(bool value);
  // Runs `change`, then says whether it started or ended the wish to be connected.
  template <class F>
  void changingActivity(F&& change);
  void setSecretNotice(const QString& text);
  void startBeaconIfNeeded();
  QString softwareText() const;

  UserDefaults& defaults_;
  SecretStore& secrets_;
  QString dataPath_;
  AprsClient client_;
  AprsConfig config_;
  AprsStationModel stations_;
  AprsMessageModel messages_;
  QString statusText_ = QStringLiteral("未连接");
  bool isConnected_ = false;
  QStringList log_;
  double currentLatitude_ = 0;
  double currentLongitude_ = 0;
  std::optional<QDateTime> backgroundedAt_;
  QTimer beaconTimer_;
  QTimer saveTimer_;
  QTimer logNotify_;
  int secondMs_ = 1000;
  // The data file could not be read nor set aside: never overwrite it.
  bool dataBlocked_ = false;
  // The passcode as the secret store holds it; a change is written there.
  QString storedPasscode_;
  bool passcodeLoading_ = false;
  bool connectAfterPasscode_ = false;
  QString secretNotice_;
  // The passcode of the last login, masked in every received line.
  QString loginPasscode_;
};

}  // namespace velkor::app::aprs
