#include "app/platform/audio_file_decoder.h"

#include <cstring>

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioFormat>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

namespace velkor::app {

namespace {

// With no buffer for this long the decoder is taken to have stalled: GStreamer waits forever
// on some files that hold pictures but no audio, and Qt now and then drops the error of a
// file cut short.
constexpr int STALL_MS = 10000;

// What the first bytes say the file is: an audio format by name, "" when unknown, and
// whether it is plainly not audio (a picture, a document, an archive).
struct Sniffed {
  QString audioKind;
  bool notAudio = false;
  bool unreadable = false;
};

Sniffed sniff(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {{}, false, true};
  const QByteArray head = f.read(16);
  const auto at = [&](qsizetype i) { return i < head.size() ? static_cast<quint8>(head[i]) : 0; };
  const auto starts = [&](const char* magic, qsizetype offset = 0) {
    const auto n = static_cast<qsizetype>(std::strlen(magic));
    return head.size() >= offset + n && std::memcmp(head.constData() + offset, magic, static_cast<std::size_t>(n)) == 0;
  };
  if (starts("\x89PNG") || starts("\xFF\xD8\xFF") || starts("GIF8") || starts("%PDF") || starts("PK\x03\x04"))
    return {{}, true, false};
  if (starts("ID3")) return {QStringLiteral("MP3"), false};
  if (at(0) == 0xFF && (at(1) & 0xE0) == 0xE0)  // an MPEG audio frame: layer bits 00 mean AAC (ADTS)
    return {((at(1) >> 1) & 3) == 0 ? QStringLiteral("AAC") : QStringLiteral("MP3"), false};
  if (starts("ftyp", 4)) return {QStringLiteral("M4A/AAC"), false};
  if (starts("OggS")) return {QStringLiteral("Ogg"), false};
  if (starts("fLaC")) return {QStringLiteral("FLAC"), false};
  if (starts("RIFF") && starts("WAVE", 8)) return {QStringLiteral("WAV"), false};
  if (starts("FORM") && (starts("AIFF", 8) || starts("AIFC", 8))) return {QStringLiteral("AIFF"), false};
  if (starts("\x30\x26\xB2\x75")) return {QStringLiteral("WMA"), false};
  if (starts("#!AMR")) return {QStringLiteral("AMR"), false};
  if (starts("caff")) return {QStringLiteral("CAF"), false};
  return {};
}

// One decode: owns its QAudioDecoder, collects mono samples and answers once.
class DecodeJob : public QObject {
 public:
  DecodeJob(const QString& path, int rateHz, double maxSeconds, AudioFileDecoder::Done done)
      : path_(path), rateHz_(rateHz), maxSeconds_(maxSeconds), done_(std::move(done)) {
    // Asked for float at the caller's rate, GStreamer converts channels and rate with its
    // own filters; left to itself it offers formats that the pipeline then refuses. Two
    // channels, of which the first is kept: a stereo file's channel 0 as it is (a mono
    // file's only channel is copied to both), where mono would mix the two.
    QAudioFormat format;
    format.setSampleRate(rateHz);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    decoder_.setAudioFormat(format);
    decoder_.setSource(QUrl::fromLocalFile(path));
    stall_.setSingleShot(true);
    stall_.setInterval(STALL_MS);
    // A stall on a file that looks like audio reads as a format error (seen on files cut short).
    connect(&stall_, &QTimer::timeout, this, [this] {
      if (kind_.isEmpty()) return fail(QStringLiteral("文件中没有可解码的音频"));
      failWith(QAudioDecoder::FormatError);
    });
    connect(&decoder_, &QAudioDecoder::bufferReady, this, &DecodeJob::take);
    connect(&decoder_, &QAudioDecoder::durationChanged, this, [this](qint64 ms) {
      // The container's own length, one second of slack for an estimate.
      if (static_cast<double>(ms) > 1000.0 * (maxSeconds_ + 1.0)) return refuseLength();
      // Room for all of it at once, rather than copies as the samples grow.
      if (ms > 0) samples_.reserve(static_cast<std::size_t>(static_cast<double>(ms + 1000) / 1000.0 * rateHz_));
    });
    connect(&decoder_, &QAudioDecoder::finished, this, &DecodeJob::complete);
    connect(&decoder_, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this, &DecodeJob::failWith);
  }

