#include "app/platform/app_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace velkor::app {

const QLocale& chineseLocale() {
  static const QLocale locale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  return locale;
}

void installChineseLocale() { QLocale::setDefault(chineseLocale()); }

namespace {

bool installTranslator(const QString& name, const QString& folder) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(chineseLocale(), name, QStringLiteral("_"), folder)) {
    QCoreApplication::installTranslator(translator);
    return true;
  }
  delete translator;
  return false;
}

}  // namespace

bool installQtChineseTranslations() {
  // "qt_zh_CN" pulls in the catalogues of every Qt module (base, declarative, multimedia).
  const bool qt = installTranslator(QStringLiteral("qt"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // The keychain library keeps its catalogue beside its data, as "qtkeychain_zh".
  const QString keychain = QStandardPaths::locate(
      QStandardPaths::GenericDataLocation, QStringLiteral("qt6keychain/translations"), QStandardPaths::LocateDirectory);
  if (!keychain.isEmpty()) installTranslator(QStringLiteral("qtkeychain"), keychain);
  return qt;
}

}  // namespace velkor::app
