#pragma once
// A stepped clock and an "ether" of fake radios for the FT8 tests: what a station plays in a
// slot is heard, with a little noise, by every station recording that slot once the test
// delivers the slot. Time moves only when the test says so. Like a real sound card, an
// output reports the end of what it played late: just after the next slot boundary.

#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <QtEndian>

#include "app/ft8/ft8_audio.h"
#include "app/ft8/slot_clock.h"

namespace velkor::test {

class FakeClock : public app::SlotClock {
 public:
  explicit FakeClock(qint64 startMs) : now_(startMs) {}
  qint64 nowMs() const override { return now_; }
  quint64 callAt(qint64 atMs, std::function<void()> fn) override {
    timers_[++next_] = {atMs, std::move(fn)};
    return next_;
  }
  void cancel(quint64 handle) override { timers_.erase(handle); }
  // Runs every timer due up to `ms`, in time order, with the clock at each one's time.
  void advanceTo(qint64 ms) {
    for (;;) {
      auto due = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.first <= ms && (due == timers_.end() || it->second.first < due->second.first)) due = it;
      if (due == timers_.end()) break;
      now_ = std::max(now_, due->second.first);
      auto fn = std::move(due->second.second);
      timers_.erase(due);
      fn();
    }
    now_ = std::max(now_, ms);
  }
  int pending() const { return static_cast<int>(timers_.size()); }

 private:
  qint64 now_;
  quint64 next_ = 0;
  std::map<quint64, std::pair<qint64, std::function<void()>>> timers_;
};

class Ether {
 public:
  explicit Ether(FakeClock& clock) : clock_(clock) {}

  // How long after the next boundary an output reports that it has played out.
  static constexpr qint64 LATE_END_MS = 30;

  struct Transmission {
    qint64 slot;
    qint64 offsetMs;
    QByteArray pcm;
    qint64 stoppedMs = std::numeric_limits<qint64>::max();  // cut off by stop()
    int station = 0;                                        // which radio sent it
    // When the sound ended: played out or stopped.
    qint64 endMs() const {
      return std::min(stoppedMs, app::SlotClock::slotStartMs(slot) + offsetMs + pcm.size() / 2 / 12);
    }
  };
  std::vector<Transmission> transmissions;
  double noiseRms = 0.02;

  class Output : public app::ToneOutput {
   public:
    explicit Output(Ether& ether, int station = 0) : ether_(ether), station_(station) {}
    ~Output() override {
      if (endTimer_) ether_.clock_.cancel(endTimer_);
    }
    bool start(const QByteArray& pcm, int, std::function<void()> finished, QString* error) override {
      if (failStart) {
        *error = QStringLiteral("没有可用的音频输出设备");
        return false;
      }
      stop();
      const qint64 now = ether_.clock_.nowMs();
      const qint64 slot = app::SlotClock::slotIndex(now);
      ether_.transmissions.push_back({slot, now - app::SlotClock::slotStartMs(slot), pcm});
      ether_.transmissions.back().station = station_;
      current_ = ether_.transmissions.size() - 1;
      finished_ = std::move(finished);
      const qint64 playedOut = now + pcm.size() / 2 / 12;
      endTimer_ = ether_.clock_.callAt(
          app::SlotClock::slotStartMs(app::SlotClock::slotIndex(playedOut) + 1) + LATE_END_MS, [this] {
            endTimer_ = 0;
            finish();
          });
      ++starts;
      return true;
    }
    void stop() override {
      if (finished_ && current_ < ether_.transmissions.size()) {
        Transmission& t = ether_.transmissions[current_];
        t.stoppedMs = std::min(t.stoppedMs, ether_.clock_.nowMs());
      }
      finished_ = nullptr;
      if (endTimer_) ether_.clock_.cancel(std::exchange(endTimer_, 0));
    }
    QString failure() const override { return failure_; }
    // The sound has played out (or the device died with `why`).
    void finish(const QString& why = {}) {
      failure_ = why;
      if (endTimer_) ether_.clock_.cancel(std::exchange(endTimer_, 0));
      if (auto f = std::exchange(finished_, nullptr)) f();
    }
    bool playing() const { return static_cast<bool>(finished_); }
    int station() const { return station_; }
    bool failStart = false;
    int starts = 0;

