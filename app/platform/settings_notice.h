#pragma once
// Problems with the files the app keeps its settings in (a settings file that could not be
// read or written, a configuration file that was ignored), each said once, in the window.
// `report` may be called from any thread and before the window exists.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

class SettingsNotice : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString message READ message NOTIFY changed)

 public:
  static SettingsNotice& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static SettingsNotice* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  // Adds `text` unless it was said already in this run.
  static void report(const QString& text);
  // Every problem reported and not dismissed, one per line; empty when all is well.
  QString message() const;
  Q_INVOKABLE void dismiss();

 signals:
  void changed();

 private:
  SettingsNotice() = default;

  mutable QMutex mutex_;
  QStringList said_;   // every text ever reported, so none is said twice
  QStringList shown_;  // those not yet dismissed
};

}  // namespace velkor::app
