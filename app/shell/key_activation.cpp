/*
 * Intercepts key events as they are delivered to a QQuickWindow, before the window hands them to
 * its focus item, and replaces each qualifying one with a synthesized Space event of the same type
 * sent back to the window.
 */
#include "app/shell/key_activation.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace velkor::app {

void KeyActivation::install() {
  static KeyActivation* filter = nullptr;
  // The static guard turns later calls into no-ops; without an application there is nothing to
  // filter or parent the filter to, and a later call can still install it.
  if (filter || !QCoreApplication::instance()) return;
  filter = new KeyActivation(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

bool KeyActivation::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Only events addressed to the window object itself are handled; events already forwarded to
  // items pass on.
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* window = qobject_cast<QQuickWindow*>(watched);
  if (!window) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
      (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return false;
  QQuickItem* focus = window->activeFocusItem();
  // Matching by class name covers every control derived from QQuickAbstractButton.
  if (!focus || !focus->isEnabled() || !focus->inherits("QQuickAbstractButton")) return false;
  // Keeps the original type and auto-repeat flag, so a press becomes a Space press and a release a
  // Space release; the Space event passes through this filter again and falls through, while
  // returning true consumes the original.
  QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
  QCoreApplication::sendEvent(window, &space);
  return true;
}

}  // namespace velkor::app
