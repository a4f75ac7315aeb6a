#pragma once
// Whether pass reminders are on and how many minutes before AOS they fire. Every write
// publishes first and then stores, also when the value did not change. The background
// re-posting reads the stored values directly (see readEnabled/readLeadMinutes).
// Switching reminders on checks at once whether the desktop can show them: `serviceNotice`
// then says why not, until they are switched off or on again.

#include <functional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

class UserDefaults;

class ReminderSettingsStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ReminderSettings)
  QML_SINGLETON
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
  Q_PROPERTY(qint64 leadMinutes READ leadMinutes WRITE setLeadMinutes NOTIFY leadMinutesChanged)
  Q_PROPERTY(QString serviceNotice READ serviceNotice NOTIFY serviceNoticeChanged)

 public:
  static constexpr bool DEFAULT_ENABLED = true;
  static constexpr qint64 DEFAULT_LEAD_MINUTES = 5;

  explicit ReminderSettingsStore(UserDefaults& defaults, QObject* parent = nullptr);
  static ReminderSettingsStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static ReminderSettingsStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  bool enabled() const { return enabled_; }
  qint64 leadMinutes() const { return leadMinutes_; }
  void setEnabled(bool v);
  void setLeadMinutes(qint64 v);

  // Empty when notifications can be shown, else why not. The shared store asks the
  // notification service; a store without a check never complains.
  using ServiceCheck = std::function<QString()>;
  void setServiceCheck(ServiceCheck check) { serviceCheck_ = std::move(check); }
  const QString& serviceNotice() const { return serviceNotice_; }

  // The stored values with their defaults, safe from any thread.
  static bool readEnabled(const UserDefaults& defaults);
  static qint64 readLeadMinutes(const UserDefaults& defaults);

 signals:
  void enabledChanged();
  void leadMinutesChanged();
  void serviceNoticeChanged();

 private:
  UserDefaults& defaults_;
  bool enabled_;
  qint64 leadMinutes_;
  ServiceCheck serviceCheck_;
  QString serviceNotice_;
};

}  // namespace velkor::app
