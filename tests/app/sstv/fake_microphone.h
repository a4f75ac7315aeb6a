/*
 * A fake PCM input for tests. The test holds a FakeMicrophone, and FakeMicrophoneInput shares it.
 * start either fails with a reason or stores the two callbacks and reports the chosen rate. push
 * then hands samples to the stored sink, and after stop clears the callbacks, push does nothing.
 */
#pragma once
// A microphone that delivers exactly what the test pushes, at the rate the test sets.

#include <memory>
#include <vector>

#include "app/platform/pcm_input.h"

namespace velkor::test {

struct FakeMicrophone {
  int rate = 48000;
  bool fail = false;
  int starts = 0;
  app::PcmInput::Samples sink;
  app::PcmInput::Failure failure;
  void push(const std::vector<float>& samples) {
    if (sink) sink(samples);
  }
};

class FakeMicrophoneInput : public app::PcmInput {
 public:
  explicit FakeMicrophoneInput(std::shared_ptr<FakeMicrophone> mic) : mic_(std::move(mic)) {}
  // The requested rate is ignored, as a device would; when fail is set it returns 0 and leaves
  // starts and the callbacks unchanged.
  int start(int, Samples onSamples, Failure onFailure, QString* error) override {
    if (mic_->fail) {
      *error = QStringLiteral("没有可用的音频输入设备");
      return 0;
    }
    ++mic_->starts;
    mic_->sink = std::move(onSamples);
    mic_->failure = std::move(onFailure);
    return mic_->rate;
  }
  void stop() override {
    mic_->sink = nullptr;
    mic_->failure = nullptr;
  }

 private:
  std::shared_ptr<FakeMicrophone> mic_;
};

}  // namespace velkor::test
