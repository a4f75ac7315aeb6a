/*
 * AprsStore ties the APRS-IS client to the app. It owns the settings, the passcode kept in a
 * secret store, the station and message models, a log and the connection status. Construction
 * loads the settings and the data file, wires the client callbacks to setStatus, setConnected and
 * handle, and then starts an asynchronous passcode read whose completion may finish a connect that
 * was waiting on it. handle masks passcodes for the log, interprets server comments and turns
 * packets into model rows. Each data change calls scheduleSave, whose single-shot timer batches
 * file writes.
 */
#include "app/aprs/aprs_store.h"

#include <cmath>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTime>

#include "app/aprs/aprs_map_fit.h"
#include "app/platform/checked_save.h"
#include "app/platform/secret_store.h"
#include "app/platform/user_defaults.h"
#include "core/shared/aprs.h"

namespace velkor::app::aprs {

const QString AprsStore::CONFIG_KEY = QStringLiteral("velkor.aprs.config");
const QString AprsStore::UNREADABLE_CONFIG_KEY = QStringLiteral("velkor.aprs.config.unreadable");
const QString AprsStore::PASSCODE_SECRET_KEY = QStringLiteral("aprs.passcode");

namespace {

// Holds the instance made by shared(), so existing() can answer null before that instance is built
// and after it is destroyed.
AprsStore*& sharedSlot() {
  static AprsStore* store = nullptr;
  return store;
}

// Words in a server comment line that mean the server refused or complains.
const char* const SERVER_ERROR_WORDS[] = {"invalid",   "unverified", "rejected", "denied",   "error",  "already",
                                          "duplicate", "closed",     "closing",  "too many", "filter", "login"};

bool isServerErrorLine(const QString& line) {
  const QString lower = line.toLower();
  for (const char* word : SERVER_ERROR_WORDS) {
    // A match anywhere counts, so one listed word inside a longer line marks the whole line.
    if (lower.contains(QLatin1String(word))) return true;
  }
  return false;
}

bool isAlnumAscii(const QString& s) {
  for (QChar c : s) {
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return false;
  }
  return true;
}

// Receivers take "ack" or "rej" followed by a message number (1 to 5 letters or digits,
// perhaps with a reply-ack after "}") as an acknowledgement or rejection, not as text:
//   DL2CD>APRS,TCPIP*::BG2ABC   :ack12
// Letter case is not trusted to tell them apart.
bool readsAsAckOrRej(const QString& body) {
  const QString text = trimBlanks(body);
  const QString head = text.left(3).toLower();
  if (head != QLatin1String("ack") && head != QLatin1String("rej")) return false;
  // The number is the text after the three letters up to any "}": "ack12}AB" gives "12", while
  // "rej" alone gives empty text and passes as an ordinary message.
  const QString number = text.mid(3).section(u'}', 0, 0);
  if (number.isEmpty() || number.size() > 5) return false;
  for (QChar c : number) {
    if (!(c.isLetterOrNumber() && c.unicode() < 0x80)) return false;
  }
  return true;
}

// The passcode as a received line may show it: after "pass" in a server comment line (a
// login echoed back: "# Invalid login: user N0CALL pass 13023 vers …"), and as a whole
// token anywhere.
QString maskPasscode(QString line, const QStringList& passcodes) {
  static const QRegularExpression passField(QStringLiteral("(\\bpass(?:code)?(?:\\s*[:=]\\s*|\\s+))(\\S+)"),
                                            QRegularExpression::CaseInsensitiveOption);
  // The pass field is masked only in server comment lines, and its label is kept: "pass 13023"
  // becomes "pass ***".
  if (line.startsWith(u'#')) line.replace(passField, QStringLiteral("\\1***"));
  for (const QString& p : passcodes) {
    if (p.isEmpty() || !line.contains(p)) continue;
    // Each passcode is also replaced wherever it stands as a whole token. The lookarounds stop
    // "123" from matching inside "N1234", and escaping keeps any symbols in it literal.
    const QRegularExpression token(QStringLiteral("(?<![A-Za-z0-9])") + QRegularExpression::escape(p) +
                                   QStringLiteral("(?![A-Za-z0-9])"));
    line.replace(token, QStringLiteral("***"));
  }
  return line;
}

std::string utf8(const QString& s) { return s.toStdString(); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// A symbol must be exactly one character; anything else falls back to the given default.
QString oneChar(const QString& s, QString fallback) { return s.size() == 1 ? s : fallback; }

}  // namespace

AprsStore::AprsStore(UserDefaults& defaults, SecretStore& secrets, QString dataPath, QObject* parent)
    : QObject(parent), defaults_(defaults), secrets_(secrets), dataPath_(std::move(dataPath)) {
  beaconTimer_.setSingleShot(false);
  saveTimer_.setSingleShot(true);
  // Because the timer is single-shot and appendLog starts it only when idle, logChanged fires at
  // most once per 50 ms however many lines arrive.
  logNotify_.setSingleShot(true);
  logNotify_.setInterval(50);
  QObject::connect(&saveTimer_, &QTimer::timeout, this, &AprsStore::saveData);
  QObject::connect(&logNotify_, &QTimer::timeout, this, &AprsStore::logChanged);
  QObject::connect(&beaconTimer_, &QTimer::timeout, this, [this] {
    // The beacon sends only while connected, using the position last set through
    // setCurrentLatitude and setCurrentLongitude.
    if (isConnected_) sendPosition(currentLatitude_, currentLongitude_);
  });
  // Settings are loaded before the passcode read, which checks them for a passcode stored in clear
  // text.
  loadConfig();
  loadData();
  client_.onState = [this](const QString& text) {
    setStatus(text);
    appendLog(QStringLiteral("· ") + text);
  };
  client_.onConnectedChange = [this](bool value) { setConnected(value); };
  client_.onLine = [this](const QString& line) { handle(line); };
  loadPasscode();
}

AprsStore::~AprsStore() {
  flush();
  // Clears the shared slot only if it points here, so destroying another store leaves the shared
  // one reachable.
  if (sharedSlot() == this) sharedSlot() = nullptr;
}

AprsStore& AprsStore::shared() {
  // Built once, on first call, in the writable app data folder. flush is tied to aboutToQuit so
  // that a pending save is written before exit.
  static AprsStore* instance = [] {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    auto* store =
        new AprsStore(UserDefaults::standard(), KeychainSecretStore::shared(), dir + QStringLiteral("/APRS.json"));
    if (auto* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, store, &AprsStore::flush);
    }
    sharedSlot() = store;
    return store;
  }();
  return *instance;
}

AprsStore* AprsStore::existing() { return sharedSlot(); }

// --- configuration ---------------------------------------------------------------------

void AprsStore::loadConfig() {
  if (!defaults_.contains(CONFIG_KEY)) return;
  const std::optional<QJsonValue> v = defaults_.value(CONFIG_KEY);
  std::optional<AprsConfig> c;
  // A value that is not an object, or that fails strict reading, counts as unreadable.
  if (v && v->isObject()) c = AprsConfig::fromJson(v->toObject());
  if (c) {
    config_ = *c;
    return;
  }
  // Unreadable: set aside for the operator, and start from the defaults in memory.
  // Copied in the form it was stored in: a value the settings read as a list is no text.
  defaults_.copyRaw(CONFIG_KEY, UNREADABLE_CONFIG_KEY);
  appendLog(QStringLiteral("· 已保存的 APRS 设置无法读取，改用默认设置；原内容另存为 ") + UNREADABLE_CONFIG_KEY);
}

void AprsStore::loadPasscode() {
  // At construction, config_.passcode can be non-empty only if the stored settings held it.
  if (!config_.passcode.isEmpty()) {
    // Left in the clear by an earlier version: move it into the secret store.
    storePasscode();
    return;
  }
  // passcodeLoading_ makes connectNow wait. The callback clears it and, if a connect was requested
  // meanwhile, runs that connect inside changingActivity so isActiveChanged fires.
  passcodeLoading_ = true;
  secrets_.read(PASSCODE_SECRET_KEY, [this](const SecretResult& r) {
    passcodeLoading_ = false;
    if (r.status == SecretResult::Ok) {
      storedPasscode_ = r.value;
      // The secret is applied only if no passcode has been typed in the meantime.
      if (config_.passcode.isEmpty() && !r.value.isEmpty()) {
        config_.passcode = r.value;
        emit configChanged();
      }
    } else if (r.status != SecretResult::NotFound) {
      setSecretNotice(secretProblemText(r) + QStringLiteral("，无法读取已保存的 passcode"));
    }
    if (connectAfterPasscode_)
      changingActivity([this] {
        connectAfterPasscode_ = false;
        connect();
      });
  });
}

void AprsStore::storePasscode() {
  const QString value = config_.passcode;
  // Captures the value being written, so storedPasscode_ records what was actually stored even if
  // config_ changes before the callback runs.
  auto done = [this, value](const SecretResult& r) {
    if (r.status == SecretResult::Ok) {
      storedPasscode_ = value;
      setSecretNotice({});
      // Any clear text left by an earlier version goes now that the secret is safe.
      if (defaults_.contains(CONFIG_KEY)) save();
    } else {
      setSecretNotice(secretProblemText(r) + QStringLiteral("：passcode 只保存在本次运行中，退出后需重新填写。"));
    }
  };
  if (value.isEmpty()) {
    // An empty passcode removes the secret rather than storing an empty one.
    secrets_.remove(PASSCODE_SECRET_KEY, done);
  } else {
    secrets_.write(PASSCODE_SECRET_KEY, value, done);
  }
}

void AprsStore::save() {
  QJsonObject o = config_.toJson();
  // The settings are always stored with an empty passcode; the real one lives only in the secret
  // store.
  o.insert(QStringLiteral("passcode"), QString());
  defaults_.setValue(CONFIG_KEY, o);
  // The secret is written only when it differs from the last value stored, so saving other
  // settings leaves the secret store alone.
  if (config_.passcode != storedPasscode_) storePasscode();
}

void AprsStore::setConfig(const AprsConfig& config) {
  config_ = config;
  emit configChanged();
  save();
  // Without a connection the status can only be a refusal of the old settings.
  if (!isActive()) setStatus(QStringLiteral("未连接"));
}

QVariantMap AprsStore::configMap() const { return config_.toJson().toVariantMap(); }

void AprsStore::setConfigMap(const QVariantMap& map) {
  QJsonObject o = config_.toJson();
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    // Only keys the record already has are taken; unknown keys from QML are ignored.
    if (o.contains(it.key())) o.insert(it.key(), QJsonValue::fromVariant(it.value()));
  }
  // Numbers from QML arrive as doubles; the record wants whole numbers.
  const double interval = o.value(QLatin1String("transmitInterval")).toDouble();
  // 30.7 becomes 30. An infinite or huge value stays a double, and fromJson then refuses the whole
  // map.
  if (std::isfinite(interval) && std::abs(interval) < 2e9) {
    o.insert(QLatin1String("transmitInterval"), static_cast<int>(std::trunc(interval)));
  }
  // The port comes as typed (text) or unchanged (a number); it is judged at connect.
  const QJsonValue port = o.value(QLatin1String("port"));
  // The port key is reset to the current number so that strict reading passes; the value from QML
  // is judged separately below.
  o.insert(QLatin1String("port"), config_.port);
  o.remove(QLatin1String("portText"));
  std::optional<AprsConfig> c = AprsConfig::fromJson(o);
  if (!c) return;
  // Carries the earlier typed text over, so a map without a port leaves a pending invalid port in
  // place.
  c->portText = config_.portText;
  if (port.isString()) {
    c->setPortText(port.toString());
  } else if (map.contains(QStringLiteral("port")) && port.toDouble() != config_.port) {
    // A numeric port counts only if the map carried one and it differs from the current port.
    // 8080.5 becomes the text "8080.5" and is kept as typed, while 14580 again changes nothing.
    c->setPortText(QString::number(port.toDouble(), 'g', 17));
  }
  setConfig(*c);
}

