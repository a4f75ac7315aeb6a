#pragma once
// The FT8 screen's recorder and player. Plays one transmission of 12 000 Hz mono 16-bit
// little-endian PCM and records a number of seconds from the input, handed over in the same
// format. Input and output are separate devices and run independently. A capture at another
// rate is low-passed below 6 kHz, then resampled linearly to 12 000 Hz.
// Every recording and every transmission ends with exactly one completion, carrying an error
// text when it failed (no device, start failed, device lost); cancelling or stopping ends
// them without one. GUI thread only.

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include "app/platform/pcm_input.h"
#include "app/platform/tone_output.h"

namespace velkor::app {

class Ft8Audio : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
  Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)

 public:
  static constexpr int SAMPLE_RATE = 12000;  // PCM handed in and out, Hz
  // Extra time a recording may take beyond its length before it is given up.
  static constexpr int LATE_INPUT_MS = 3000;

  // The capture as it came, so the conversion can run off the GUI thread (toCodecPcm).
  struct Recording {
    std::vector<float> samples;  // empty when failed
    double rateHz = SAMPLE_RATE;
    QString error;  // empty on success
  };
  using RecordingDone = std::function<void(const Recording&)>;
  using PlaybackDone = std::function<void(const QString& error)>;

  // The system's default devices.
  explicit Ft8Audio(QObject* parent = nullptr);
  Ft8Audio(std::unique_ptr<ToneOutput> output, std::unique_ptr<PcmInput> input, QObject* parent = nullptr);
  ~Ft8Audio() override;

  bool isPlaying() const { return isPlaying_; }
  bool isRecording() const { return isRecording_; }
  // Why a recording could not start now (no input device); empty when it can.
  QString inputUnavailable() const;

  // Stops what plays, then plays `pcm`; `done` runs once, later, when it has played out or
  // the device failed. False with `error` set when nothing could start (`done` not called).
  bool play(const QByteArray& pcm, PlaybackDone done, QString* error);
  void stopPlayback();

  // Records `seconds`; `onComplete` runs once, later, with the PCM or an error. Ignored
  // (and `onComplete` never called) while a recording runs.
  void record(double seconds, RecordingDone onComplete);
  void cancelRecording();
  // Ends a running recording now and delivers what it holds (the slot boundary came first).
  void finishNow();

  // What tests and the screens use when creating recorders without devices of their own.
  using DeviceFactory = std::function<std::pair<std::unique_ptr<ToneOutput>, std::unique_ptr<PcmInput>>()>;
  static void setDefaultDeviceFactory(DeviceFactory factory);

  // Capture at `rateHz` to the codec's 12 000 Hz: low-pass when going down, then resample.
  static std::vector<float> toCodecRate(std::vector<float> samples, double rateHz);
  // The same as 12 000 Hz 16-bit PCM. Pure; safe on any thread.
  static QByteArray toCodecPcm(const Recording& recording);

 signals:
  void isPlayingChanged();
  void isRecordingChanged();

 private:
  void setPlaying(bool v);
  void setRecording(bool v);
  void finishRecording(const QString& error);

  std::unique_ptr<ToneOutput> output_;
  std::unique_ptr<PcmInput> input_;
  bool isPlaying_ = false;
  bool isRecording_ = false;
  quint64 playToken_ = 0;
  quint64 recordToken_ = 0;
  std::vector<float> recorded_;
  std::size_t wanted_ = 0;
  int inputRate_ = SAMPLE_RATE;
  RecordingDone recordDone_;
  QTimer lateInput_;
};

}  // namespace velkor::app
