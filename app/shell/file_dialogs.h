#pragma once
// Opens the app's file dialogs (QtQuick.Dialogs `FileDialog`) so that one that cannot be
// shown is said in the window instead of crashing the app or doing nothing. Qt 6.4 shows the
// desktop's own dialog where its platform theme offers one (qt6-gtk-platformtheme on GNOME)
// and otherwise its QML dialog, which needs the module Qt.labs.folderlistmodel
// (qml6-module-qt-labs-folderlistmodel); without that module the QML dialog is never tried.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

class FileDialogs : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Why the last dialog asked for could not be shown; empty once one opened or when dismissed.
  Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

 public:
  static FileDialogs& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static FileDialogs* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  // Opens `dialog` (a FileDialog); false, with `problem` set, when it could not be shown.
  Q_INVOKABLE bool open(QObject* dialog);
  Q_INVOKABLE void dismiss() { setProblem(QString()); }
  const QString& problem() const { return problem_; }

  // Whether the QML file dialog can be built by `engine` (its module is installed).
  static bool qmlDialogAvailable(const QQmlEngine& engine);

 signals:
  void problemChanged();

 private:
  FileDialogs() = default;
  void setProblem(const QString& text);

  QString problem_;
};

}  // namespace velkor::app
