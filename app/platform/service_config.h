#pragma once
// Values the program is configured with, never built in: the weather service key and the
// addresses of outside services and of the project. Read once from the JSON object in
// "config.json" of the app's config folder (or the file named by VELKOR_CONFIG); an
// environment variable of the same meaning wins over the file.
//
//   key in config.json     environment             meaning
//   AmapWebKey             AMAP_WEB_KEY            weather service key (empty: not configured)
//   projectSite            VELKOR_PROJECT_SITE     project web address (user agent)
//   sourceRepository       VELKOR_SOURCE_REPO      public source repository address
//   codeHostUrl            VELKOR_CODE_HOST_URL    code-hosting service (contributor links)
//   contactEmail           VELKOR_CONTACT_EMAIL    the maker's contact address
//   developers, donors     -                       contributor lists of the about screen

#include <QJsonObject>
#include <QList>
#include <QString>

namespace velkor::app {

struct Contributor {
  QString name;
  QString callsign;  // may be empty
  QString githubId;
};

class ServiceConfig {
 public:
  // The process-wide configuration, read on first use.
  static const ServiceConfig& current();
  // A configuration from an explicit object and environment (tests).
  ServiceConfig(QJsonObject file, bool readEnvironment);
  // The object in the file at `path`; empty when there is no file, and also, said once
  // through SettingsNotice, when it cannot be read, is over 1 MiB or is no JSON object.
  static QJsonObject readFile(const QString& path);

  // Trimmed text of a setting: environment first, then the file; non-text gives "".
  QString text(const char* fileKey, const char* envName) const;

  QString amapWebKey() const { return text("AmapWebKey", "AMAP_WEB_KEY"); }
  QString projectSite() const;
  QString sourceRepository() const;
  QString codeHostUrl() const;
  QString contactEmail() const;
  // The "developers" or "donors" array of {"name","callsign","githubId"}.
  QList<Contributor> contributors(const char* fileKey) const;

 private:
  QJsonObject file_;
  bool readEnvironment_;
};

// The weather service key, fixed for the life of the process.
namespace AmapKey {
QString web();
}

}  // namespace velkor::app
