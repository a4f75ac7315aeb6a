/*
 * Collects settings problems behind a mutex and tells QML about them. report() drops repeats, logs
 * each new text and queues `changed`, so the signal is emitted on the object's thread. dismiss()
 * empties only the shown list, so a dismissed text never comes back in this run.
 */
#include "app/platform/settings_notice.h"

#include <QCoreApplication>
#include <QThread>

namespace velkor::app {

SettingsNotice& SettingsNotice::shared() {
  static SettingsNotice* instance = [] {
    auto* notice = new SettingsNotice();
    // Created wherever the first report happens; it lives on the main thread.
    if (auto* app = QCoreApplication::instance()) notice->moveToThread(app->thread());
    return notice;
  }();
  return *instance;
}

void SettingsNotice::report(const QString& text) {
  SettingsNotice& self = shared();
  {
    QMutexLocker lock(&self.mutex_);
    if (self.said_.contains(text)) return;
    self.said_.append(text);
    self.shown_.append(text);
  }
  qInfo("%s", qUtf8Printable(text));
  QMetaObject::invokeMethod(&self, &SettingsNotice::changed, Qt::QueuedConnection);
}

QString SettingsNotice::message() const {
  QMutexLocker lock(&mutex_);
  return shown_.join('\n');
}

void SettingsNotice::dismiss() {
  {
    QMutexLocker lock(&mutex_);
    if (shown_.isEmpty()) return;
    shown_.clear();
  }
  emit changed();
}

}  // namespace velkor::app
