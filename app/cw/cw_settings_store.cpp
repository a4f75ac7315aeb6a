/*
 * Backs the CW settings singleton with a UserDefaults store. The constructor reads each key once
 * into a field and falls back to a default when the key is absent or its integer does not fit an
 * int. Each setter writes its key on every call but emits its signal only when the value changed.
 * playModeInterval is read once and has no setter here.
 */
#include "app/cw/cw_settings_store.h"

#include <limits>

#include "app/platform/user_defaults.h"

namespace velkor::app {

namespace {
// The keys read by the constructor; only the first three are written back by setters.
const QString WPM_KEY = QStringLiteral("velkor.cw.wpm");
const QString TONE_KEY = QStringLiteral("velkor.cw.tone_hz");
const QString CHARSET_KEY = QStringLiteral("velkor.cw.charset");
const QString INTERVAL_KEY = QStringLiteral("velkor.cw.interval");

// Any integer that fits is taken as stored (no range check); anything else is the default.
int readInt(const UserDefaults& defaults, const QString& key, int fallback) {
  const std::optional<qint64> v = defaults.intValue(key);
  // Values outside int yield the fallback rather than wrapping: a stored 3000000000 exceeds
  // 2147483647 and reads as the default.
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return fallback;
  return static_cast<int>(*v);
}
}  // namespace

CwSettingsStore::CwSettingsStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      wpm_(readInt(defaults, WPM_KEY, DEFAULT_WPM)),
      toneHz_(readInt(defaults, TONE_KEY, DEFAULT_TONE_HZ)),
      characterSet_(defaults.stringValue(CHARSET_KEY).value_or(QStringLiteral("letters"))),
      playModeInterval_(defaults.boolValue(INTERVAL_KEY).value_or(false)) {}

CwSettingsStore& CwSettingsStore::shared() {
  // Created on first call and never deleted, so the returned reference stays valid until the
  // process exits.
  static CwSettingsStore* instance = new CwSettingsStore(UserDefaults::standard());
  return *instance;
}

void CwSettingsStore::setWpm(int v) {
  // The store is written even for an equal value; only the notification depends on the change.
  const bool changed = v != wpm_;
  wpm_ = v;
  defaults_.setInt(WPM_KEY, v);
  if (changed) emit wpmChanged();
}

void CwSettingsStore::setToneHz(int v) {
  const bool changed = v != toneHz_;
  toneHz_ = v;
  defaults_.setInt(TONE_KEY, v);
  if (changed) emit toneHzChanged();
}

void CwSettingsStore::setCharacterSet(const QString& v) {
  const bool changed = v != characterSet_;
  characterSet_ = v;
  defaults_.setString(CHARSET_KEY, v);
  if (changed) emit characterSetChanged();
}

}  // namespace velkor::app
