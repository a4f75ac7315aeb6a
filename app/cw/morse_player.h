#pragma once
// Plays a Morse text as a sine tone. The whole timeline from the core is rendered into one
// mono buffer at 44 100 Hz before playback starts; every tone is the plain sine from phase
// zero, switched on and off without a ramp. The sound goes to a ToneOutput (the default one
// is a QAudioSink on the system's default output device).

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/platform/tone_output.h"
#include "core/shared/morse_code.h"

namespace velkor::app {

class MorsePlayer : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by a screen")
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
  Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

 public:
  static constexpr double SAMPLE_RATE = 44100.0;
  static constexpr double AMPLITUDE = 0.35;

  using OutputFactory = std::function<std::unique_ptr<ToneOutput>()>;

  // Plays through the default output (see setDefaultOutputFactory).
  explicit MorsePlayer(QObject* parent = nullptr);
  MorsePlayer(std::unique_ptr<ToneOutput> output, QObject* parent = nullptr);
  ~MorsePlayer() override;

  bool isPlaying() const { return isPlaying_; }
  // Why the last play produced no sound; empty after a play that started.
  QString lastError() const { return lastError_; }

  // Stops what runs, renders `morse` at `wpm` and `frequency` Hz, starts. `onComplete` runs
  // once when the sound has played out or at once when there is nothing to play or the
  // output fails; never after stop().
  void play(const QString& morse, int wpm, double frequency, std::function<void()> onComplete = {});
  Q_INVOKABLE void playMorse(const QString& morse, int wpm, double frequency) { play(morse, wpm, frequency); }
  Q_INVOKABLE void stop();

  // What players created without an output use; an empty factory restores the audio
  // device. Screens create their players in QML, so tests swap the output here.
  static void setDefaultOutputFactory(OutputFactory factory);

  // The samples of a timeline: max(1, total × 44.1) frames, each step truncated on its own.
  static std::vector<float> render(const std::vector<shared::MorseStep>& steps, double frequency);
  // Float samples as 16-bit little-endian PCM (clamped to [-1, 1], × 32767, truncated).
  static QByteArray toPcm16(const std::vector<float>& samples);

 signals:
  void isPlayingChanged();
  void lastErrorChanged();

 private:
  void setPlaying(bool v);
  void setLastError(const QString& e);

  std::unique_ptr<ToneOutput> output_;
  std::function<void()> completion_;
  bool isPlaying_ = false;
  quint64 playToken_ = 0;
  QString lastError_;
};

}  // namespace velkor::app
