#pragma once
// The SSTV transmit screen's state: the picture to send, the chosen mode, encoding off the
// GUI thread, playback with progress, and the last transmission kept for WAV export.
// Created by the screen, one per screen; every property changes on the GUI thread. A late
// encode result for a screen that has since gone away or stopped is dropped, never played.

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/sstv/sstv_player.h"
#include "core/facade/sstv_bridge.h"

namespace velkor::app {

class SstvStore;

class SstvTxModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant image READ imageVariant NOTIFY imageChanged)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
  Q_PROPERTY(int modeVis READ modeVis WRITE setModeVis NOTIFY modeVisChanged)
  Q_PROPERTY(QVariantList modes READ modes CONSTANT)
  Q_PROPERTY(int modeIndex READ modeIndex NOTIFY modeVisChanged)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(bool isEncoding READ isEncoding NOTIFY isEncodingChanged)
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(QString mainButtonText READ mainButtonText NOTIFY mainButtonChanged)
  Q_PROPERTY(bool canExport READ canExport NOTIFY cacheChanged)
  Q_PROPERTY(QString cacheText READ cacheText NOTIFY cacheChanged)

 public:
  // Progress refresh while a transmission plays.
  static constexpr int PROGRESS_TICK_MS = 500;
  // A picture file is read with its shorter side at most this long: twice the largest
  // mode's width, so any mode's picture is scaled down from it.
  static constexpr int MAX_READ_SIDE = 1600;

  explicit SstvTxModel(QObject* parent = nullptr);
  SstvTxModel(SstvStore& store, QObject* parent = nullptr);
  ~SstvTxModel() override;

  QImage image() const { return image_; }
  QVariant imageVariant() const { return image_; }
  bool hasImage() const { return !image_.isNull(); }
  int modeVis() const { return modeVis_; }
  void setModeVis(int vis);
  QVariantList modes() const;
  int modeIndex() const;
  QString status() const { return status_; }
  bool isEncoding() const { return isEncoding_; }
  bool isPlaying() const { return player_.isPlaying(); }
  double progress() const { return progress_; }
  QString mainButtonText() const;
  bool canExport() const { return lastPcm_.has_value(); }
  QString cacheText() const;
  // "Velkor-SSTV-<mode>-<seconds since 1970>.wav" for the last transmission.
  Q_INVOKABLE QString suggestedWavName() const;
  SstvPlayer& player() { return player_; }
  std::optional<QByteArray> lastPcm() const { return lastPcm_; }

  // Each time the screen is shown: a first mode, and a picture handed over by the gallery.
  Q_INVOKABLE void appear();
  // Each time the screen stops being shown: stops playback and drops a running encode.
  Q_INVOKABLE void disappear();
  // A picture chosen from the user's files.
  Q_INVOKABLE bool loadImageFile(const QUrl& url);
  void setImage(const QImage& image, const QString& status);
  // The main button: start when idle, stop while playing.
  Q_INVOKABLE void toggle();
  void encodeAndPlay();
  // Writes the last transmission as a WAV file at `url`.
  Q_INVOKABLE bool exportWav(const QUrl& url);

  // The picture stretched to width × height, 0xRRGGBB per pixel, row-major; transparent
  // parts come out black. Empty for a size below 1 or a null picture.
  static std::vector<std::int32_t> rgbPixels(const QImage& image, int width, int height);
  // A mode name made safe as one file-name component ("Robot 8 B/W" → "Robot 8 B-W").
  static QString fileNamePart(const QString& name);

 signals:
  void imageChanged();
  void modeVisChanged();
  void statusChanged();
  void isEncodingChanged();
  void isPlayingChanged();
  void progressChanged();
  void mainButtonChanged();
  void cacheChanged();

 private:
  std::optional<facade::SstvModeInfo> selectedMode() const;
  void finishEncode(quint64 generation, facade::SstvModeInfo mode, QByteArray pcm, bool pixelsFailed);
  void startProgress(double duration);
  void stopProgress();
  void stopTransmission(const QString& status);
  void clearCache();
  void setStatus(const QString& s);
  void setEncoding(bool v);
  void setProgress(double v);

  SstvStore& store_;
  SstvPlayer player_;
  std::vector<facade::SstvModeInfo> modes_;
  QImage image_;
  int modeVis_ = 0;
  QString status_;
  bool isEncoding_ = false;
  quint64 encodeGeneration_ = 0;
  double progress_ = 0.0;
  double progressDuration_ = 0.0;
  QTimer progressTimer_;
  std::optional<QByteArray> lastPcm_;
  std::optional<facade::SstvModeInfo> lastMode_;
};

}  // namespace velkor::app