void AprsStore::setSymbol(const QString& table, const QString& code) {
  AprsConfig c = config_;
  c.symbolTable = table;
  c.symbolCode = code;
  setConfig(c);
}

QString AprsStore::fullCallsign() const {
  // Unlike AprsConfig::fullCallsign, this form is trimmed, stripped and upper-cased, as it is used
  // in packets.
  const QString call = stripControls(trimBlanks(config_.callsign)).toUpper();
  const QString ssid = stripControls(trimBlanks(config_.ssid)).toUpper();
  return ssid.isEmpty() ? call : call + u'-' + ssid;
}

// --- data file -------------------------------------------------------------------------

void AprsStore::loadData() {
  QFile file(dataPath_);
  if (!file.exists()) return;
  // The size is checked before reading, so a file over the cap is moved aside unread.
  if (file.size() > MAX_DATA_FILE_BYTES) {
    // Reading it would hold the window for seconds and take hundreds of MB.
    setDataAside(QStringLiteral("over-cap"),
                 QStringLiteral("APRS.json 有 %1 MB，超过 %2 MB 的读取上限，未读取")
                     .arg(QString::number(file.size() / 1048576.0, 'f', 1))
                     .arg(MAX_DATA_FILE_BYTES / 1048576),
                 QStringLiteral("站点与消息从空开始"));
    return;
  }
  std::optional<AprsData> data;
  if (file.open(QIODevice::ReadOnly)) data = AprsData::fromJson(file.readAll());
  file.close();
  if (!data) {
    setDataAside(QStringLiteral("unreadable"), QStringLiteral("APRS.json 无法读取"),
                 QStringLiteral("站点与消息从空开始"));
    return;
  }
  const qsizetype storedStations = data->stations.size(), storedMessages = data->messages.size();
  // Each model applies its own cap. A positive count means records were dropped, so the file is
  // set aside before the next save overwrites it.
  const qsizetype stationsOver = stations_.reset(std::move(data->stations));
  const qsizetype messagesOver = messages_.reset(std::move(data->messages));
  if (stationsOver > 0 || messagesOver > 0) {
    // The next save writes the capped lists: the whole file is kept beside them first.
    setDataAside(QStringLiteral("over-cap"),
                 QStringLiteral("APRS.json 有 %1 个站点、%2 条消息，超过各 %3 的上限")
                     .arg(storedStations)
                     .arg(storedMessages)
                     .arg(AprsStationModel::MAX_STATIONS),
                 QStringLiteral("只载入最近的 %1 个站点和 %2 条消息").arg(stations_.count()).arg(messages_.count()));
  }
}

