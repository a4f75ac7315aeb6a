/*
 * Captures the default audio input through Qt Multimedia and passes it on as float samples.
 * `start` picks a format, opens a QAudioSource and connects two handlers. One turns a device error
 * into the failure callback. The other gathers raw bytes into whole frames, converts them with
 * toMonoFloat into a reused buffer and passes that buffer to the sample callback. `stop` tears the
 * source down and drops any partial frame, and `start` calls it first, so only one capture runs at
 * a time.
 */
#include "app/platform/pcm_input.h"

#include <vector>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QtEndian>

namespace velkor::app {

namespace {

// Channel 0 of each frame as a float in [-1, 1].
void toMonoFloat(const QByteArray& bytes, const QAudioFormat& format, std::vector<float>& out) {
  const int frameBytes = format.bytesPerFrame();
  if (frameBytes <= 0) return;
  // Trailing bytes short of a whole frame are ignored here; the readyRead handler keeps them for
  // the next call.
  const qsizetype frames = bytes.size() / frameBytes;
  out.resize(static_cast<std::size_t>(frames));
  const char* p = bytes.constData();
  // Stepping by the whole frame reads only the first channel of each frame. For example, Int16
  // 16384 gives 16384 / 32768 = 0.5, UInt8 0 gives -1, and UInt8 255 gives 127/128.
  for (qsizetype i = 0; i < frames; ++i, p += frameBytes) {
    float v = 0;
    switch (format.sampleFormat()) {
      case QAudioFormat::UInt8: v = (static_cast<unsigned char>(*p) - 128) / 128.0f; break;
      case QAudioFormat::Int16: v = qFromLittleEndian<qint16>(p) / 32768.0f; break;
      case QAudioFormat::Int32: v = static_cast<float>(qFromLittleEndian<qint32>(p) / 2147483648.0); break;
      case QAudioFormat::Float: v = qFromLittleEndian<float>(p); break;
      // Any other sample format yields 0 for every frame instead of failing.
      default: break;
    }
    out[static_cast<std::size_t>(i)] = v;
  }
}

class SourcePcmInput : public PcmInput {
 public:
  ~SourcePcmInput() override { stop(); }

  QString unavailable() const override { return QMediaDevices::defaultAudioInput().isNull() ? noDevice() : QString(); }
  static QString noDevice() { return QStringLiteral("没有可用的音频输入设备"); }

  int start(int preferredRate, Samples onSamples, Failure onFailure, QString* error) override {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
      *error = noDevice();
      return 0;
    }
    QAudioFormat format;
    format.setSampleRate(preferredRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The device's own rate when it cannot give ours; the caller resamples.
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    if (format.sampleRate() <= 0 || format.bytesPerFrame() <= 0) {
      *error = QStringLiteral("音频输入设备没有可用的格式");
      return 0;
    }
    format_ = format;
    source_ = std::make_unique<QAudioSource>(device, format);
    QAudioSource* source = source_.get();
    // The handler uses the source as its context, so it goes when the source goes. Disconnecting
    // before calling onFailure keeps the failure to a single report.
    QObject::connect(source, &QAudioSource::stateChanged, source, [source, onFailure](QAudio::State state) {
      if (state == QAudio::StoppedState && source->error() != QAudio::NoError) {
        source->disconnect();
        onFailure(QStringLiteral("音频输入设备出错或已断开"));
      }
    });
    QIODevice* io = source->start();
    if (!io || source->error() != QAudio::NoError) {
      stop();
      *error = QStringLiteral("无法打开音频输入");
      return 0;
    }
    QObject::connect(io, &QIODevice::readyRead, source, [this, io, onSamples] {
      pending_ += io->readAll();
      const int frameBytes = format_.bytesPerFrame();
      // With 4-byte frames and 10 pending bytes, 8 bytes are converted and 2 stay in pending_ for
      // the next read.
      const qsizetype whole = pending_.size() / frameBytes * frameBytes;
      if (whole == 0) return;
      toMonoFloat(pending_.left(whole), format_, scratch_);
      pending_.remove(0, whole);
      onSamples(scratch_);
    });
    return format.sampleRate();
  }

  void stop() override {
    if (source_) {
      source_->disconnect();
      source_->stop();
      // Later: stop may be called from inside the source's own signal.
      source_.release()->deleteLater();
    }
    pending_.clear();
  }

 private:
  std::unique_ptr<QAudioSource> source_;
  QAudioFormat format_;
  QByteArray pending_;
  std::vector<float> scratch_;
};

}  // namespace

std::unique_ptr<PcmInput> createSystemPcmInput() { return std::make_unique<SourcePcmInput>(); }

}  // namespace velkor::app
