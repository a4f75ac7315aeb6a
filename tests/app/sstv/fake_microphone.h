#pragma once
// A microphone that delivers exactly what the test pushes, at the rate the test sets.

#include "app/platform/microphone_input.h"

#include <memory>
#include <vector>

namespace velkor::test {

struct FakeMicrophone {
    double rate = 48000.0;
    bool fail = false;
    int starts = 0;
    app::MicrophoneInput::SampleSink sink;
    void push(const std::vector<float>& samples) {
        if (sink) sink(samples);
    }
};

class FakeMicrophoneInput : public app::MicrophoneInput {
public:
    explicit FakeMicrophoneInput(std::shared_ptr<FakeMicrophone> mic) : mic_(std::move(mic)) {}
    bool start(SampleSink sink, QString* error) override {
        if (mic_->fail) {
            *error = QStringLiteral("没有可用的音频输入设备");
            return false;
        }
        ++mic_->starts;
        mic_->sink = std::move(sink);
        return true;
    }
    void stop() override { mic_->sink = nullptr; }
    double sampleRate() const override { return mic_->rate; }

private:
    std::shared_ptr<FakeMicrophone> mic_;
};

}  // namespace velkor::test