void AprsStore::setDataAside(const QString& tag, const QString& why, const QString& outcome) {
  const QFileInfo info(dataPath_);
  const QString aside = info.dir().filePath(QStringLiteral("APRS.") + tag + u'-' +
                                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                                            QStringLiteral(".json"));
  // If the rename fails, dataBlocked_ stops every later save in this run, so the unread file is
  // never overwritten.
  if (QFile::rename(dataPath_, aside)) {
    appendLog(QStringLiteral("· ") + why + QStringLiteral("，原文件已另存为 ") + QFileInfo(aside).fileName() +
              QStringLiteral("，") + outcome);
  } else {
    dataBlocked_ = true;
    appendLog(QStringLiteral("· ") + why + QStringLiteral("，也无法另存；本次运行不会写入它"));
  }
}

void AprsStore::scheduleSave() {
  emit dataChanged();
  // The first change starts the delay, and later changes within it share the same save instead of
  // restarting the timer.
  if (!saveTimer_.isActive()) saveTimer_.start(SAVE_DELAY_MS);
}

void AprsStore::flush() {
  // Nothing is written unless a save is pending. Stopping the timer first keeps it from saving a
  // second time.
  if (!saveTimer_.isActive()) return;
  saveTimer_.stop();
  saveData();
}

void AprsStore::saveData() {
  if (dataBlocked_) return;
  const QByteArray json = AprsData{stations_.items(), messages_.items()}.toJson();
  // A failed write is only logged; the data stay in memory and the next change tries again.
  if (const SaveResult saved = saveFile(dataPath_, json); !saved) {
    appendLog(QStringLiteral("· 无法保存 APRS.json：") + saved.error);
  }
}

