/*
 * Keeps the two reminder settings in UserDefaults and mirrors them as QML properties. The
 * constructor loads both values with their defaults. Each setter updates the field, notifies and
 * then writes through. Enabling also reruns the optional service check to refresh the notice.
 */
#include "app/platform/reminder_settings_store.h"

#include "app/platform/notification_manager.h"
#include "app/platform/user_defaults.h"

namespace velkor::app {

namespace {
const QString ENABLED_KEY = QStringLiteral("velkor.reminder.enabled");
const QString LEAD_KEY = QStringLiteral("velkor.reminder.lead_minutes");
}  // namespace

ReminderSettingsStore::ReminderSettingsStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), enabled_(readEnabled(defaults)), leadMinutes_(readLeadMinutes(defaults)) {}

ReminderSettingsStore& ReminderSettingsStore::shared() {
  // Created once and never deleted, which matches the C++ ownership handed to QML. The check is
  // installed before the store is first returned.
  static ReminderSettingsStore* instance = [] {
    auto* store = new ReminderSettingsStore(UserDefaults::standard());
    store->setServiceCheck([] {
      return NotificationManager::shared().isServiceAvailable()
                 ? QString()
                 : QStringLiteral("通知不可用：请确认桌面的通知服务已开启");
    });
    return store;
  }();
  return *instance;
}

bool ReminderSettingsStore::readEnabled(const UserDefaults& defaults) {
  return defaults.boolValue(ENABLED_KEY).value_or(DEFAULT_ENABLED);
}

qint64 ReminderSettingsStore::readLeadMinutes(const UserDefaults& defaults) {
  return defaults.intValue(LEAD_KEY).value_or(DEFAULT_LEAD_MINUTES);
}

void ReminderSettingsStore::setEnabled(bool v) {
  enabled_ = v;
  emit enabledChanged();
  defaults_.setBool(ENABLED_KEY, v);
  // Switching off, or having no check, clears the notice. The change is announced only when the
  // notice text actually differs.
  const QString notice = v && serviceCheck_ ? serviceCheck_() : QString();
  if (notice != serviceNotice_) {
    serviceNotice_ = notice;
    emit serviceNoticeChanged();
  }
}

void ReminderSettingsStore::setLeadMinutes(qint64 v) {
  leadMinutes_ = v;
  emit leadMinutesChanged();
  defaults_.setInt(LEAD_KEY, v);
}

}  // namespace velkor::app
