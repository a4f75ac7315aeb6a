#pragma once
// Where rendered 16-bit mono PCM is played. `start` returns false (and an error text) when
// the sound cannot be played; otherwise `finished` is called once when the buffer has
// played out, never after `stop`. The system output plays through the default output
// device with QAudioSink; tests hand players an output of their own.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace velkor::app {

class ToneOutput {
public:
    virtual ~ToneOutput() = default;
    virtual bool start(const QByteArray& pcm, int sampleRate, std::function<void()> finished,
                       QString* error) = 0;
    virtual void stop() = 0;
};

// The default output device; lives on the GUI thread.
std::unique_ptr<ToneOutput> makeSystemToneOutput();

}  // namespace velkor::app
