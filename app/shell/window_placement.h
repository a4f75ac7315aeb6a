#pragma once
// Where the window opens, as desktop programs do it: with the size and at the place it had
// when it was last closed, shrunk and moved as far as needed to lie on the screen it opens
// on; the first time at a desktop size (at most 1100 × 800, less on a smaller screen),
// centred. The place is stored under "velkor.window.geometry" when the window closes and
// when the program quits.

#include <optional>

#include <QRect>
#include <QSize>

class QQuickWindow;

namespace velkor::app {

class UserDefaults;

class WindowPlacement {
 public:
  static constexpr int DEFAULT_WIDTH = 1100;
  static constexpr int DEFAULT_HEIGHT = 800;
  // Room kept free around a window of the default size on a small screen, in pixels.
  static constexpr int SCREEN_MARGIN = 32;
  static const char* const KEY;  // "velkor.window.geometry"

  // The window's frame-less geometry for a screen whose free area is `available`; `stored`
  // is the last one kept, if any. Never smaller than `minimum`.
  static QRect initialGeometry(const std::optional<QRect>& stored, const QRect& available, QSize minimum);

  // Places `window` now (before it is shown) and keeps its geometry in `defaults` when it
  // closes and when the program quits.
  static void attach(QQuickWindow* window, UserDefaults& defaults);

  static std::optional<QRect> load(const UserDefaults& defaults);
  static void save(UserDefaults& defaults, const QRect& geometry);
};

}  // namespace velkor::app
