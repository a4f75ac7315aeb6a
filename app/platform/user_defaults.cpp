/*
 * Stores each setting in a QSettings INI file as JSON text, wrapping values in one-element arrays
 * to write and parse them, and answers typed reads by checking the parsed JSON type. Every public
 * method except the static ones takes the instance's mutex, and every write goes through
 * written(), which syncs at once. open() decides, per file, whether this run writes to the real
 * file or to a copy in a temporary folder; the private helpers expect the mutex to be held
 * already.
 */
#include "app/platform/user_defaults.h"

#include <cmath>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>

#include "app/platform/settings_notice.h"

namespace velkor::app {

namespace {

// Holds the process-wide instance; resetStandard() reuses it so references to it stay valid.
std::unique_ptr<UserDefaults>& standardSlot() {
  static std::unique_ptr<UserDefaults> slot;
  return slot;
}

QString defaultPath() { return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/settings.ini"; }

// QJsonDocument only writes arrays and objects: wrap the value and cut the brackets.
QString toJsonText(const QJsonValue& v) {
  // Example: true becomes [true] and the string x becomes ["x"]; cutting the first and last byte
  // leaves true and "x".
  const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

std::optional<QJsonValue> fromJsonText(const QString& text) {
  QJsonParseError err{};
  // Wrapping lets a bare number, string or literal parse: 5 becomes [5]. Text holding more than
  // one value, such as 1,2, parses to an array of two and is refused below.
  const QJsonDocument doc = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
    return std::nullopt;
  }
  return doc.array().at(0);
}

}  // namespace

UserDefaults::UserDefaults(const QString& filePath) {
  QMutexLocker lock(&mutex_);
  open(filePath);
}

// Runs with mutex_ held. The failure state is cleared first, so a reopened file starts with no
// write failure reported and counts as backed by its file unless it fails again.
void UserDefaults::open(const QString& filePath) {
  filePath_ = filePath;
  writeFailed_ = false;
  privateCopy_.reset();
  QDir().mkpath(QFileInfo(filePath).absolutePath());
  auto settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
  const QStringList keys = settings->allKeys();  // reads the file now, so status() tells
  // QSettings keeps a file's parsed content for the process and reports a failure only to
  // the first reader, so the failure is remembered here for every later one.
  static QMutex failedMutex;
  static QSet<QString> failedPaths;
  const QString canonical = QFileInfo(filePath).absoluteFilePath();
  // Once any open of a path has failed in this process, every later open of the same absolute path
  // takes the copy route too, even when this reader saw no error.
  bool failed = settings->status() != QSettings::NoError;
  {
    QMutexLocker lock(&failedMutex);
    if (failed) failedPaths.insert(canonical);
    failed = failedPaths.contains(canonical);
  }
  if (!failed) {
    settings_ = std::move(settings);
    return;
  }
  // Writing would replace what the user had with the little that could be read.
  privateCopy_ = std::make_unique<QTemporaryDir>();
  auto copy = std::make_unique<QSettings>(privateCopy_->filePath("settings.ini"), QSettings::IniFormat);
  // The values that could be read are carried into the copy, so this run still sees them.
  for (const QString& key : keys) copy->setValue(key, settings->value(key));
  settings_ = std::move(copy);
  SettingsNotice::report(QStringLiteral("设置文件无法读取：%1。原文件保持不变；本次运行中的设置更改不会保存。")
                             .arg(QDir::toNativeSeparators(filePath)));
}

// Caller holds mutex_. writeFailed_ limits the notice to one per open; later failures stay silent
// until open() runs again.
void UserDefaults::written() {
  settings_->sync();
  if (settings_->status() == QSettings::NoError || writeFailed_) return;
  writeFailed_ = true;
  SettingsNotice::report(QStringLiteral("设置无法保存到 %1：本次运行中的设置更改在退出后会丢失。")
                             .arg(QDir::toNativeSeparators(filePath_)));
}

bool UserDefaults::isBackedByFile() const {
  QMutexLocker lock(&mutex_);
  return !privateCopy_;
}

void UserDefaults::copyRaw(const QString& from, const QString& to) {
  QMutexLocker lock(&mutex_);
  const QVariant raw = settings_->value(from);
  // An absent source removes the target, so afterwards both keys read the same.
  if (raw.isValid()) {
    settings_->setValue(to, raw);
  } else {
    settings_->remove(to);
  }
  written();
}

UserDefaults& UserDefaults::standard() {
  auto& slot = standardSlot();
  if (!slot) {
    slot = std::make_unique<UserDefaults>(defaultPath());
  }
  return *slot;
}

void UserDefaults::resetStandard(const QString& filePath) {
  auto& slot = standardSlot();
  if (slot) {
    slot->reopen(filePath);
  } else {
    slot = std::make_unique<UserDefaults>(filePath);
  }
}

void UserDefaults::reopen(const QString& filePath) {
  QMutexLocker lock(&mutex_);
  open(filePath);
}

std::optional<QJsonValue> UserDefaults::value(const QString& key) const {
  QMutexLocker lock(&mutex_);
  const QVariant raw = settings_->value(key);
  // Only string values are parsed; anything else read back counts as absent.
  if (!raw.isValid() || raw.typeId() != QMetaType::QString) {
    return std::nullopt;
  }
  return fromJsonText(raw.toString());
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const {
  const auto v = value(key);
  if (!v || !v->isBool()) return std::nullopt;
  return v->toBool();
}

std::optional<qint64> UserDefaults::intValue(const QString& key) const {
  const auto v = value(key);
  if (!v || !v->isDouble()) return std::nullopt;
  const double d = v->toDouble();
  // 2^63 is the first double past the range; integral values below it convert exactly.
  if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
    return std::nullopt;
  }
  // Example: 5.0 passes and gives 5; 5.5 fails the trunc check and 1e19 fails the upper bound, so
  // both give nothing.
  return v->toInteger();
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const {
  const auto v = value(key);
  if (!v || !v->isDouble()) return std::nullopt;
  return v->toDouble();
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
  const auto v = value(key);
  if (!v || !v->isString()) return std::nullopt;
  return v->toString();
}

void UserDefaults::setValue(const QString& key, const QJsonValue& value) {
  QMutexLocker lock(&mutex_);
  settings_->setValue(key, toJsonText(value));
  written();
}

void UserDefaults::remove(const QString& key) {
  QMutexLocker lock(&mutex_);
  settings_->remove(key);
  written();
}

bool UserDefaults::contains(const QString& key) const {
  QMutexLocker lock(&mutex_);
  return settings_->contains(key);
}

QString UserDefaults::rawText(const QString& key) const {
  QMutexLocker lock(&mutex_);
  return settings_->value(key).toString();
}

void UserDefaults::setRawText(const QString& key, const QString& text) {
  QMutexLocker lock(&mutex_);
  // Stored without JSON encoding: a bare word such as x later reads as nothing through value(),
  // because [x] does not parse.
  settings_->setValue(key, text);
  written();
}

void UserDefaults::sync() {
  QMutexLocker lock(&mutex_);
  written();
}

}  // namespace velkor::app
