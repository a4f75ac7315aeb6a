#pragma once
// The microphone recorder of the SSTV receive and HF fax screens. While recording it keeps
// every input sample in memory at the input's own rate; it hands the recording out as mono
// 16-bit little-endian PCM at the codecs' 48 000 Hz, once at the end (stop) or as a
// snapshot while recording goes on. Called on the GUI thread; samples arrive from the
// input and are guarded by a mutex. A recording ends early, once, through `endedEarly`
// with a Chinese reason, when it reaches `maxSeconds` or the input fails; what it holds
// stays there for stop.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "app/platform/pcm_input.h"

namespace velkor::app {

class SstvAudio : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by a screen")
  Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
  Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)

 public:
  // Rate assumed until an input reports its own.
  static constexpr double DEFAULT_INPUT_RATE = 48000.0;
  // How often `elapsed` is refreshed while recording.
  static constexpr int TICK_MS = 500;

  using InputFactory = std::function<std::unique_ptr<PcmInput>()>;

  // Records from the default input (see setDefaultInputFactory).
  explicit SstvAudio(QObject* parent = nullptr);
  SstvAudio(std::unique_ptr<PcmInput> input, QObject* parent = nullptr);
  ~SstvAudio() override;

  bool isRecording() const { return isRecording_; }
  double elapsed() const { return elapsed_; }
  // Why the last start failed; empty after a start that succeeded.
  QString lastError() const { return lastError_; }
  void setMaxSeconds(double seconds) { maxSeconds_ = seconds; }
  double maxSeconds() const { return maxSeconds_; }

  // Begins a recording; a second start while recording changes nothing. Returns whether
  // the recorder is recording afterwards.
  bool start();
  // Ends the recording and hands all of it out (empty when nothing was recorded).
  QByteArray stop();
  // Ends the recording and drops it.
  void cancel();
  // The whole recording so far, without stopping; none unless recording with more than
  // one second of input.
  std::optional<QByteArray> snapshotData();

  // Linear interpolation from `from` Hz to `to` Hz, no filtering; empty for empty input or
  // a rate not above 0, the input itself when the rates differ by less than 1 Hz.
  static std::vector<float> resample(std::span<const float> samples, double from, double to);
  // Clamped to [-1, 1], × 32767, truncated toward zero; NaN gives 32767.
  static QByteArray toPcm16(std::span<const float> samples);
  // toPcm16(resample(samples, from, to)) in one pass, with no float copy of the result.
  // `out` is resized to the result, in its own memory when no other copy shares it (its
  // pages are then mapped already, which on a large block costs more than the arithmetic).
  static void resampleToPcm16(std::span<const float> samples, double from, double to, QByteArray& out);

  // What recorders created without an input use; an empty factory restores the device.
  static void setDefaultInputFactory(InputFactory factory);

 signals:
  void isRecordingChanged();
  void elapsedChanged();
  void endedEarly(const QString& reason);

 private:
  void append(std::span<const float> samples);
  void endEarly(const QString& reason);
  void halt();
  void setElapsed(double v);
  QByteArray converted(std::span<const float> samples);

  std::unique_ptr<PcmInput> input_;
  bool isRecording_ = false;
  double elapsed_ = 0.0;
  double inputRate_ = DEFAULT_INPUT_RATE;
  double maxSeconds_ = 0.0;  // 0: no cap
  QString lastError_;
  QTimer timer_;
  QElapsedTimer clock_;

  QByteArray pcm_;  // the last snapshot handed out, its memory reused by the next one

  QMutex mutex_;  // guards samples_ and accepting_
  std::vector<float> samples_;
  bool accepting_ = false;
};

}  // namespace velkor::app
