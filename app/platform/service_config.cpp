/*
 * Reads the configuration file once and answers settings from it, with environment variables
 * taking precedence. readFile turns every unusable file into an empty object after a single
 * notice, so callers only ever see an object. text() picks the environment or the file, and the
 * address getters fill in built-in defaults when the result is empty. The process-wide instance
 * and the weather key are each built on first use and then kept.
 */
#include "app/platform/service_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include "app/platform/settings_notice.h"

namespace velkor::app {

namespace {

constexpr qint64 MAX_CONFIG_BYTES = 1 << 20;

QJsonObject readConfigFile() {
  QString path = qEnvironmentVariable("VELKOR_CONFIG");
  if (path.isEmpty()) {
    path = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/config.json";
  }
  return ServiceConfig::readFile(path);
}

QString orDefault(const QString& value, const char* fallback) {
  return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

}  // namespace

QJsonObject ServiceConfig::readFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};  // nothing configured: the defaults hold
  const QString where = QDir::toNativeSeparators(path);
  QFile file(path);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    SettingsNotice::report(QStringLiteral("配置文件无法读取：%1，已按未配置处理。").arg(where));
    return {};
  }
  // The size is checked before reading, and reading at most one byte past the limit keeps the read
  // itself bounded too.
  if (file.size() > MAX_CONFIG_BYTES) {
    SettingsNotice::report(QStringLiteral("配置文件超过 1 MiB：%1，已按未配置处理。").arg(where));
    return {};
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.read(MAX_CONFIG_BYTES + 1), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    SettingsNotice::report(QStringLiteral("配置文件不是有效的 JSON 对象：%1，已按未配置处理。").arg(where));
    return {};
  }
  return doc.object();
}

const ServiceConfig& ServiceConfig::current() {
  // A function-local static, so the file is read once, on the first call, with environment lookups
  // turned on.
  static const ServiceConfig config(readConfigFile(), true);
  return config;
}

ServiceConfig::ServiceConfig(QJsonObject file, bool readEnvironment)
    : file_(std::move(file)), readEnvironment_(readEnvironment) {}

QString ServiceConfig::text(const char* fileKey, const char* envName) const {
  // A variable that is set wins even when it is empty. It trims to "", which the address getters
  // then replace with their default.
  if (readEnvironment_ && qEnvironmentVariableIsSet(envName)) {
    return qEnvironmentVariable(envName).trimmed();
  }
  const QJsonValue v = file_.value(QLatin1String(fileKey));
  return v.isString() ? v.toString().trimmed() : QString();
}

// Defaults for the project's own addresses; deployments set their real ones.
QString ServiceConfig::projectSite() const {
  return orDefault(text("projectSite", "VELKOR_PROJECT_SITE"), "https://velkor.example.org");
}
QString ServiceConfig::sourceRepository() const {
  return orDefault(text("sourceRepository", "VELKOR_SOURCE_REPO"), "https://velkor.example.org/source");
}
QString ServiceConfig::codeHostUrl() const {
  return orDefault(text("codeHostUrl", "VELKOR_CODE_HOST_URL"), "https://github.com");
}
QString ServiceConfig::contactEmail() const {
  return orDefault(text("contactEmail", "VELKOR_CONTACT_EMAIL"), "contact@velkor.example.org");
}

QList<Contributor> ServiceConfig::contributors(const char* fileKey) const {
  QList<Contributor> out;
  // A missing key or a non-array value gives an empty list. Entries that are not objects or lack a
  // githubId are skipped, and a missing name falls back to the id.
  for (const QJsonValue& v : file_.value(QLatin1String(fileKey)).toArray()) {
    const QJsonObject o = v.toObject();
    const QString id = o.value("githubId").toString().trimmed();
    if (id.isEmpty()) continue;
    out.append({o.value("name").toString(id), o.value("callsign").toString(), id});
  }
  return out;
}

QString AmapKey::web() {
  // Copied once, so a later change to the environment does not change the key.
  static const QString key = ServiceConfig::current().amapWebKey();
  return key;
}

}  // namespace velkor::app