// --- status and log --------------------------------------------------------------------

void AprsStore::setStatus(const QString& text) {
  if (text == statusText_) return;
  statusText_ = text;
  emit statusTextChanged();
}

template <class F>
void AprsStore::changingActivity(F&& change) {
  // Compares isActive before and after the change, so callers need not know which steps alter it,
  // and the signal fires only on a real change.
  const bool before = isActive();
  change();
  if (isActive() != before) emit isActiveChanged();
}

void AprsStore::setConnected(bool value) {
  if (value == isConnected_) return;
  isConnected_ = value;
  emit isConnectedChanged();
}

void AprsStore::setSecretNotice(const QString& text) {
  if (text == secretNotice_) return;
  secretNotice_ = text;
  emit secretNoticeChanged();
}

void AprsStore::appendLog(const QString& text) {
  log_.append(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + u' ' + text);
  // Keeps only the last LOG_LIMIT lines, dropping from the front.
  if (log_.size() > LOG_LIMIT) log_.remove(0, log_.size() - LOG_LIMIT);
  // Starting the timer only when idle means a burst of lines yields one logChanged, 50 ms after
  // the first line.
  if (!logNotify_.isActive()) logNotify_.start();
}

QStringList AprsStore::logTail() const { return log_.mid(std::max<qsizetype>(0, log_.size() - LOG_TAIL)); }

