/*
 * Sets the application's names, version, desktop file name and window icon, installs the Chinese
 * locale and Qt's Chinese translations, then installs the Enter-to-press key filter, which does
 * nothing unless the application object already exists.
 */
#include "app/shell/desktop_integration.h"

#include <QGuiApplication>
#include <QIcon>

#include "app/platform/app_locale.h"
#include "app/shell/key_activation.h"

namespace velkor::app {

void integrateWithDesktop() {
  QGuiApplication::setApplicationName(QStringLiteral("velkor"));
  QGuiApplication::setOrganizationName(QStringLiteral("Velkor"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Velkor"));
  QGuiApplication::setApplicationVersion(QStringLiteral(VELKOR_APP_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("velkor"));
  QGuiApplication::setWindowIcon(QIcon(QString::fromLatin1(APP_ICON_RESOURCE)));
  installChineseLocale();
  installQtChineseTranslations();
  KeyActivation::install();
}

}  // namespace velkor::app
