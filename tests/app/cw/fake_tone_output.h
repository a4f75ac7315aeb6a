#pragma once
// A tone output that keeps what it was given and ends only when told to.

#include <memory>

#include "app/cw/morse_player.h"

namespace velkor::test {

struct FakeToneLog {
  int starts = 0;
  int stops = 0;
  QByteArray pcm;
  int sampleRate = 0;
  bool fail = false;
  std::function<void()> finished;
};

class FakeToneOutput : public app::ToneOutput {
 public:
  explicit FakeToneOutput(std::shared_ptr<FakeToneLog> log) : log_(std::move(log)) {}
  bool start(const QByteArray& pcm, int sampleRate, std::function<void()> finished, QString* error) override {
    if (log_->fail) {
      *error = QStringLiteral("没有可用的音频输出设备");
      return false;
    }
    ++log_->starts;
    log_->pcm = pcm;
    log_->sampleRate = sampleRate;
    log_->finished = std::move(finished);
    return true;
  }
  void stop() override {
    ++log_->stops;
    log_->finished = nullptr;
  }

 private:
  std::shared_ptr<FakeToneLog> log_;
};

}  // namespace velkor::test
