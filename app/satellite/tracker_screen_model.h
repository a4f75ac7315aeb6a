#pragma once
// Base of the satellite screens' view models: holds the window's tracker (weakly) and the
// screen's NORAD number, and re-publishes the tracker's changes as `changed`, once per
// event-loop turn. One tracker step publishes several values one after the other (a new
// selection before the new satellite's position): a screen redraws once, after the step,
// and never shows the previous satellite's position as the new one's.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "core/facade/facade_snapshots.h"

namespace velkor::app {
class TrackerModel;
}

namespace velkor::app::satellite {

class TrackerScreenModel : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QObject* model READ modelObject WRITE setModelObject NOTIFY changed)
  // The satellite of the screen, on the screens that show one.
  Q_PROPERTY(int norad READ norad WRITE setNorad NOTIFY changed)

 public:
  using QObject::QObject;

  TrackerModel* model() const { return guard_ ? model_ : nullptr; }
  QObject* modelObject() const;
  void setModelObject(QObject* model);
  void setModel(TrackerModel* model);
  int norad() const { return norad_; }
  void setNorad(int norad);

  // The tracker's selected satellite is this screen's.
  bool isSelected() const;
  // Selects this screen's satellite unless it is selected already.
  void selectIfNeeded();
  // The tracker's live position when it is this screen's satellite's, else none.
  std::optional<facade::PositionSnapshot> selectedPosition() const;

 signals:
  void changed();

 private:
  Q_SLOT void trackerChanged();

  // The tracker outlives every screen in the app; the guard covers tests and teardown.
  QPointer<QObject> guard_;
  TrackerModel* model_ = nullptr;
  bool redrawPending_ = false;
  int norad_ = 0;
};

}  // namespace velkor::app::satellite
