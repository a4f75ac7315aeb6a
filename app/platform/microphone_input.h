#pragma once
// A microphone: started and stopped by its owner on the GUI thread, it hands mono 32-bit
// float samples to a sink, possibly on another thread, at the rate it reports. `start`
// returns false with a Chinese reason when no input can be opened. The system input
// records the default input device with QAudioSource; tests hand recorders their own.

#include <QString>
#include <functional>
#include <memory>
#include <span>

namespace velkor::app {

class MicrophoneInput {
public:
    using SampleSink = std::function<void(std::span<const float>)>;
    virtual ~MicrophoneInput() = default;
    virtual bool start(SampleSink sink, QString* error) = 0;
    // No sample reaches the sink once stop returns.
    virtual void stop() = 0;
    // Samples per second of the running (or last) recording; 0 when unknown.
    virtual double sampleRate() const = 0;
};

std::unique_ptr<MicrophoneInput> makeSystemMicrophoneInput();

}  // namespace velkor::app
