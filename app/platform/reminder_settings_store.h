#pragma once
// Whether pass reminders are on and how many minutes before AOS they fire. Every write
// publishes first and then stores, also when the value did not change. The background
// re-posting reads the stored values directly (see readEnabled/readLeadMinutes).

#include "app/platform/qml_shared.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace velkor::app {

class UserDefaults;

class ReminderSettingsStore : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ReminderSettings)
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(qint64 leadMinutes READ leadMinutes WRITE setLeadMinutes NOTIFY leadMinutesChanged)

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

    // The stored values with their defaults, safe from any thread.
    static bool readEnabled(const UserDefaults& defaults);
    static qint64 readLeadMinutes(const UserDefaults& defaults);

signals:
    void enabledChanged();
    void leadMinutesChanged();

private:
    UserDefaults& defaults_;
    bool enabled_;
    qint64 leadMinutes_;
};

}  // namespace velkor::app
