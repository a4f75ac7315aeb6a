#pragma once
// The HF fax screen's state: its own recorder, the whole recording decoded on stop through
// the core's HfFaxBridge on the thread pool, the grey picture with a line of facts, and
// saving the picture as PNG into the user's Pictures folder. Every property changes on the
// GUI thread. The save is reported only once the file is written.

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/sstv/sstv_audio.h"

namespace velkor::facade {
struct HfFaxDecodeOutcome;
}

namespace velkor::app {

class HfFaxModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(velkor::app::SstvAudio* audio READ audioObject CONSTANT)
  Q_PROPERTY(bool startImmediately READ startImmediately WRITE setStartImmediately NOTIFY startImmediatelyChanged)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(QVariant image READ imageVariant NOTIFY imageChanged)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
  Q_PROPERTY(QString info READ info NOTIFY imageChanged)
  Q_PROPERTY(QString recordButtonText READ recordButtonText NOTIFY recordingChanged)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
  Q_PROPERTY(QString saveFolder READ saveFolder WRITE setSaveFolder NOTIFY saveFolderChanged)

 public:
  explicit HfFaxModel(QObject* parent = nullptr);
  ~HfFaxModel() override;

  SstvAudio& audio() { return audio_; }
  SstvAudio* audioObject() { return &audio_; }
  bool startImmediately() const { return startImmediately_; }
  void setStartImmediately(bool on);
  QString status() const { return status_; }
  QImage image() const { return image_; }
  QVariant imageVariant() const { return image_; }
  bool hasImage() const { return !image_.isNull(); }
  QString info() const { return info_; }
  QString recordButtonText() const;
  QString elapsedText() const;
  // Where saved pictures go: the user's Pictures folder unless set.
  QString saveFolder() const { return saveFolder_; }
  void setSaveFolder(const QString& folder);

  Q_INVOKABLE void toggleRecording();
  Q_INVOKABLE void disappear();
  // Decodes PCM with the switch's value at this moment.
  void decode(const QByteArray& pcm);
  // Writes the shown picture as a PNG into saveFolder; the status tells how it went.
  Q_INVOKABLE bool save();

  // "<w>×<h> · 已对齐|未对齐 · 平移 <n> px".
  static QString infoText(const facade::HfFaxDecodeOutcome& outcome);

 signals:
  void startImmediatelyChanged();
  void statusChanged();
  void imageChanged();
  void recordingChanged();
  void elapsedTextChanged();
  void saveFolderChanged();

 private:
  void stopAndDecode(const QString& note);
  void setStatus(const QString& s);

  SstvAudio audio_;
  bool startImmediately_ = false;
  QString status_;
  QImage image_;
  QString info_;
  QString saveFolder_;
};

}  // namespace velkor::app