  void start() {
    const Sniffed kind = sniff(path_);
    if (kind.unreadable) return fail(QStringLiteral("无法打开文件"));
    if (kind.notAudio) return fail(QStringLiteral("不是音频文件"));
    kind_ = kind.audioKind;
    if (!decoder_.isSupported()) return fail(QStringLiteral("本机没有可用的音频解码器，请改用 WAV 文件"));
    stall_.start();
    decoder_.start();
  }

 private:
  void take() {
    const QAudioBuffer buffer = decoder_.read();
    if (answered_ || !buffer.isValid()) return;
    stall_.start();
    const QAudioFormat f = buffer.format();
    const int channels = f.channelCount();
    const int bytes = f.bytesPerSample();
    if (channels < 1 || bytes < 1 || f.sampleRate() < 1) return;
    if (rate_ == 0.0) rate_ = f.sampleRate();
    if (rate_ != f.sampleRate()) return fail(QStringLiteral("音频采样率在文件中途改变，无法解码"));
    const auto frames = static_cast<std::size_t>(buffer.frameCount());
    const char* data = buffer.constData<char>();
    const std::size_t start = samples_.size();
    samples_.resize(start + frames);
    if (channels == 1 && f.sampleFormat() == QAudioFormat::Float) {
      std::memcpy(samples_.data() + start, data, frames * sizeof(float));
    } else {
      const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bytes);
      for (std::size_t i = 0; i < frames; ++i) samples_[start + i] = f.normalizedSampleValue(data + i * frameBytes);
    }
    if (static_cast<double>(samples_.size()) > maxSeconds_ * rate_) refuseLength();
  }

  void complete() {
    if (samples_.empty()) return fail(QStringLiteral("文件中没有音频数据"));
    answer({DecodedAudio{std::move(samples_), rate_}, {}, false});
  }

  void failWith(QAudioDecoder::Error error) {
    qInfo().noquote() << "audio decoder:" << error << decoder_.errorString();
    switch (error) {
      case QAudioDecoder::FormatError:
        // GStreamer does not tell a damaged file from a missing plug-in in a way that
        // survives translation, so the reason names both.
        return fail(kind_.isEmpty()
                        ? QStringLiteral("不是可识别的音频文件")
                        : QStringLiteral("无法解码此 %1 文件：文件可能已损坏，或本机缺少该格式的解码器（可安装 "
                                         "GStreamer 插件，或改用 WAV 文件）")
                              .arg(kind_));
      case QAudioDecoder::AccessDeniedError: return fail(QStringLiteral("无权读取该文件"));
      case QAudioDecoder::NotSupportedError: return fail(QStringLiteral("本机没有可用的音频解码器，请改用 WAV 文件"));
      default: return fail(QStringLiteral("音频解码出错（文件可能已损坏）"));
    }
  }

  void refuseLength() { answer({std::nullopt, QStringLiteral("音频过长"), true}); }
  void fail(const QString& reason) { answer({std::nullopt, reason, false}); }

  void answer(AudioDecodeResult result) {
    if (answered_) return;
    answered_ = true;
    stall_.stop();
    decoder_.disconnect(this);
    decoder_.stop();
    deleteLater();
    done_(std::move(result));
  }

  QString path_;
  int rateHz_;
  double maxSeconds_;
  AudioFileDecoder::Done done_;
  QAudioDecoder decoder_;
  QTimer stall_;
  QString kind_;
  double rate_ = 0.0;
  std::vector<float> samples_;
  bool answered_ = false;
};

class SystemAudioFileDecoder : public AudioFileDecoder {
 public:
  void decode(const QString& path, int rateHz, double maxSeconds, Done done) override {
    auto* job = new DecodeJob(path, rateHz, maxSeconds, std::move(done));
    // Started from the event loop, so that even an immediate failure answers later.
    QMetaObject::invokeMethod(
        job, [job] { job->start(); }, Qt::QueuedConnection);
  }
};

}  // namespace

std::unique_ptr<AudioFileDecoder> createSystemAudioFileDecoder() { return std::make_unique<SystemAudioFileDecoder>(); }

}  // namespace velkor::app
