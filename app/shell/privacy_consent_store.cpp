/*
 * Keeps both consent flags in memory, loaded from user defaults at construction; accept writes
 * them and a timestamp back, revoke removes all three keys, and acceptedChanged serves both
 * properties.
 */
#include "app/shell/privacy_consent_store.h"

#include <QDateTime>

#include "app/platform/user_defaults.h"

namespace velkor::app {

const QString PrivacyConsentStore::ACCEPTED_KEY = QStringLiteral("velkor.privacy.consent.accepted");
const QString PrivacyConsentStore::APRS_PUBLIC_KEY = QStringLiteral("velkor.privacy.consent.aprs_public");
const QString PrivacyConsentStore::ACCEPTED_AT_KEY = QStringLiteral("velkor.privacy.consent.accepted_at");

// A missing key reads as false, so a store with nothing saved starts without consent.
PrivacyConsentStore::PrivacyConsentStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      accepted_(defaults.boolValue(ACCEPTED_KEY).value_or(false)),
      aprsPublicAllowed_(defaults.boolValue(APRS_PUBLIC_KEY).value_or(false)) {}

PrivacyConsentStore& PrivacyConsentStore::shared() {
  // Never deleted, so the QML singleton handed out by create stays valid for the process.
  static PrivacyConsentStore* instance = new PrivacyConsentStore(UserDefaults::standard());
  return *instance;
}

void PrivacyConsentStore::accept(bool aprsPublic) {
  aprsPublicAllowed_ = aprsPublic;
  defaults_.setBool(ACCEPTED_KEY, true);
  defaults_.setBool(APRS_PUBLIC_KEY, aprsPublic);
  // Seconds since the epoch as a fractional double: 1500 ms is stored as 1.5.
  defaults_.setDouble(ACCEPTED_AT_KEY, QDateTime::currentMSecsSinceEpoch() / 1000.0);
  accepted_ = true;
  // Emits even when the stored values were already the same.
  emit acceptedChanged();
}

// Changes only memory; the stored keys keep whatever they held before.
void PrivacyConsentStore::acceptForSession(bool aprsPublic) {
  aprsPublicAllowed_ = aprsPublic;
  accepted_ = true;
  emit acceptedChanged();
}

void PrivacyConsentStore::revoke() {
  // Removing the keys rather than writing false makes the next start read them as absent, which
  // the constructor also maps to false.
  defaults_.remove(ACCEPTED_KEY);
  defaults_.remove(APRS_PUBLIC_KEY);
  defaults_.remove(ACCEPTED_AT_KEY);
  aprsPublicAllowed_ = false;
  accepted_ = false;
  emit acceptedChanged();
}

}  // namespace velkor::app
