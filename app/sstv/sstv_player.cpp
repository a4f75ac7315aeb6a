/*
 * Plays one block of 16-bit PCM through a ToneOutput and turns the output's end callback into one
 * queued call on the player's thread. Each play starts with stop(), which bumps generation_; the
 * callback captures the new number, so an end from an earlier playback finds a different number
 * and does nothing. completion_ is stored only after a successful start and is taken with
 * std::exchange, so it runs at most once. The output is picked at construction: the factory set
 * through setDefaultOutputFactory if one is set, else the system output.
 */
#include "app/sstv/sstv_player.h"

#include <QMetaObject>
#include <QPointer>
#include <QtDebug>

namespace velkor::app {

namespace {

// Function-local static that setDefaultOutputFactory fills; it is read only when a player is built
// with the one-argument constructor, and is empty until set.
SstvPlayer::OutputFactory& outputFactory() {
  static SstvPlayer::OutputFactory factory;
  return factory;
}

std::unique_ptr<ToneOutput> defaultOutput() {
  if (outputFactory()) return outputFactory()();
  return createSystemToneOutput();
}

}  // namespace

SstvPlayer::SstvPlayer(QObject* parent) : SstvPlayer(defaultOutput(), parent) {}

SstvPlayer::SstvPlayer(std::unique_ptr<ToneOutput> output, QObject* parent)
    : QObject(parent), output_(std::move(output)) {}

SstvPlayer::~SstvPlayer() {
  // Cleared first, as in stop(), so a pending completion is not called for a player being
  // destroyed.
  completion_ = nullptr;
  output_->stop();
}

void SstvPlayer::setDefaultOutputFactory(OutputFactory factory) { outputFactory() = std::move(factory); }

bool SstvPlayer::play(const QByteArray& pcm, int sampleRate, Completion onComplete) {
  // After this the end callback of any earlier playback carries an old generation and is ignored.
  stop();
  // Whole frames only: a trailing odd byte is not half a sample.
  const QByteArray frames = pcm.size() % 2 ? pcm.left(pcm.size() - 1) : pcm;
  // A single byte trims to nothing and fails here, with lastError_ set and onComplete never
  // called.
  if (frames.isEmpty() || sampleRate <= 0) {
    lastError_ = QStringLiteral("没有可播放的音频");
    return false;
  }
  const quint64 generation = generation_;
  QPointer<SstvPlayer> self(this);
  QString error;
  const bool started = output_->start(
      frames, sampleRate,
      [self, generation] {
        if (!self) return;
        // The output may call from another thread: the QPointer check and the queued invoke move
        // the work onto the player's thread, where generation_ and isPlaying_ are read.
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation] {
              // Stale ends stop here: a stopped or replaced playback has a different generation,
              // and an idle player has nothing to finish.
              if (!self || generation != self->generation_ || !self->isPlaying_) return;
              self->setPlaying(false);
              // The output's failure() text is passed on; completion_ is emptied before the call,
              // so a completion that starts a new play does not run again.
              if (auto done = std::exchange(self->completion_, nullptr)) done(self->output_->failure());
            },
            Qt::QueuedConnection);
      },
      &error);
  if (!started) {
    lastError_ = error.isEmpty() ? QStringLiteral("无法打开音频输出") : error;
    qInfo().noquote() << "SSTV player:" << lastError_;
    return false;
  }
  lastError_.clear();
  // The end callback only queues work, so storing the completion after start() still comes before
  // any completion runs.
  completion_ = std::move(onComplete);
  setPlaying(true);
  return true;
}

void SstvPlayer::stop() {
  completion_ = nullptr;
  ++generation_;
  output_->stop();
  setPlaying(false);
}

void SstvPlayer::setPlaying(bool v) {
  if (isPlaying_ == v) return;
  isPlaying_ = v;
  emit isPlayingChanged();
}

}  // namespace velkor::app
