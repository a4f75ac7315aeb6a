/*
 * Ties a screen's view model to a tracker. setModel subscribes to the notify signal of each
 * property the tracker's own class declares. trackerChanged folds any burst of those notifications
 * into one queued `changed`. The selection helpers compare the tracker's selected number with
 * `norad_`. `guard_` and `model_` are always set together, and `model()` hands out `model_` only
 * while the QPointer still sees the tracker alive.
 */
#include "app/satellite/tracker_screen_model.h"

#include <QMetaProperty>

#include "app/satellite/tracker_model.h"

namespace velkor::app::satellite {

QObject* TrackerScreenModel::modelObject() const { return guard_; }

void TrackerScreenModel::setModelObject(QObject* model) { setModel(qobject_cast<TrackerModel*>(model)); }

void TrackerScreenModel::setModel(TrackerModel* model) {
  // Setting the same tracker again keeps its connections and emits nothing.
  if (guard_ == model) return;
  // Dropping every connection from the old tracker first means a replaced tracker can no longer
  // trigger redraws of this screen.
  if (guard_) disconnect(guard_, nullptr, this, nullptr);
  guard_ = model;
  model_ = model;
  if (model_) {
    const QMetaObject* meta = model_->metaObject();
    const QMetaMethod onChange = metaObject()->method(metaObject()->indexOfMethod("trackerChanged()"));
    // Starting at propertyOffset skips the properties inherited from base classes, so only the
    // tracker's own notify signals are joined.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
      const QMetaProperty p = meta->property(i);
      if (p.hasNotifySignal()) connect(model_, p.notifySignal(), this, onChange, Qt::UniqueConnection);
    }
  }
  emit changed();
}

void TrackerScreenModel::trackerChanged() {
  // A redraw already queued for this event-loop turn covers this change too, so ten notifications
  // in one step give one `changed`.
  if (redrawPending_) return;
  redrawPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        redrawPending_ = false;
        emit changed();
      },
      Qt::QueuedConnection);
}

void TrackerScreenModel::setNorad(int norad) {
  if (norad_ == norad) return;
  norad_ = norad;
  emit changed();
}

bool TrackerScreenModel::isSelected() const {
  const TrackerModel* m = model();
  // An empty selection never matches, even when `norad_` is 0.
  return m && m->selectedNorad() && *m->selectedNorad() == norad_;
}

void TrackerScreenModel::selectIfNeeded() {
  if (model() && !isSelected()) model()->selectSatellite(norad_);
}

std::optional<facade::PositionSnapshot> TrackerScreenModel::selectedPosition() const {
  return isSelected() ? model()->position() : std::nullopt;
}

}  // namespace velkor::app::satellite
