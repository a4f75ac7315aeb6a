#pragma once
// Enter activates the focused button. Qt Quick's buttons answer Space only; on a desktop,
// Return and Enter are expected to press the button (or list row) that has the keyboard
// focus too. An event filter over the whole application turns Return/Enter on a focused,
// enabled button of a Qt Quick window into the Space press and release that the button
// already understands; keys on any other item (text fields submit on Enter) pass untouched.

#include <QObject>

namespace velkor::app {

class KeyActivation : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // Installs one filter on the application (idempotent).
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velkor::app
