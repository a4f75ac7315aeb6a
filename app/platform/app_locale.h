#pragma once
// The app speaks Chinese whatever the machine's locale: every date, weekday and number that
// a screen shows is formatted with the Chinese locale. C++ formats with `chineseLocale()`;
// `installChineseLocale()` also makes it the process default, which QML's formatters
// (`Qt.formatDateTime`, `Qt.locale()`, `toLocaleString`) and the controls follow.
// `installQtChineseTranslations()` puts Qt's own texts (network and file errors, standard
// dialog buttons, the file dialog) and the keychain library's into Chinese as well.

#include <QLocale>

namespace velkor::app {

// Simplified Chinese as used in China.
const QLocale& chineseLocale();
// Call once at start, before the first QML engine exists.
void installChineseLocale();
// Loads Qt's Chinese catalogues (qt6-translations-l10n) from Qt's translations folder and the
// keychain library's; a missing catalogue leaves those texts in English. Call once, after the
// QGuiApplication exists; answers whether Qt's own catalogue was found.
bool installQtChineseTranslations();

}  // namespace velkor::app
