#pragma once
// The app speaks Chinese whatever the machine's locale: every date, weekday and number that
// a screen shows is formatted with the Chinese locale. C++ formats with `chineseLocale()`;
// `installChineseLocale()` also makes it the process default, which QML's formatters
// (`Qt.formatDateTime`, `Qt.locale()`, `toLocaleString`) and the controls follow.

#include <QLocale>

namespace velkor::app {

// Simplified Chinese as used in China.
const QLocale& chineseLocale();
// Call once at start, before the first QML engine exists.
void installChineseLocale();

}  // namespace velkor::app
