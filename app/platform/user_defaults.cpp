#include "app/platform/user_defaults.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <cmath>

namespace velkor::app {

namespace {

std::unique_ptr<UserDefaults>& standardSlot() {
    static std::unique_ptr<UserDefaults> slot;
    return slot;
}

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/settings.ini";
}

// QJsonDocument only writes arrays and objects: wrap the value and cut the brackets.
QString toJsonText(const QJsonValue& v) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

std::optional<QJsonValue> fromJsonText(const QString& text) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        return std::nullopt;
    }
    return doc.array().at(0);
}

}  // namespace

UserDefaults::UserDefaults(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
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
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

std::optional<QJsonValue> UserDefaults::value(const QString& key) const {
    QMutexLocker lock(&mutex_);
    const QVariant raw = settings_->value(key);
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
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0) {
        return std::nullopt;
    }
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
}

void UserDefaults::remove(const QString& key) {
    QMutexLocker lock(&mutex_);
    settings_->remove(key);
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
    settings_->setValue(key, text);
}

void UserDefaults::sync() {
    QMutexLocker lock(&mutex_);
    settings_->sync();
}

}  // namespace velkor::app
