#pragma once
// The SSTV receive screen's state: its own recorder, a preview decode of everything
// recorded so far every 12 s, the final decode on stop, decoding of an imported audio file,
// and the mode options. Created by the screen; every property changes on the GUI thread,
// decodes run on the thread pool. Recording stops by itself at the codec's longest
// recording and decodes what it has.

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/sstv/sstv_audio.h"
#include "app/sstv/sstv_store.h"

namespace velkor::app {

class SstvReceiveModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(velkor::app::SstvAudio* audio READ audioObject CONSTANT)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(QVariant lastImage READ lastImageVariant NOTIFY lastImageChanged)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY lastImageChanged)
  Q_PROPERTY(QString recordButtonText READ recordButtonText NOTIFY recordingChanged)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
  Q_PROPERTY(QVariantList modeOptions READ modeOptions CONSTANT)

 public:
  // Preview decode interval while recording.
  static constexpr int PREVIEW_INTERVAL_MS = 12000;

  explicit SstvReceiveModel(QObject* parent = nullptr);
  SstvReceiveModel(SstvStore& store, QObject* parent = nullptr);
  ~SstvReceiveModel() override;

  SstvAudio& audio() { return audio_; }
  SstvAudio* audioObject() { return &audio_; }
  QString status() const { return status_; }
  QImage lastImage() const { return lastImage_; }
  QVariant lastImageVariant() const { return lastImage_; }
  bool hasImage() const { return !lastImage_.isNull(); }
  QString recordButtonText() const;
  QString elapsedText() const;
  // "自动识别（VIS）" (0), then every mode as "<name> · <w>×<h>" with its VIS code.
  QVariantList modeOptions() const;
  // Index of the store's forced mode among modeOptions.
  Q_INVOKABLE int modeOptionIndex() const;

  // Each time the screen is shown: preselects a listed mode by exact name, and starts
  // recording when asked to.
  Q_INVOKABLE void appear(const QVariant& presetModeName, bool autoStart);
  // Each time the screen stops being shown: the recording is dropped.
  Q_INVOKABLE void disappear();
  Q_INVOKABLE void toggleRecording();
  Q_INVOKABLE void decodeFile(const QUrl& url);
  // One preview tick (the timer's work).
  void previewTick();

 signals:
  void statusChanged();
  void lastImageChanged();
  void recordingChanged();
  void elapsedTextChanged();

 private:
  void startRecording();
  void stopAndDecode(const QString& note);
  void showOutcome(const SstvDecodeOutcome& outcome, const QString& note);
  void setStatus(const QString& s);
  void setLastImage(const QImage& image);

  SstvStore& store_;
  SstvAudio audio_;
  QString status_;
  QImage lastImage_;
  QTimer previewTimer_;
};

}  // namespace velkor::app
