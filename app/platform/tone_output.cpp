#include "app/platform/tone_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace velkor::app {

namespace {

// The default output through QAudioSink, fed from an in-memory buffer.
class SinkToneOutput : public ToneOutput {
 public:
  ~SinkToneOutput() override { stop(); }

  bool start(const QByteArray& pcm, int sampleRate, std::function<void()> finished, QString* error) override {
    stop();
    failure_.clear();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
      *error = QStringLiteral("没有可用的音频输出设备");
      return false;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
      *error = QStringLiteral("音频输出设备不支持单声道 16 位 %1 Hz").arg(sampleRate);
      return false;
    }
    data_ = pcm;
    buffer_ = std::make_unique<QBuffer>(&data_);
    buffer_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format);
    // A second of device buffer: a busy machine must not cut gaps into a long sound.
    sink_->setBufferSize(format.bytesForDuration(1000000));
    QAudioSink* sink = sink_.get();
    QObject::connect(sink, &QAudioSink::stateChanged, sink,
                     [this, sink, finished = std::move(finished)](QAudio::State state) {
                       // Idle with the whole buffer read: everything was played. Idle before
                       // that is an underrun (a busy machine), and the sink goes on.
                       const bool failed = state == QAudio::StoppedState && sink->error() != QAudio::NoError;
                       const bool played = state == QAudio::IdleState && buffer_ && buffer_->atEnd();
                       if (played || failed) {
                         if (failed) failure_ = QStringLiteral("音频输出设备出错或已断开");
                         sink->disconnect();
                         finished();
                       }
                     });
    sink->start(buffer_.get());
    if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
      sink->disconnect();
      *error = QStringLiteral("无法打开音频输出");
      stop();
      return false;
    }
    return true;
  }

  void stop() override {
    if (sink_) {
      sink_->disconnect();
      sink_->stop();
      sink_.reset();
    }
    buffer_.reset();
    data_.clear();
  }

  QString failure() const override { return failure_; }

 private:
  QByteArray data_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QAudioSink> sink_;
  QString failure_;
};

}  // namespace

std::unique_ptr<ToneOutput> createSystemToneOutput() { return std::make_unique<SinkToneOutput>(); }

}  // namespace velkor::app
