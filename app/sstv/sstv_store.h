#pragma once
// The SSTV service: decodes 48 kHz PCM (from the recorder or an audio file) through the
// core's SstvBridge, keeps received pictures as PNG files with the index "index.json" in
// its folder, holds the receive settings (forced mode, automatic saving) and the picture
// handed from the gallery to the transmit screen.
//
// decode and previewImage may run on any thread and block for the whole core
// decode; the list of pictures is guarded by a mutex, written to disk before a decode
// answers, and announced on the GUI thread. At start every picture file of the folder is
// listed, newest first: from the index where it has an entry, else by its file time; a
// damaged index is set aside (renamed). A picture whose file is gone or cannot be read is
// listed as such and cannot be sent. Only files named like the store's own pictures are
// ever read or removed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "app/platform/audio_file_decoder.h"
#include "app/platform/qml_shared.h"
#include "app/sstv/sstv_gallery_model.h"
#include "app/sstv/sstv_image.h"

namespace velkor::app {

struct SstvDecodeOutcome {
  bool success = false;
  SstvImage image;  // on success
  QString message;  // on failure
};

class SstvStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SstvStore)
  QML_SINGLETON
  Q_PROPERTY(int forcedVis READ forcedVis WRITE setForcedVis NOTIFY forcedVisChanged)
  Q_PROPERTY(bool autoSave READ autoSave WRITE setAutoSave NOTIFY autoSaveChanged)
  Q_PROPERTY(int imageCount READ imageCount NOTIFY imagesChanged)
  Q_PROPERTY(velkor::app::SstvGalleryModel* gallery READ gallery CONSTANT)

 public:
  // Longest audio file taken in, in bytes read into memory.
  static constexpr qint64 MAX_FILE_BYTES = qint64{1} << 30;

  // The gallery in `dir` (created if missing).
  explicit SstvStore(const QString& dir, QObject* parent = nullptr);
  ~SstvStore() override;
  // The app's store, in the folder "SSTV" of the app's data location.
  static SstvStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static SstvStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  int forcedVis() const { return forcedVis_.load(); }
  void setForcedVis(int vis);
  bool autoSave() const { return autoSave_.load(); }
  void setAutoSave(bool on);
  int imageCount() const;
  QList<SstvImage> images() const;
  SstvGalleryModel* gallery() const;
  QString dir() const { return dir_; }
  QString indexPath() const;

  // Where a record's picture lies; empty when the record names no file of the store's own.
  QString pathOf(const SstvImage& image) const;
  // Why a record shows no picture: "" when its file reads as a picture, else "图片已丢失"
  // (no file) or "图片已损坏，无法读取".
  QString pictureProblem(const SstvImage& image) const;
  Q_INVOKABLE QString pictureProblem(const QString& id) const;
  // The picture file's URL; empty unless it reads as a picture.
  Q_INVOKABLE QUrl fileUrlOf(const QString& id) const;
  Q_INVOKABLE bool hasPicture(const QString& id) const { return !fileUrlOf(id).isEmpty(); }
  std::optional<SstvImage> find(const QString& id) const;

  SstvDecodeOutcome decode(const QByteArray& pcm);
  // Decodes an audio file the user chose: WAV through our own reader, other formats through
  // the system's decoder; reading and decoding run off the GUI thread (or asynchronously).
  // Called on the GUI thread; `done` runs there once, unless `context` is gone by then.
  using DecodeDone = std::function<void(SstvDecodeOutcome)>;
  void decodeFile(const QString& path, QObject* context, DecodeDone done);
  // The decoder of formats other than WAV (the system's unless a test sets its own).
  void setAudioFileDecoder(std::shared_ptr<AudioFileDecoder> decoder) { audioDecoder_ = std::move(decoder); }
  std::optional<QImage> previewImage(const QByteArray& pcm);
  // Removes the record and its picture file (a missing file is no error).
  void remove(const SstvImage& image);
  Q_INVOKABLE void remove(const QString& id);

  // Writes a copy of the record's picture file to `target`; false when there is none.
  Q_INVOKABLE bool copyPicture(const QString& id, const QUrl& target) const;

  // The picture handed to the transmit screen, taken (and cleared) by it.
  void setTxSourceImage(const QImage& image) { txSourceImage_ = image; }
  // Reads the record's picture into the hand-over slot; false (slot cleared) when unreadable.
  Q_INVOKABLE bool handToTransmit(const QString& id);
  std::optional<QImage> takeTxSourceImage();

  // 0xRRGGBB pixels, row-major, as an opaque picture; none for a size below 1 or fewer
  // pixels than width × height.
  static std::optional<QImage> makeImage(std::span<const std::int32_t> pixels, int width, int height);

 signals:
  void forcedVisChanged();
  void autoSaveChanged();
  void imagesChanged();

 private:
  void load();
  void decodeOtherFormat(const QString& path, const QString& wavReason, QObject* context, DecodeDone done);
  bool writeIndexLocked() const;
  void announce();

  QString dir_;
  std::atomic<int> forcedVis_{0};
  std::atomic<bool> autoSave_{true};
  mutable QMutex mutex_;  // guards images_ and the index file
  QList<SstvImage> images_;
  // Whether a picture file read in full, by path, for the file's time and size.
  struct Readable {
    QDateTime modified;
    qint64 size = -1;
    bool ok = false;
  };
  mutable QMutex readableMutex_;
  mutable QHash<QString, Readable> readable_;
  std::optional<QImage> txSourceImage_;
  std::shared_ptr<AudioFileDecoder> audioDecoder_;
  SstvGalleryModel* gallery_;
};

}  // namespace velkor::app