void AprsStore::clearLog() {
  log_.clear();
  // The pending notification is stopped because logChanged is emitted at once.
  logNotify_.stop();
  emit logChanged();
}

void AprsStore::setCurrentLatitude(double v) {
  if (v == currentLatitude_) return;
  currentLatitude_ = v;
  emit currentPositionChanged();
}

void AprsStore::setCurrentLongitude(double v) {
  if (v == currentLongitude_) return;
  currentLongitude_ = v;
  emit currentPositionChanged();
}

// --- connection ------------------------------------------------------------------------

QString AprsStore::softwareText() const {
  const QString version = QCoreApplication::applicationVersion();
  return QStringLiteral("Velkor ") + (version.isEmpty() ? QStringLiteral("0.1.0") : version);
}

QString AprsStore::effectiveFilter() const {
  const QString own = stripControls(trimBlanks(config_.filter));
  if (!own.isEmpty()) return own;
  // A position of exactly 0,0 is taken as no position yet, and a fixed default range filter is
  // used instead.
  if (currentLatitude_ == 0 && currentLongitude_ == 0) return QStringLiteral("r/35/105/1000");
  // Otherwise the filter is a range around the current position at three decimals: 48.1, 11.5
  // gives r/48.100/11.500/1000.
  return QStringLiteral("r/") + QString::number(currentLatitude_, 'f', 3) + u'/' +
         QString::number(currentLongitude_, 'f', 3) + QStringLiteral("/1000");
}

void AprsStore::connect() {
  changingActivity([this] { connectNow(); });
}

void AprsStore::connectNow() {
  if (config_.callsign.isEmpty()) {
    setStatus(QStringLiteral("请先填写呼号"));
    return;
  }
  if (!config_.licenseConfirmed) {
    setStatus(QStringLiteral("请先在设置中确认持照与责任声明"));
    return;
  }
  // Typed text that is not a number, or a number outside 1 to 65535, is refused and shown as
  // entered.
  if (config_.portText || config_.port < 1 || config_.port > 65535) {
    setStatus(QStringLiteral("端口无效：") + config_.portDisplay());
    return;
  }
  const QString call = trimBlanks(config_.callsign).toUpper();
  const QString ssid = trimBlanks(config_.ssid).toUpper();
  // These checks use the trimmed, upper-cased forms. An empty SSID passes, since isAlnumAscii is
  // true for empty text.
  if (call.isEmpty() || !isAlnumAscii(call) || !isAlnumAscii(ssid)) {
    setStatus(QStringLiteral("呼号无效：呼号和 SSID 只能包含字母和数字"));
    return;
  }
  // This check comes after the others, so a deferred connect waits only when the settings are
  // otherwise ready.
  if (passcodeLoading_) {
    // The stored passcode is still on its way from the secret store.
    connectAfterPasscode_ = true;
    setStatus(QStringLiteral("正在读取 passcode…"));
    return;
  }
  const QString software = softwareText();
  const QString passcode = config_.effectivePasscode();
  // loginPasscode_ keeps what was sent, so handle can still mask it after the settings change.
  // With no passcode it stays empty, which masks nothing.
  loginPasscode_ = config_.hasPasscode() ? passcode : QString();
  const QString login = qs(shared::Aprs::formatLogin(utf8(call), utf8(ssid), utf8(passcode), utf8(software)));
  setStatus(QStringLiteral("正在连接 ") + config_.server + u':' + QString::number(config_.port) + QStringLiteral("…"));
  const QString filter = effectiveFilter();
  client_.connect(config_.server, static_cast<quint16>(config_.port), login, filter);
  appendLog(QStringLiteral("> user ") + fullCallsign() + QStringLiteral(" pass *** vers ") + software);
  appendLog(QStringLiteral("> # filter ") + filter);
  // Restarting the beacon on each connect picks up any change to the interval or to the transmit
  // setting.
  startBeaconIfNeeded();
}

