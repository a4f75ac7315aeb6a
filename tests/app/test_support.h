#pragma once
// Shared pieces of the app tests: a fresh settings file per test, and a message handler
// that collects every warning so a test can fail on any QML warning.

#include "app/platform/user_defaults.h"

#include <QMutex>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

namespace velkor::test {

class WarningCollector {
public:
    WarningCollector() {
        instance() = this;
        previous_ = qInstallMessageHandler(&WarningCollector::handle);
    }
    ~WarningCollector() {
        qInstallMessageHandler(previous_);
        instance() = nullptr;
    }
    QStringList take() {
        QMutexLocker lock(&mutex_);
        return std::exchange(messages_, {});
    }

private:
    static WarningCollector*& instance() {
        static WarningCollector* current = nullptr;
        return current;
    }
    static void handle(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
        WarningCollector* self = instance();
        // The environment's own notes (no runtime dir, no GL on offscreen) are not ours.
        const bool ours = !msg.startsWith("QStandardPaths:") && !msg.contains("propagateSizeHints");
        if (self && type != QtDebugMsg && type != QtInfoMsg && ours) {
            QMutexLocker lock(&self->mutex_);
            self->messages_.append(msg);
        }
        if (self && self->previous_) self->previous_(type, ctx, msg);
    }

    QtMessageHandler previous_ = nullptr;
    QMutex mutex_;
    QStringList messages_;
};

// A settings file of its own, removed with the object.
struct FreshSettings {
    QTemporaryDir dir;
    std::unique_ptr<app::UserDefaults> defaults{
        std::make_unique<app::UserDefaults>(dir.filePath("settings.ini"))};
};

inline void enterTestMode() {
    QStandardPaths::setTestModeEnabled(true);
}

}  // namespace velkor::test
