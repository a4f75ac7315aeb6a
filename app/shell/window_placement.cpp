/*
 * Decides where the main window opens and remembers where it was. `attach` reads the stored
 * rectangle through `load`, fits it to the current screen with `initialGeometry` and sets it
 * before the window is shown. It then hangs a GeometryKeeper on the window, which calls `save`
 * when the window closes and when the application quits. The stored value is a JSON object of four
 * integers under KEY in UserDefaults.
 */
#include "app/shell/window_placement.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickWindow>
#include <QScreen>

#include "app/platform/user_defaults.h"

namespace velkor::app {

const char* const WindowPlacement::KEY = "velkor.window.geometry";

QRect WindowPlacement::initialGeometry(const std::optional<QRect>& stored, const QRect& available, QSize minimum) {
  // The room is never less than the minimum, so the clamps below keep their lower bound at or
  // under their upper bound even on a screen smaller than the window's minimum.
  const int roomW = std::max(minimum.width(), available.width());
  const int roomH = std::max(minimum.height(), available.height());
  if (!stored || !stored->isValid()) {
    // First launch: the screen less a margin on each side, kept between the minimum and the
    // default size. A free area of 1280 × 720 gives 1100 × 656 (720 − 64), centred on it.
    const QSize size(std::clamp(available.width() - 2 * SCREEN_MARGIN, minimum.width(), DEFAULT_WIDTH),
                     std::clamp(available.height() - 2 * SCREEN_MARGIN, minimum.height(), DEFAULT_HEIGHT));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(available.center());
    return r;
  }
  QRect r(stored->topLeft(), QSize(std::clamp(stored->width(), minimum.width(), roomW),
                                   std::clamp(stored->height(), minimum.height(), roomH)));
  // Wholly on the screen: a screen that shrank or went away since must not hide it.
  r.moveLeft(std::clamp(r.left(), available.left(), std::max(available.left(), available.right() + 1 - r.width())));
  r.moveTop(std::clamp(r.top(), available.top(), std::max(available.top(), available.bottom() + 1 - r.height())));
  return r;
}

std::optional<QRect> WindowPlacement::load(const UserDefaults& defaults) {
  const std::optional<QJsonValue> v = defaults.value(QString::fromLatin1(KEY));
  // Absent, not an object, or any field not a number: treated as never stored, so the first-launch
  // size applies.
  if (!v || !v->isObject()) return std::nullopt;
  const QJsonObject o = v->toObject();
  for (const char* k : {"x", "y", "width", "height"}) {
    if (!o.value(QLatin1String(k)).isDouble()) return std::nullopt;
  }
  const QRect r(o.value(QLatin1String("x")).toInt(), o.value(QLatin1String("y")).toInt(),
                o.value(QLatin1String("width")).toInt(), o.value(QLatin1String("height")).toInt());
  if (!r.isValid()) return std::nullopt;
  return r;
}

void WindowPlacement::save(UserDefaults& defaults, const QRect& geometry) {
  if (!geometry.isValid()) return;
  defaults.setValue(QString::fromLatin1(KEY), QJsonObject{{QStringLiteral("x"), geometry.x()},
                                                          {QStringLiteral("y"), geometry.y()},
                                                          {QStringLiteral("width"), geometry.width()},
                                                          {QStringLiteral("height"), geometry.height()}});
}

namespace {

// Keeps the window's geometry when it is closed (the close event: QQuickWindow's own
// `closing` signal carries a type Qt does not publish) and when the program quits.
class GeometryKeeper : public QObject {
 public:
  // Parented to the window, so it is destroyed with it, and `this` as the connection's context
  // drops the quit connection then too.
  GeometryKeeper(QQuickWindow* window, UserDefaults& defaults) : QObject(window), window_(window), defaults_(defaults) {
    window->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &GeometryKeeper::keep);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Close) keep();
    // The close event is never consumed, so the window still closes.
    return false;
  }

 private:
  void keep() {
    // A maximised or full-screen window keeps the size it had before.
    if (window_->visibility() == QWindow::Windowed) WindowPlacement::save(defaults_, window_->geometry());
  }
  QQuickWindow* window_;
  UserDefaults& defaults_;
};

}  // namespace

void WindowPlacement::attach(QQuickWindow* window, UserDefaults& defaults) {
  if (!window) return;
  // Falls back to the primary screen, and with no screen at all to the default size at the origin.
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT);
  window->setGeometry(initialGeometry(load(defaults), available, window->minimumSize()));
  new GeometryKeeper(window, defaults);
}

}  // namespace velkor::app
