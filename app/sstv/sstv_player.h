#pragma once
// Plays one block of mono 16-bit PCM through a ToneOutput (the default output device unless
// a test hands another) and reports once, on the GUI thread, when it has played out. Every
// play carries a generation number: the end of an earlier, stopped playback never reaches
// a later one. A play that cannot start leaves the player idle with the reason in
// lastError and never calls its completion; a device that fails while playing ends the
// playback with the reason handed to the completion (empty when it played out).

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "app/platform/tone_output.h"

namespace velkor::app {

class SstvPlayer : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

 public:
  using OutputFactory = std::function<std::unique_ptr<ToneOutput>()>;

  explicit SstvPlayer(QObject* parent = nullptr);
  SstvPlayer(std::unique_ptr<ToneOutput> output, QObject* parent = nullptr);
  ~SstvPlayer() override;

  bool isPlaying() const { return isPlaying_; }
  QString lastError() const { return lastError_; }

  // Stops what plays, then plays `pcm` at `sampleRate`; true when the sound started.
  using Completion = std::function<void(const QString& failure)>;
  bool play(const QByteArray& pcm, int sampleRate, Completion onComplete = {});
  // Stops at once; the pending completion is dropped.
  void stop();

  static void setDefaultOutputFactory(OutputFactory factory);

 signals:
  void isPlayingChanged();

 private:
  void setPlaying(bool v);

  std::unique_ptr<ToneOutput> output_;
  Completion completion_;
  bool isPlaying_ = false;
  quint64 generation_ = 0;
  QString lastError_;
};

}  // namespace velkor::app
