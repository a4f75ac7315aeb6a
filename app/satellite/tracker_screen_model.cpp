#include "app/satellite/tracker_screen_model.h"

#include <QMetaProperty>

#include "app/satellite/tracker_model.h"

namespace velkor::app::satellite {

QObject* TrackerScreenModel::modelObject() const { return guard_; }

void TrackerScreenModel::setModelObject(QObject* model) { setModel(qobject_cast<TrackerModel*>(model)); }

void TrackerScreenModel::setModel(TrackerModel* model) {
  if (guard_ == model) return;
  if (guard_) disconnect(guard_, nullptr, this, nullptr);
  guard_ = model;
  model_ = model;
  if (model_) {
    const QMetaObject* meta = model_->metaObject();
    const QMetaMethod redraw = metaObject()->method(metaObject()->indexOfSignal("changed()"));
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
      const QMetaProperty p = meta->property(i);
      // Several properties share a signal: one redraw per signal.
      if (p.hasNotifySignal()) connect(model_, p.notifySignal(), this, redraw, Qt::UniqueConnection);
    }
  }
  emit changed();
}

void TrackerScreenModel::setNorad(int norad) {
  if (norad_ == norad) return;
  norad_ = norad;
  emit changed();
}

bool TrackerScreenModel::isSelected() const {
  const TrackerModel* m = model();
  return m && m->selectedNorad() && *m->selectedNorad() == norad_;
}

void TrackerScreenModel::selectIfNeeded() {
  if (model() && !isSelected()) model()->selectSatellite(norad_);
}

std::optional<shared::PositionSnapshot> TrackerScreenModel::selectedPosition() const {
  return isSelected() ? model()->position() : std::nullopt;
}

}  // namespace velkor::app::satellite
