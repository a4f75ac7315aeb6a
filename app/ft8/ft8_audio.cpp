/*
 * Drives one ToneOutput and one PcmInput for FT8 slots. Playback and recording each carry a token
 * that every start, stop and finish bumps. Device callbacks act only when their token still
 * matches, the object exists and the matching flag is set, so only the current run can end. A
 * recording gathers samples at the rate the input reports until it has enough, the device reports
 * an error, finishNow() cuts it short or lateInput_ fires. finishRecording() is its single
 * delivering exit. Conversion to 12 kHz PCM is static, so callers can run it on a worker thread.
 */
#include "app/ft8/ft8_audio.h"

#include <cmath>

#include <QPointer>
#include <QtEndian>

#include "app/platform/pcm_convert.h"

namespace velkor::app {

namespace {

Ft8Audio::DeviceFactory& deviceFactory() {
  static Ft8Audio::DeviceFactory factory;
  return factory;
}

std::pair<std::unique_ptr<ToneOutput>, std::unique_ptr<PcmInput>> defaultDevices() {
  if (deviceFactory()) return deviceFactory()();
  return {createSystemToneOutput(), createSystemPcmInput()};
}

// FT8 uses 200–3000 Hz; the cut-off leaves room below the 6 kHz Nyquist frequency.
constexpr double ANTI_ALIAS_CUTOFF_HZ = 5000.0;

}  // namespace

Ft8Audio::Ft8Audio(QObject* parent) : QObject(parent) {
  auto [output, input] = defaultDevices();
  output_ = std::move(output);
  input_ = std::move(input);
  lateInput_.setSingleShot(true);
  // A recording still short after its length plus LATE_INPUT_MS ends with an error text.
  connect(&lateInput_, &QTimer::timeout, this, [this] { finishRecording(QStringLiteral("音频输入没有按时送来声音")); });
}

Ft8Audio::Ft8Audio(std::unique_ptr<ToneOutput> output, std::unique_ptr<PcmInput> input, QObject* parent)
    : QObject(parent), output_(std::move(output)), input_(std::move(input)) {
  lateInput_.setSingleShot(true);
  connect(&lateInput_, &QTimer::timeout, this, [this] { finishRecording(QStringLiteral("音频输入没有按时送来声音")); });
}

Ft8Audio::~Ft8Audio() {
  // Cleared first, so the recording callback never runs during destruction.
  recordDone_ = nullptr;
  input_->stop();
  output_->stop();
}

void Ft8Audio::setDefaultDeviceFactory(DeviceFactory factory) { deviceFactory() = std::move(factory); }

std::vector<float> Ft8Audio::toCodecRate(std::vector<float> samples, double rateHz) {
  // Only downsampling needs the filter, and the 1 Hz margin treats a reported 12000.4 Hz as equal;
  // a 48000 Hz capture is low-passed at 5 kHz, then resampled linearly.
  if (rateHz > SAMPLE_RATE + 1.0) samples = lowPass(samples, rateHz, ANTI_ALIAS_CUTOFF_HZ);
  return resample(samples, rateHz, SAMPLE_RATE);
}

QByteArray Ft8Audio::toCodecPcm(const Recording& recording) {
  return toPcm16(toCodecRate(recording.samples, recording.rateHz));
}

bool Ft8Audio::play(const QByteArray& pcm, PlaybackDone done, QString* error) {
  stopPlayback();
  // Fewer than two bytes cannot hold one 16-bit sample.
  if (pcm.size() < 2) {
    *error = QStringLiteral("没有可发射的音频");
    return false;
  }
  const QPointer<Ft8Audio> self(this);
  const quint64 token = ++playToken_;
  // The raw pointer lets the completion read failure(); output_ belongs to this object, and the
  // queued call checks self first.
  ToneOutput* output = output_.get();
  // An odd trailing byte is dropped: 4801 bytes become 4800, that is 2400 samples.
  const bool started = output_->start(
      pcm.left(pcm.size() / 2 * 2), SAMPLE_RATE,
      [self, token, output, done = std::move(done)] {
        // Posted, so the output never sees its own callback delete or restart it.
        QMetaObject::invokeMethod(
            self.data(),
            [self, token, output, done] {
              // Ignores the end of a playback that stopPlayback() or a newer play() has already
              // superseded.
              if (!self || token != self->playToken_ || !self->isPlaying_) return;
              self->setPlaying(false);
              // The output's failure text goes to the caller; an empty text marks a normal end.
              if (done) done(output->failure());
            },
            Qt::QueuedConnection);
      },
      error);
  if (!started) return false;
  setPlaying(true);
  return true;
}

void Ft8Audio::stopPlayback() {
  ++playToken_;
  output_->stop();
  setPlaying(false);
}

QString Ft8Audio::inputUnavailable() const { return input_->unavailable(); }

void Ft8Audio::record(double seconds, RecordingDone onComplete) {
  // A second call while recording is dropped, and its onComplete is never called.
  if (isRecording_) return;
  recorded_.clear();
  recordDone_ = std::move(onComplete);
  setRecording(true);
  const quint64 token = ++recordToken_;
  // These provisional values hold only until start() returns the input's real rate.
  inputRate_ = SAMPLE_RATE;
  wanted_ = static_cast<std::size_t>(std::llround(seconds * SAMPLE_RATE));
  QString error;
  const QPointer<Ft8Audio> self(this);
  const int rate = input_->start(
      SAMPLE_RATE,
      [self, token](std::span<const float> samples) {
        if (!self || token != self->recordToken_ || !self->isRecording_) return;
        // room saturates at zero, so the subtraction never wraps. With wanted_ 180000, 179500
        // recorded and a block of 1024, take is 500 and the rest is discarded.
        const std::size_t room = self->wanted_ - std::min(self->wanted_, self->recorded_.size());
        const std::size_t take = std::min(room, samples.size());
        self->recorded_.insert(self->recorded_.end(), samples.begin(),
                               samples.begin() + static_cast<std::ptrdiff_t>(take));
        // Finishing bumps recordToken_, so blocks that arrive later are ignored.
        if (self->recorded_.size() >= self->wanted_) self->finishRecording(QString());
      },
      [self, token](const QString& why) {
        if (!self || token != self->recordToken_ || !self->isRecording_) return;
        self->finishRecording(why);
      },
      &error);
  // A non-positive rate means the input did not start.
  if (rate <= 0) {
    // Reported like every other end: later, once.
    QMetaObject::invokeMethod(
        this,
        [this, token, error] {
          // Skipped if the recording was cancelled or restarted before this queued call runs.
          if (token == recordToken_ && isRecording_) finishRecording(error);
        },
        Qt::QueuedConnection);
    return;
  }
  inputRate_ = rate;
  // Recomputed for the actual rate: 15 s at 48000 Hz wants 720000 samples.
  wanted_ = static_cast<std::size_t>(std::llround(seconds * rate));
  recorded_.reserve(wanted_);
  // A 15 s recording is given 15000 + 3000 = 18000 ms.
  lateInput_.start(static_cast<int>(seconds * 1000) + LATE_INPUT_MS);
}

void Ft8Audio::finishRecording(const QString& error) {
  lateInput_.stop();
  input_->stop();
  // The token is bumped before the callback, so any device call still queued for this run is
  // ignored.
  ++recordToken_;
  setRecording(false);
  Recording result;
  result.error = error;
  result.rateHz = inputRate_;
  // On error the partial capture is discarded, so samples stay empty when the recording failed.
  if (error.isEmpty()) result.samples = std::move(recorded_);
  recorded_ = {};
  // The callback is taken out before it runs, so it may start the next record() without being
  // overwritten.
  if (RecordingDone done = std::exchange(recordDone_, nullptr)) done(result);
}

void Ft8Audio::finishNow() {
  // Delivers what has been gathered, short or not, as a success.
  if (isRecording_ && recordDone_) finishRecording(QString());
}

void Ft8Audio::cancelRecording() {
  lateInput_.stop();
  input_->stop();
  ++recordToken_;
  // Unlike finishRecording, nothing is delivered: the callback is dropped unrun.
  recordDone_ = nullptr;
  recorded_ = {};
  setRecording(false);
}

void Ft8Audio::setPlaying(bool v) {
  if (v == isPlaying_) return;
  isPlaying_ = v;
  emit isPlayingChanged();
}

void Ft8Audio::setRecording(bool v) {
  if (v == isRecording_) return;
  isRecording_ = v;
  emit isRecordingChanged();
}

}  // namespace velkor::app
