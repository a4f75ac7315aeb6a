#pragma once
// What the process tells the desktop before its window exists: the program's names and
// version, the desktop entry it belongs to ("velkor.desktop", so docks group its window with
// the menu entry), the window icon, the Chinese locale for every date and number, Qt's own
// texts in Chinese, and Enter on a focused button pressing it.

namespace velkor::app {

// The icon inside the program's resource, the same picture that `cmake --install` puts in
// the hicolor theme.
inline constexpr const char* APP_ICON_RESOURCE = ":/qt-project.org/imports/Velkor/resources/velkor.svg";

// Call once, after the QGuiApplication exists.
void integrateWithDesktop();

}  // namespace velkor::app
