/*
 * Turns a Morse text into a core timeline, renders it to float samples, converts them to 16-bit
 * PCM and hands the buffer to a ToneOutput. Every play() first calls stop(), and each start takes
 * a fresh playToken_. The output's end callback is posted back as a queued call and acts only if
 * the object still exists, the token still matches and isPlaying_ holds. That check lets stop(), a
 * newer play() or destruction swallow a pending end. A process-wide factory can replace the device
 * for players built without an explicit output.
 */
#include "app/cw/morse_player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPointer>
#include <QtDebug>

#include "app/platform/pcm_convert.h"

namespace velkor::app {

namespace {

// Truncates toward zero: 60 ms gives 60 × 44100 / 1000 = 2646 frames, 1.01 ms gives 44 (from
// 44.541).
qint64 framesOf(double ms) { return static_cast<qint64>(ms * MorsePlayer::SAMPLE_RATE / 1000.0); }

// A function-local static exists before first use whatever the static initialization order; an
// empty factory means the system device.
MorsePlayer::OutputFactory& outputFactory() {
  static MorsePlayer::OutputFactory factory;
  return factory;
}

std::unique_ptr<ToneOutput> defaultOutput() {
  if (outputFactory()) return outputFactory()();
  return createSystemToneOutput();
}

}  // namespace

MorsePlayer::MorsePlayer(QObject* parent) : MorsePlayer(defaultOutput(), parent) {}

void MorsePlayer::setDefaultOutputFactory(OutputFactory factory) { outputFactory() = std::move(factory); }

MorsePlayer::MorsePlayer(std::unique_ptr<ToneOutput> output, QObject* parent)
    : QObject(parent), output_(std::move(output)) {}

// Clearing the completion first means the caller's callback never runs once destruction has begun.
MorsePlayer::~MorsePlayer() {
  completion_ = nullptr;
  output_->stop();
}

std::vector<float> MorsePlayer::render(const std::vector<shared::MorseStep>& steps, double frequency) {
  qint64 totalMs = 0;
  for (const shared::MorseStep& s : steps) totalMs += s.durationMs;
  // At least one frame, so even a zero-length timeline yields a buffer; steps of 60 + 60 + 180 ms
  // give 300 × 44.1 = 13230 frames.
  const qint64 n = std::max<qint64>(1, framesOf(static_cast<double>(totalMs)));
  std::vector<float> out(static_cast<std::size_t>(n), 0.0f);
  // Radians per sample; at 700 Hz, 2π × 700 / 44100 ≈ 0.0997.
  const double omega = 2.0 * std::numbers::pi * frequency / SAMPLE_RATE;
  qint64 at = 0;
  for (const shared::MorseStep& s : steps) {
    if (at >= n) break;
    // Each step is truncated on its own and takes at least one frame, so the step frames can sum
    // past n; count clamps the last steps to the buffer and the loop stops once it is full.
    const qint64 f = std::max<qint64>(1, framesOf(s.durationMs));
    const qint64 count = std::min(f, n - at);
    // Silent steps only advance `at`, because the buffer was zero-filled.
    if (s.isTone) {
      // Each tone starts at phase zero and is keyed hard: no envelope at either end.
      for (qint64 i = 0; i < count; ++i)
        out[static_cast<std::size_t>(at + i)] =
            static_cast<float>(AMPLITUDE * std::sin(omega * static_cast<double>(i)));
    }
    at += count;
  }
  return out;
}

QByteArray MorsePlayer::toPcm16(const std::vector<float>& samples) { return app::toPcm16(samples); }

void MorsePlayer::play(const QString& morse, int wpm, double frequency, std::function<void()> onComplete) {
  stop();
  const std::vector<shared::MorseStep> steps =
      shared::MorseCode::timeline(morse.toStdString(), static_cast<std::int32_t>(wpm));
  // An empty timeline completes synchronously and counts as no error.
  if (steps.empty()) {
    setLastError(QString());
    if (onComplete) onComplete();
    return;
  }
  const QByteArray pcm = toPcm16(render(steps, frequency));
  QString error;
  QPointer<MorsePlayer> self(this);
  // Each start gets its own token, so the end of an earlier sound cannot end a later one.
  const quint64 token = ++playToken_;
  const bool started = output_->start(
      pcm, static_cast<int>(SAMPLE_RATE),
      [self, token] {
        // The end is always posted, so the completion runs later through this object's event loop
        // and never inside the output's own callback.
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, token] {
              // Drops the end of a sound that stop() or a newer play() has already superseded.
              if (!self || token != self->playToken_ || !self->isPlaying_) return;
              self->setPlaying(false);
              // completion_ is emptied before the call, so the callback runs at most once and may
              // itself start another play().
              std::function<void()> done = std::exchange(self->completion_, nullptr);
              if (done) done();
            },
            Qt::QueuedConnection);
      },
      &error);
  // A failed start still calls onComplete at once, and the error is kept for QML.
  if (!started) {
    qInfo().noquote() << "Morse player:" << error;
    setLastError(error);
    if (onComplete) onComplete();
    return;
  }
  setLastError(QString());
  // Stored after start() returns; the end is queued, so it cannot run before completion_ and
  // isPlaying_ are set.
  completion_ = std::move(onComplete);
  setPlaying(true);
}

void MorsePlayer::stop() {
  completion_ = nullptr;
  ++playToken_;
  output_->stop();
  setPlaying(false);
}

void MorsePlayer::setPlaying(bool v) {
  if (isPlaying_ == v) return;
  isPlaying_ = v;
  emit isPlayingChanged();
}

void MorsePlayer::setLastError(const QString& e) {
  if (lastError_ == e) return;
  lastError_ = e;
  emit lastErrorChanged();
}

}  // namespace velkor::app
