#pragma once
// What the about, privacy and settings screens show of the program itself: its name and
// build version, the shared core's version, the configured addresses, the contributors
// and the texts of the privacy policy and the AI consent.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"
#include "app/platform/service_config.h"

namespace velkor::app {

class AppInfo : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString appName READ appName CONSTANT)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)
  Q_PROPERTY(QString coreVersion READ coreVersion CONSTANT)
  Q_PROPERTY(QString tleSourceText READ tleSourceText CONSTANT)
  Q_PROPERTY(QString sourceRepository READ sourceRepository CONSTANT)
  Q_PROPERTY(QString contactEmail READ contactEmail CONSTANT)
  Q_PROPERTY(QVariantList developers READ developers CONSTANT)
  Q_PROPERTY(QVariantList donors READ donors CONSTANT)
  Q_PROPERTY(QString privacyPolicyText READ privacyPolicyText CONSTANT)
  Q_PROPERTY(QString aiConsentText READ aiConsentText CONSTANT)

 public:
  explicit AppInfo(const ServiceConfig& config, QObject* parent = nullptr);
  static AppInfo& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static AppInfo* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  QString appName() const { return QStringLiteral("Velkor"); }
  // "<version> (<revision>)", "—" for a part the build does not know.
  QString versionText() const;
  static QString versionText(const QString& version, const QString& revision);
  QString coreVersion() const;
  QString tleSourceText() const;
  QString sourceRepository() const;
  QString contactEmail() const;
  QVariantList developers() const;
  QVariantList donors() const;
  QString privacyPolicyText() const;
  QString aiConsentText() const;

  // The profile page of a handle; the code host's home page when that is not a valid URL.
  Q_INVOKABLE QUrl profileUrl(const QString& githubId) const;
  Q_INVOKABLE QUrl avatarUrl(const QString& githubId) const;

  // The contributor lists (the project's own data, in the config's "developers" and
  // "donors" arrays of {"name","callsign","githubId"}).
  QList<Contributor> developerList() const;
  QList<Contributor> donorList() const;

 private:
  const ServiceConfig& config_;
};

}  // namespace velkor::app
