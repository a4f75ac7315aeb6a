/*
 * Opens QML file dialogs and keeps a text that QML shows through the problem property. open first
 * checks the engine's import paths for the folder-list module, then invokes the dialog's open
 * method and reads its visible property to learn whether it appeared.
 */
#include "app/shell/file_dialogs.h"

#include <algorithm>

#include <QFileInfo>
#include <QQmlEngine>
#include <QVariant>

namespace velkor::app {

FileDialogs& FileDialogs::shared() {
  // Never deleted, so the instance handed to every QML engine stays valid for the whole process.
  static FileDialogs* instance = new FileDialogs();
  return *instance;
}

bool FileDialogs::qmlDialogAvailable(const QQmlEngine& engine) {
  const QStringList paths = engine.importPathList();
  return std::any_of(paths.begin(), paths.end(), [](const QString& path) {
    // Looks for the module's qmldir under each import path; one match is enough.
    return QFileInfo::exists(path + QStringLiteral("/Qt/labs/folderlistmodel/qmldir"));
  });
}

bool FileDialogs::open(QObject* dialog) {
  const QQmlEngine* engine = dialog ? qmlEngine(dialog) : nullptr;
  // A null dialog, or one not created by a QML engine, fails without setting any problem text.
  if (!engine) return false;
  if (!qmlDialogAvailable(*engine)) {
    setProblem(
        QStringLiteral("无法打开文件对话框：缺少 Qt 模块 Qt.labs.folderlistmodel，"
                       "请安装 Debian 软件包 qml6-module-qt-labs-folderlistmodel。"));
    return false;
  }
  QMetaObject::invokeMethod(dialog, "open");
  // A dialog that could not be shown is still invisible after open; that is the only failure
  // signal read here.
  if (!dialog->property("visible").toBool()) {
    setProblem(QStringLiteral("无法打开文件对话框。"));
    return false;
  }
  setProblem(QString());
  return true;
}

void FileDialogs::setProblem(const QString& text) {
  // An unchanged text emits nothing.
  if (problem_ == text) return;
  problem_ = text;
  emit problemChanged();
}

}  // namespace velkor::app
