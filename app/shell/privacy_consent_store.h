#pragma once
// The user's consent to the privacy policy and to processing the precise location, plus
// the separate, optional consent to publish the own position over APRS.
// A consent given only for one run (acceptForSession) is never stored.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

class UserDefaults;

class PrivacyConsentStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Consent)
  QML_SINGLETON
  Q_PROPERTY(bool accepted READ accepted NOTIFY acceptedChanged)
  Q_PROPERTY(bool aprsPublicAllowed READ aprsPublicAllowed NOTIFY acceptedChanged)

 public:
  static const QString ACCEPTED_KEY;
  static const QString APRS_PUBLIC_KEY;
  static const QString ACCEPTED_AT_KEY;

  explicit PrivacyConsentStore(UserDefaults& defaults, QObject* parent = nullptr);
  static PrivacyConsentStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static PrivacyConsentStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  bool accepted() const { return accepted_; }
  bool aprsPublicAllowed() const { return aprsPublicAllowed_; }

  Q_INVOKABLE void accept(bool aprsPublic);
  // Consent for this process only (the launch-argument scenario); nothing is written.
  void acceptForSession(bool aprsPublic);
  Q_INVOKABLE void revoke();

 signals:
  void acceptedChanged();

 private:
  UserDefaults& defaults_;
  bool accepted_;
  bool aprsPublicAllowed_;
};

}  // namespace velkor::app
