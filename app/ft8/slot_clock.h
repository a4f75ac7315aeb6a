#pragma once
// The wall clock of the FT8 slots, injectable so tests step time instead of sleeping.
// Slots are 15 s long and start at multiples of 15 s of UTC; a transmission starts 0.5 s after
// its slot's start. Callbacks run on the GUI thread.

#include <functional>
#include <memory>

#include <QtGlobal>

namespace velkor::app {

class SlotClock {
 public:
  static constexpr qint64 SLOT_MS = 15000;    // one receive or transmit slot
  static constexpr qint64 TX_DELAY_MS = 500;  // transmit start after the slot boundary

  virtual ~SlotClock() = default;
  // Milliseconds since 1970-01-01 00:00:00 UTC.
  virtual qint64 nowMs() const = 0;
  // Calls `fn` once at `atMs` (soon, when that is past); the handle cancels it.
  virtual quint64 callAt(qint64 atMs, std::function<void()> fn) = 0;
  virtual void cancel(quint64 handle) = 0;

  // The slot holding `ms` (floor division, also before 1970) and its start.
  static qint64 slotIndex(qint64 ms) { return ms >= 0 ? ms / SLOT_MS : -((-ms + SLOT_MS - 1) / SLOT_MS); }
  static qint64 slotStartMs(qint64 slot) { return slot * SLOT_MS; }
};

// The system clock with precise single-shot timers.
std::unique_ptr<SlotClock> createSystemSlotClock();

}  // namespace velkor::app
