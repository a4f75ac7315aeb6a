/*
 * Records float samples from a PcmInput into a vector guarded by a mutex and converts them to
 * 16-bit PCM at the codec rate. `start` opens the input with two callbacks: `append` for samples
 * and `endEarly` for failure. `halt` stops both the input and the taking of samples, and `stop`
 * and `cancel` go through it. Conversions reuse `pcm_` as their output buffer, so repeated
 * snapshots do not allocate anew.
 */
#include "app/sstv/sstv_audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QMetaObject>
#include <QMutexLocker>
#include <QtDebug>

#include "app/platform/pcm_convert.h"
#include "core/facade/sstv_bridge.h"

namespace velkor::app {

namespace {

// A function-local static, so it exists before any recorder is built; it stays empty until
// setDefaultInputFactory is called.
SstvAudio::InputFactory& inputFactory() {
  static SstvAudio::InputFactory factory;
  return factory;
}

std::unique_ptr<PcmInput> defaultInput() {
  if (inputFactory()) return inputFactory()();
  return createSystemPcmInput();
}

void putPcm16(char* out, float s) {
  // Truncated toward zero and written low byte first: 0.5 gives 16383, and 2.0 gives 32767.
  const auto v = std::isnan(s) ? qint16{32767} : static_cast<qint16>(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
  out[0] = static_cast<char>(v & 0xff);
  out[1] = static_cast<char>((v >> 8) & 0xff);
}

constexpr double CODEC_RATE = facade::SstvBridge::SAMPLE_RATE;

}  // namespace

SstvAudio::SstvAudio(QObject* parent) : SstvAudio(defaultInput(), parent) {}

SstvAudio::SstvAudio(std::unique_ptr<PcmInput> input, QObject* parent) : QObject(parent), input_(std::move(input)) {
  timer_.setInterval(TICK_MS);
  connect(&timer_, &QTimer::timeout, this, [this] { setElapsed(static_cast<double>(clock_.elapsed()) / 1000.0); });
}

// The input's callbacks hold `this`, so the input is stopped before the members they write are
// destroyed.
SstvAudio::~SstvAudio() { input_->stop(); }

void SstvAudio::setDefaultInputFactory(InputFactory factory) { inputFactory() = std::move(factory); }

bool SstvAudio::start() {
  if (isRecording_) return true;
  {
    QMutexLocker lock(&mutex_);
    samples_.clear();
  }
  QString error;
  // The codec's rate when the device has it, so nothing needs resampling.
  const int rate = input_->start(
      facade::SstvBridge::sampleRate(), [this](std::span<const float> s) { append(s); },
      [this](const QString& reason) { endEarly(reason); }, &error);
  // A rate of 0 or less means failure; when the input gives no reason, a default one is kept.
  if (rate <= 0) {
    lastError_ = error.isEmpty() ? QStringLiteral("无法打开音频输入") : error;
    qInfo().noquote() << "SSTV recorder:" << lastError_;
    return false;
  }
  {
    QMutexLocker lock(&mutex_);
    // The rate the device gives may differ from the one asked for, and every later conversion
    // resamples from it. A 600 s cap at 48 000 Hz reserves 28 800 000 floats.
    inputRate_ = rate;
    accepting_ = true;
    // Room for the longest recording at once: the pages are only taken as samples
    // arrive, and a growing buffer never holds two copies of a long recording.
    if (maxSeconds_ > 0) samples_.reserve(static_cast<std::size_t>(maxSeconds_ * inputRate_));
  }
  lastError_.clear();
  isRecording_ = true;
  clock_.start();
  timer_.start();
  emit isRecordingChanged();
  return true;
}

void SstvAudio::append(std::span<const float> samples) {
  std::size_t room = samples.size();
  {
    QMutexLocker lock(&mutex_);
    if (!accepting_) return;
    if (maxSeconds_ > 0) {
      const auto cap = static_cast<std::size_t>(maxSeconds_ * inputRate_);
      // Trims the batch to what the cap leaves: with a cap of 100, 90 held and 20 arriving, 10 are
      // kept and the recording ends early.
      room = cap > samples_.size() ? std::min(room, cap - samples_.size()) : 0;
    }
    samples_.insert(samples_.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(room));
  }
  if (room < samples.size()) {
    endEarly(QStringLiteral("录音已达 %1 分钟上限，已自动停止").arg(std::lround(maxSeconds_ / 60.0)));
  }
}

void SstvAudio::endEarly(const QString& reason) {
  {
    QMutexLocker lock(&mutex_);
    // Only the first end gets past this gate, so `endedEarly` fires once per recording.
    if (!accepting_) return;
    accepting_ = false;
  }
  // Queued, so the signal is emitted on this object's thread even when the input calls from its
  // own thread.
  QMetaObject::invokeMethod(
      this, [this, reason] { emit endedEarly(reason); }, Qt::QueuedConnection);
}

void SstvAudio::halt() {
  timer_.stop();
  input_->stop();
  {
    QMutexLocker lock(&mutex_);
    accepting_ = false;
  }
  if (isRecording_) {
    isRecording_ = false;
    emit isRecordingChanged();
  }
}

QByteArray SstvAudio::stop() {
  halt();
  std::vector<float> taken;
  {
    QMutexLocker lock(&mutex_);
    // Swapped out, so the lock is released before the long conversion and the recorder keeps no
    // samples.
    taken.swap(samples_);
  }
  setElapsed(0.0);
  QByteArray pcm = converted(taken);
  pcm_ = QByteArray();  // the recording is over: keep no memory for the next one
  return pcm;
}

void SstvAudio::cancel() {
  halt();
  {
    QMutexLocker lock(&mutex_);
    // Swapping with an empty vector frees the reserved memory, which clear would keep.
    std::vector<float>().swap(samples_);
  }
  pcm_ = QByteArray();
  setElapsed(0.0);
}

std::optional<QByteArray> SstvAudio::snapshotData() {
  if (!isRecording_) return std::nullopt;
  // Converted straight from the recording: samples arrive on this thread, so the lock is
  // held only against a late input, and a copy of every sample so far is not needed.
  QMutexLocker lock(&mutex_);
  // More than one second of input is needed: at 48 000 Hz that means at least 48 001 samples.
  if (!(inputRate_ < static_cast<double>(samples_.size()))) return std::nullopt;
  return converted(samples_);
}

QByteArray SstvAudio::converted(std::span<const float> samples) {
  if (samples.empty()) return {};
  resampleToPcm16(samples, inputRate_, CODEC_RATE, pcm_);
  return pcm_;
}

void SstvAudio::setElapsed(double v) {
  if (elapsed_ == v) return;
  elapsed_ = v;
  emit elapsedChanged();
}

std::vector<float> SstvAudio::resample(std::span<const float> samples, double from, double to) {
  return app::resample(samples, from, to);
}

QByteArray SstvAudio::toPcm16(std::span<const float> samples) {
  QByteArray pcm(static_cast<qsizetype>(samples.size() * 2), Qt::Uninitialized);
  char* out = pcm.data();
  for (float s : samples) {
    putPcm16(out, s);
    out += 2;
  }
  return pcm;
}

void SstvAudio::resampleToPcm16(std::span<const float> samples, double from, double to, QByteArray& out) {
  const auto bytes = static_cast<qsizetype>(2 * resampledLength(samples.size(), from, to));
  // A snapshot handed out shares pcm_'s memory, and writing into it would change what the caller
  // holds.
  if (!out.isDetached()) out = QByteArray();  // never write into a copy someone still reads
  out.resize(bytes);
  char* o = out.data();
  // Each output index i is converted and written in place at byte 2 × i.
  forEachResampled(samples, from, to, [o](std::size_t i, float v) { putPcm16(o + 2 * i, v); });
}

}  // namespace velkor::app
