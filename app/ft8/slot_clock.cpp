/*
 * Runs slot-clock callbacks on Qt timers. Each callAt gets a new handle and its own single-shot
 * precise QTimer, stored in a map under that handle. When the timer fires, it cancels its own
 * entry before running the callback, so a handle that has fired behaves like one that was
 * cancelled.
 */
#include "app/ft8/slot_clock.h"

#include <map>

#include <QDateTime>
#include <QTimer>

namespace velkor::app {

namespace {

class SystemSlotClock : public SlotClock {
 public:
  ~SystemSlotClock() override {
    for (auto& [handle, timer] : timers_) delete timer;
  }
  qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
  quint64 callAt(qint64 atMs, std::function<void()> fn) override {
    const quint64 handle = ++next_;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, handle, fn = std::move(fn)] {
      cancel(handle);
      fn();
    });
    timers_[handle] = timer;
    // The delay is clamped to between 0 and 24 hours, which keeps it within int milliseconds. For
    // example, an atMs 2 s in the past starts with 0 and fires on the next pass of the event loop.
    timer->start(static_cast<int>(std::clamp<qint64>(atMs - nowMs(), 0, 24 * 3600 * 1000)));
    return handle;
  }
  void cancel(quint64 handle) override {
    auto it = timers_.find(handle);
    if (it == timers_.end()) return;
    // The timer is scheduled for deletion rather than deleted, because cancel also runs from
    // inside that timer's own timeout.
    it->second->deleteLater();
    it->second->stop();
    timers_.erase(it);
  }

 private:
  quint64 next_ = 0;
  std::map<quint64, QTimer*> timers_;
};

}  // namespace

std::unique_ptr<SlotClock> createSystemSlotClock() { return std::make_unique<SystemSlotClock>(); }

}  // namespace velkor::app