void AprsStore::startBeaconIfNeeded() {
  beaconTimer_.stop();
  if (!config_.enableTransmit || !config_.hasPasscode()) return;
  // The interval is at least MIN_BEACON_SECONDS, and secondMs_ sets the length of one second in
  // milliseconds.
  beaconTimer_.start(std::max(config_.transmitInterval, MIN_BEACON_SECONDS) * secondMs_);
}

void AprsStore::disconnect() {
  changingActivity([this] {
    beaconTimer_.stop();
    connectAfterPasscode_ = false;
    client_.disconnect();
    setConnected(false);
    setStatus(QStringLiteral("未连接"));
  });
}

void AprsStore::setSecondMs(int ms) {
  secondMs_ = ms;
  // The client gets the same unit so its own timings scale along with the store's.
  client_.setSecondMs(ms);
}

void AprsStore::appDidBecomeActive() {
  if (!backgroundedAt_) {
    client_.reconnectIfNeeded();
    return;
  }
  const qint64 away = backgroundedAt_->secsTo(QDateTime::currentDateTime());
  backgroundedAt_.reset();
  // After more than BACKGROUND_REPLACE_SECONDS away, a connection that still reports itself up is
  // replaced outright; a shorter absence only reconnects if needed.
  if (away > BACKGROUND_REPLACE_SECONDS && client_.isConnected()) {
    client_.forceReconnect();
  } else {
    client_.reconnectIfNeeded();
  }
}

QVariant AprsStore::fitRegion() const {
  const std::optional<map::GeoRegion> r = fitStations(stations_.items());
  // With no stations the result is an invalid QVariant, which QML sees as undefined.
  if (!r) return {};
  return QVariantMap{{"latitude", r->center.latitude},
                     {"longitude", r->center.longitude},
                     {"latitudeSpan", r->latitudeSpan},
                     {"longitudeSpan", r->longitudeSpan}};
}

// --- sending ---------------------------------------------------------------------------

QString AprsStore::messageProblem(const QString& destination, const QString& body) const {
  const QString to = stripControls(trimBlanks(destination));
  const QString text = stripControls(body);
  if (to.isEmpty()) return QStringLiteral("请填写目标呼号");
  if (to.size() > 9) return QStringLiteral("目标呼号最多 9 个字符");
  for (QChar c : to) {
    // Spaces, control characters, non-ASCII characters and ':' are rejected, since ':' closes the
    // fixed-width destination field of a message.
    if (c.unicode() <= 0x20 || c.unicode() > 0x7E || c == u':') return QStringLiteral("目标呼号只能包含字母、数字和 -");
  }
  if (text.isEmpty()) return QStringLiteral("请填写消息内容");
  // Length is counted in code points, so an emoji counts once even though it is two UTF-16 units.
  if (text.toUcs4().size() > MAX_MESSAGE_LENGTH) {
    return QStringLiteral("消息过长（最多 %1 个字符）").arg(MAX_MESSAGE_LENGTH);
  }
  // APRS reserves these characters in message text; "{" would start a message number.
  if (text.contains(u'{') || text.contains(u'|') || text.contains(u'~')) {
    return QStringLiteral("消息不能包含 {、| 或 ~");
  }
  if (readsAsAckOrRej(text)) {
    return QStringLiteral("以 ack 或 rej 加编号开头的消息会被对方当作确认或拒绝，请改写");
  }
  return {};
}

