#pragma once
// Capture from the system's default input device as mono float samples in [-1, 1] (the first
// channel when the device has more). The device is asked for the caller's rate first and
// otherwise used at its own; `start` answers the rate the samples come at. Samples and the
// failure callback arrive on the GUI thread; neither is called after `stop`.

#include <functional>
#include <memory>
#include <span>

#include <QString>

namespace velkor::app {

class PcmInput {
 public:
  using Samples = std::function<void(std::span<const float>)>;
  using Failure = std::function<void(const QString& error)>;

  virtual ~PcmInput() = default;
  // The rate in Hz the samples come at, or 0 with `error` set when capture cannot start.
  virtual int start(int preferredRate, Samples onSamples, Failure onFailure, QString* error) = 0;
  // Why capture could not start right now (no input device), checked without starting it;
  // empty when it may.
  virtual QString unavailable() const { return {}; }
  virtual void stop() = 0;
};

// The default input through QAudioSource.
std::unique_ptr<PcmInput> createSystemPcmInput();

}  // namespace velkor::app
