/*
 * Records the default audio input as mono float samples. start picks a mono format, float when the
 * device takes it and 16-bit integers otherwise, opens a QAudioSource and turns each chunk read
 * from its device into floats for the sink. stop tears the source down, and start stops any
 * earlier recording before opening a new one.
 */
#include "app/platform/microphone_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <cstring>
#include <vector>

namespace velkor::app {

namespace {

// The default input through QAudioSource in push mode; the samples are read on the GUI
// thread as they arrive, with half a second of device buffer to ride out busy moments.
class SourceMicrophoneInput : public MicrophoneInput {
public:
    ~SourceMicrophoneInput() override { stop(); }

    bool start(SampleSink sink, QString* error) override {
        // Starting again replaces the running recording rather than running two sources side by
        // side.
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            *error = QStringLiteral("没有可用的音频输入设备");
            return false;
        }
        // The device's preferred rate is kept; only the channel count and sample format are
        // forced.
        QAudioFormat format = device.preferredFormat();
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format)) format.setSampleFormat(QAudioFormat::Int16);
        // A format whose rate is not positive would give a sample rate of zero, so it counts as
        // unsupported.
        if (format.sampleRate() <= 0 || !device.isFormatSupported(format)) {
            *error = QStringLiteral("音频输入设备不支持单声道录音");
            return false;
        }
        source_ = std::make_unique<QAudioSource>(device, format);
        source_->setBufferSize(format.bytesForDuration(500'000));
        QIODevice* io = source_->start();
        if (!io || source_->error() != QAudio::NoError) {
            *error = QStringLiteral("无法打开音频输入设备");
            stop();
            return false;
        }
        rate_ = format.sampleRate();
        const bool isFloat = format.sampleFormat() == QAudioFormat::Float;
        // The connection's context is io, so the handler goes away with the device; the sink is
        // moved into the handler, and isFloat fixes the decoding for the whole recording.
        QObject::connect(io, &QIODevice::readyRead, io, [io, isFloat, sink = std::move(sink)] {
            const QByteArray bytes = io->readAll();
            std::vector<float> samples;
            // Qt hands samples in the machine's own byte order.
            if (isFloat) {
                samples.resize(static_cast<std::size_t>(bytes.size()) / sizeof(float));
                std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
            } else {
                std::vector<qint16> ints(static_cast<std::size_t>(bytes.size()) / sizeof(qint16));
                std::memcpy(ints.data(), bytes.constData(), ints.size() * sizeof(qint16));
                samples.reserve(ints.size());
                // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just below 1.
                for (qint16 v : ints) samples.push_back(v / 32768.0f);
            }
            // A read that yields no whole sample calls nothing.
            if (!samples.empty()) sink(samples);
        });
        return true;
    }

    void stop() override {
        if (!source_) return;
        source_->stop();
        source_.reset();
    }

    // stop leaves rate_ alone, so the last recording's rate stays readable.
    double sampleRate() const override { return rate_; }

private:
    std::unique_ptr<QAudioSource> source_;
    double rate_ = 0.0;
};

}  // namespace

std::unique_ptr<MicrophoneInput> makeSystemMicrophoneInput() { return std::make_unique<SourceMicrophoneInput>(); }

}  // namespace velkor::app