   private:
    Ether& ether_;
    int station_;
    std::function<void()> finished_;
    QString failure_;
    std::size_t current_ = std::numeric_limits<std::size_t>::max();
    quint64 endTimer_ = 0;
  };

  class Input : public app::PcmInput {
   public:
    explicit Input(Ether& ether) : ether_(ether) {}
    int start(int rate, Samples onSamples, Failure onFailure, QString* error) override {
      if (failStart) {
        *error = QStringLiteral("没有可用的音频输入设备");
        return 0;
      }
      samples_ = std::move(onSamples);
      failure_ = std::move(onFailure);
      startMs = ether_.clock_.nowMs();
      startTimes.push_back(startMs);
      ++starts;
      return rate;
    }
    void stop() override {
      samples_ = nullptr;
      failure_ = nullptr;
    }
    QString unavailable() const override { return noDevice ? QStringLiteral("没有可用的音频输入设备") : QString(); }
    bool listening() const { return static_cast<bool>(samples_); }
    // Hands over what the ether carried from the start of the recording for `seconds`.
    void deliver(double seconds = 15.0) {
      if (!samples_) return;
      const std::vector<float> audio = ether_.render(startMs, seconds);
      auto cb = samples_;
      cb(audio);
    }
    void fail(const QString& why) {
      if (auto f = failure_) f(why);
    }
    bool failStart = false;
    bool noDevice = false;  // seen before any start
    qint64 startMs = 0;
    int starts = 0;
    std::vector<qint64> startTimes;

   private:
    Ether& ether_;
    Samples samples_;
    Failure failure_;
  };

  // 12 000 Hz of what was on the air from `startMs` on, plus white noise.
  std::vector<float> render(qint64 startMs, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(seconds * 12000));
    std::normal_distribution<float> noise(0.0f, static_cast<float>(noiseRms));
    for (float& v : out) v = noise(random_);
    for (const Transmission& t : transmissions) {
      const qint64 at = (app::SlotClock::slotStartMs(t.slot) + t.offsetMs - startMs) * 12;
      const qint64 played = (t.endMs() - app::SlotClock::slotStartMs(t.slot) - t.offsetMs) * 12;
      for (qsizetype i = 0; i < std::min<qint64>(t.pcm.size() / 2, played); ++i) {
        const qint64 k = at + i;
        if (k < 0 || k >= static_cast<qint64>(out.size())) continue;
        out[static_cast<std::size_t>(k)] +=
            0.3f * static_cast<float>(qFromLittleEndian<qint16>(t.pcm.constData() + 2 * i)) / 32768.0f;
      }
    }
    return out;
  }

  struct Radio {
    Output* output;
    Input* input;
    std::unique_ptr<app::Ft8Audio> audio;
  };
  Radio radio() {
    auto output = std::make_unique<Output>(*this, ++stations_);
    auto input = std::make_unique<Input>(*this);
    Radio r{output.get(), input.get(), nullptr};
    r.audio = std::make_unique<app::Ft8Audio>(std::move(output), std::move(input));
    return r;
  }

 private:
  FakeClock& clock_;
  std::mt19937 random_{7};
  int stations_ = 0;
};

}  // namespace velkor::test

namespace velkor::test {

// A view of one shared FakeClock, for models that own their clock.
class ClockView : public app::SlotClock {
 public:
  explicit ClockView(FakeClock& clock) : clock_(clock) {}
  qint64 nowMs() const override { return clock_.nowMs(); }
  quint64 callAt(qint64 atMs, std::function<void()> fn) override { return clock_.callAt(atMs, std::move(fn)); }
  void cancel(quint64 handle) override { clock_.cancel(handle); }

 private:
  FakeClock& clock_;
};

}  // namespace velkor::test
