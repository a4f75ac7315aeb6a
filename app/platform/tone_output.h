#pragma once
// Where rendered 16-bit mono PCM is played: the CW tone player and the FT8 transmitter.
// `start` returns false (and an error text) when the sound cannot be played; otherwise
// `finished` is called once on the GUI thread when the buffer has played out or the device
// failed (then `failure()` says why), never after `stop`.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

namespace velkor::app {

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  virtual bool start(const QByteArray& pcm, int sampleRate, std::function<void()> finished, QString* error) = 0;
  virtual void stop() = 0;
  // Why the last sound ended early; empty when it played out.
  virtual QString failure() const { return {}; }
};

// The system's default output device through QAudioSink.
std::unique_ptr<ToneOutput> createSystemToneOutput();

}  // namespace velkor::app