bool AprsStore::sendMessage(const QString& destination, const QString& body) {
  if (!isConnected_) {
    setStatus(QStringLiteral("未连接，无法发送"));
    return false;
  }
  if (const QString problem = messageProblem(destination, body); !problem.isEmpty()) {
    setStatus(problem);
    return false;
  }
  // The trimming and stripping repeat those in messageProblem, so the text sent is the text that
  // was checked.
  const QString to = stripControls(trimBlanks(destination));
  const QString text = stripControls(body);
  const QString source = fullCallsign();
  const QString info = qs(shared::Aprs::formatMessage(utf8(to), utf8(text), ""));
  client_.send(source + QStringLiteral(">APRS,TCPIP*:") + info);
  AprsChatMessage m;
  m.source = source;
  m.destination = to;
  m.body = text;
  // An outgoing message is recorded locally at once, and isAcknowledged stays false.
  m.timestamp = QDateTime::currentDateTimeUtc();
  m.isOutgoing = true;
  messages_.append(std::move(m));
  scheduleSave();
  return true;
}

void AprsStore::sendPosition(double latitude, double longitude) {
  if (!isConnected_ || !config_.enableTransmit || !config_.hasPasscode()) return;
  // Non-finite or out-of-range coordinates are dropped silently, as are calls made while not
  // connected or not set to transmit with a passcode.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180) {
    return;
  }
  const QString info =
      qs(shared::Aprs::formatPosition(latitude, longitude, utf8(oneChar(config_.symbolTable, QStringLiteral("/"))),
                                      utf8(oneChar(config_.symbolCode, QStringLiteral(">"))),
                                      utf8(stripControls(config_.comment)), config_.useCompression));
  const QString packet = fullCallsign() + QStringLiteral(">APRS,TCPIP*:") + info;
  client_.send(packet);
  appendLog(QStringLiteral("> ") + packet);
}

// --- receiving -------------------------------------------------------------------------

void AprsStore::handle(const QString& line) {
  // The passcode never reaches the log or the status line, whatever the server echoes.
  const QString shown =
      maskPasscode(line, {loginPasscode_, config_.hasPasscode() ? config_.effectivePasscode() : QString()});
  // Both the passcode used at login and the current one are masked, so a passcode changed since
  // connecting is still hidden.
  appendLog(QStringLiteral("< ") + shown);
  if (line.startsWith(u'#')) {
    // Only a logresp line that says verified marks the link connected; the unverified check then
    // chooses between the full and the read-only status.
    if (line.contains(QLatin1String("logresp")) && line.contains(QLatin1String("verified"))) {
      if (!line.contains(QLatin1String("unverified"))) {
        setStatus(QStringLiteral("已连接并验证"));
      } else if (config_.hasPasscode()) {
        setStatus(QStringLiteral("已连接（只读：passcode 未通过验证）"));
      } else {
        setStatus(QStringLiteral("已连接（只读：未填写 passcode）"));
      }
      setConnected(true);
    } else if (isServerErrorLine(line)) {
      // The masked text is used, so an echoed passcode never appears in the status.
      setStatus(QStringLiteral("服务器：") + shown);
    }
    return;
  }
  const shared::AprsParsedPacket p = shared::Aprs::parsePacket(utf8(line));
  if (p.type == "position" && p.hasPosition) {
    const bool valid = !p.source.empty() && std::isfinite(p.latitude) && std::isfinite(p.longitude) &&
                       std::abs(p.latitude) <= 90 && std::abs(p.longitude) <= 180;
    // Packets with no source, or with non-finite or out-of-range coordinates, are ignored.
    if (!valid) return;
    AprsStation s;
    s.callsign = qs(p.source);
    s.latitude = p.latitude;
    s.longitude = p.longitude;
    s.symbolTable = qs(p.symbolTable);
    s.symbolCode = qs(p.symbolCode);
    s.comment = qs(p.comment);
    // A non-finite altitude is stored as 0, which altitudeText then shows as empty.
    s.altitudeMeters = std::isfinite(p.altitudeMeters) ? p.altitudeMeters : 0;
    s.course = p.course;
    s.speedKnots = p.speedKnots;
    // lastHeard is the receive time, which the station cap uses to choose which station to drop.
    s.lastHeard = QDateTime::currentDateTimeUtc();
    stations_.upsert(std::move(s));
    scheduleSave();
  } else if (p.type == "message") {
    // A message is kept whoever it is addressed to; only a missing source drops it.
    if (p.source.empty()) return;
    AprsChatMessage m;
    m.source = qs(p.source);
    m.destination = qs(p.destination);
    m.body = qs(p.body);
    m.timestamp = QDateTime::currentDateTimeUtc();
    messages_.append(std::move(m));
    scheduleSave();
  }
}

}  // namespace velkor::app::aprs
