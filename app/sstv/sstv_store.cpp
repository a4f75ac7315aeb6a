/*
 * Keeps decoded SSTV pictures as PNG files in dir_ with an index written by writeIndexLocked, and
 * serves them to the gallery model, the receive screen and the transmit screen. decode turns PCM
 * into pixels through the core bridge, builds a QImage with makeImage, and with autoSave_ on
 * writes the PNG, prepends the record and rewrites the index under mutex_; announce() then resets
 * the gallery on the store's own thread. decodeFile tries the WAV reader on the pool first and
 * falls back to audioDecoder_ for other formats. pictureProblem caches per path whether a file
 * reads in full, keyed to its modification time and size.
 */
#include "app/sstv/sstv_store.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QtDebug>

#include "app/platform/background_work.h"
#include "app/platform/checked_save.h"
#include "app/sstv/audio_file.h"
#include "app/sstv/sstv_gallery_model.h"
#include "core/facade/sstv_bridge.h"

namespace velkor::app {

namespace {

constexpr const char* INDEX_NAME = "index.json";

// A view over the QByteArray's bytes without a copy; it is valid only while that array lives.
std::span<const std::uint8_t> bytesOf(const QByteArray& pcm) {
  return {reinterpret_cast<const std::uint8_t*>(pcm.constData()), static_cast<std::size_t>(pcm.size())};
}

// Shared by decode and previewImage, so both use the same forced mode.
facade::SstvDecodeOutcome coreDecode(const QByteArray& pcm, int forcedVis) {
  return facade::SstvBridge::decodePcm(bytesOf(pcm), forcedVis);
}

SstvDecodeOutcome failure(const QString& message) { return {false, {}, message}; }

constexpr double MAX_FILE_SECONDS = 60.0 * facade::SstvBridge::MAX_RECORDING_MINUTES;
constexpr double CODEC_RATE = facade::SstvBridge::SAMPLE_RATE;

SstvDecodeOutcome unreadable(const QString& reason) { return failure(QStringLiteral("无法读取音频文件：") + reason); }

}  // namespace

// The gallery model is given lambdas back into pathOf and pictureProblem and is parented to the
// store, which owns it.
SstvStore::SstvStore(const QString& dir, QObject* parent)
    : QObject(parent),
      dir_(dir),
      audioDecoder_(createSystemAudioFileDecoder()),
      gallery_(new SstvGalleryModel([this](const SstvImage& i) { return pathOf(i); },
                                    [this](const SstvImage& i) { return pictureProblem(i); }, this)) {
  // The folder is made before load() lists it and before any save writes into it.
  QDir().mkpath(dir_);
  // load() runs before the gallery's first reset, so the model starts with the full list,
  // including files found only on disk.
  load();
  gallery_->reset(images_);
}

SstvStore::~SstvStore() = default;

SstvStore& SstvStore::shared() {
  // Heap-allocated on first call and kept for the life of the process, so the QML singleton refers
  // to a lasting object.
  static SstvStore* store =
      new SstvStore(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/SSTV"));
  return *store;
}

QString SstvStore::indexPath() const { return dir_ + QLatin1Char('/') + QLatin1String(INDEX_NAME); }

SstvGalleryModel* SstvStore::gallery() const { return gallery_; }

int SstvStore::imageCount() const {
  QMutexLocker lock(&mutex_);
  return static_cast<int>(images_.size());
}

QList<SstvImage> SstvStore::images() const {
  QMutexLocker lock(&mutex_);
  return images_;
}

void SstvStore::setForcedVis(int vis) {
  // exchange returns the old value, so the signal fires only on a real change; the field is atomic
  // because decode reads it from pool threads.
  if (forcedVis_.exchange(vis) != vis) emit forcedVisChanged();
}

void SstvStore::setAutoSave(bool on) {
  if (autoSave_.exchange(on) != on) emit autoSaveChanged();
}

QString SstvStore::pathOf(const SstvImage& image) const {
  // A name isSstvFileName rejects gives an empty path, which callers here treat as no file.
  if (!isSstvFileName(image.fileName)) return {};
  return dir_ + QLatin1Char('/') + image.fileName;
}

std::optional<SstvImage> SstvStore::find(const QString& id) const {
  // A string that is not a UUID gives a null QUuid, which matches only a record whose id is null.
  const QUuid uuid(id);
  QMutexLocker lock(&mutex_);
  for (const SstvImage& i : images_)
    if (i.id == uuid) return i;
  return std::nullopt;
}

QString SstvStore::pictureProblem(const SstvImage& image) const {
  const QString path = pathOf(image);
  const QFileInfo info(path);
  // No own-form name and no regular file at the path both count as a lost picture.
  if (path.isEmpty() || !info.isFile()) return QStringLiteral("图片已丢失");
  {
    QMutexLocker lock(&readableMutex_);
    const auto known = readable_.constFind(path);
    // The cached verdict is reused only while the file's time and size match; a file rewritten
    // since is read again.
    if (known != readable_.cend() && known->modified == info.lastModified() && known->size == info.size()) {
      return known->ok ? QString() : QStringLiteral("图片已损坏，无法读取");
    }
  }
  // Read in full once: a damaged file can have a sound header and still not decode.
  QImage picture;
  // The full read runs without readableMutex_ held, so a slow read does not block lookups for
  // other files.
  const bool ok = QImageReader(path).read(&picture) && !picture.isNull();
  {
    QMutexLocker lock(&readableMutex_);
    readable_.insert(path, {info.lastModified(), info.size(), ok});
  }
  return ok ? QString() : QStringLiteral("图片已损坏，无法读取");
}

QString SstvStore::pictureProblem(const QString& id) const {
  const auto image = find(id);
  return image ? pictureProblem(*image) : QStringLiteral("图片已丢失");
}

QUrl SstvStore::fileUrlOf(const QString& id) const {
  const auto image = find(id);
  // Only a picture that currently reads in full gets a URL, so hasPicture is false for lost and
  // damaged files alike.
  return image && pictureProblem(*image).isEmpty() ? QUrl::fromLocalFile(pathOf(*image)) : QUrl();
}

void SstvStore::load() {
  // Called only from the constructor, before another thread can reach the store, so images_ is
  // used here without mutex_.
  QFile file(indexPath());
  bool damaged = false;
  if (file.open(QIODevice::ReadOnly)) {
    // The parser returns whatever entries it could take along with a damaged flag; both are kept.
    const SstvIndexRead read = parseSstvIndex(file.readAll());
    file.close();
    images_ = read.images;
    damaged = read.damaged;
  } else {
    // Missing, or something else in its place: the pictures themselves are still there.
    damaged = QFileInfo(indexPath()).exists() && !QFileInfo(indexPath()).isDir();
  }
  if (damaged) {
    // Keep the damaged file for a closer look.
    const QString aside = indexPath() + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(indexPath(), aside)) qWarning().noquote() << "SSTV gallery: cannot set aside" << indexPath();
  }
  // Every picture of the folder is listed: one the index lacks by its file time.
  bool found = false;
  // Only *.png files with the store's own naming are added; the first 36 characters of such a name
  // are the UUID text.
  QDirIterator it(dir_, {QStringLiteral("*.png")}, QDir::Files);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    if (!isSstvFileName(info.fileName())) continue;
    const QUuid id(info.fileName().left(36));
    // Files the index already lists are skipped, so each picture appears once.
    if (std::any_of(images_.cbegin(), images_.cend(), [&](const SstvImage& i) { return i.id == id; })) continue;
    // Only the header size is read; an unreadable file reports an invalid size, which max(0, …)
    // turns into 0×0.
    const QSize size = QImageReader(info.filePath()).size();
    images_.append({id, info.fileName(), QStringLiteral("未知模式"), info.lastModified().toUTC(),
                    std::max(0, size.width()), std::max(0, size.height())});
    found = true;
  }
  // An intact index with nothing new already matches the folder, so the file is not rewritten.
  if (!found && !damaged) return;
  // Newest first; stable_sort keeps the index's own order for equal times, and the appended files
  // fall into place by their file time.
  std::stable_sort(images_.begin(), images_.end(),
                   [](const SstvImage& a, const SstvImage& b) { return a.receivedAt > b.receivedAt; });
  writeIndexLocked();
}

// Expects mutex_ to be held by the caller, except in load().
bool SstvStore::writeIndexLocked() const {
  // The gallery goes on from memory; the log says why the file lags behind.
  const SaveResult saved = saveFile(indexPath(), sstvIndexJson(images_));
  if (!saved) qWarning().noquote() << "SSTV gallery: cannot write" << indexPath() << saved.error;
  return saved.ok();
}

void SstvStore::announce() {
  // images() locks mutex_ itself, so announce must be called after the caller's lock scope ends;
  // QMutex is not recursive.
  auto refresh = [this] {
    gallery_->reset(images());
    emit imagesChanged();
  };
  // decode may run on a pool thread; the gallery reset and the signal then run on the store's
  // thread through a queued call.
  if (QThread::currentThread() == thread()) {
    refresh();
  } else {
    QMetaObject::invokeMethod(this, refresh, Qt::QueuedConnection);
  }
}

std::optional<QImage> SstvStore::makeImage(std::span<const std::int32_t> pixels, int width, int height) {
  if (width < 1 || height < 1) return std::nullopt;
  // Computed in size_t, so a large width × height cannot overflow int before the size check.
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixels.size() < count) return std::nullopt;
  QImage image(width, height, QImage::Format_RGBA8888);
  if (image.isNull()) return std::nullopt;
  for (int y = 0; y < height; ++y) {
    auto* row = image.scanLine(y);
    const std::int32_t* src = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      // Example: 0x00FF8040 gives R 0xFF, G 0x80, B 0x40 with alpha forced to 0xFF; the top byte
      // is ignored.
      const auto v = static_cast<std::uint32_t>(src[x]);
      row[4 * x] = static_cast<uchar>((v >> 16) & 0xFF);
      row[4 * x + 1] = static_cast<uchar>((v >> 8) & 0xFF);
      row[4 * x + 2] = static_cast<uchar>(v & 0xFF);
      row[4 * x + 3] = 0xFF;
    }
  }
  return image;
}

SstvDecodeOutcome SstvStore::decode(const QByteArray& pcm) {
  // forcedVis_ is read once, so a change while the decode runs does not affect this decode.
  facade::SstvDecodeOutcome result = coreDecode(pcm, forcedVis_.load());
  if (!result.success) {
    // An empty core error is replaced by a generic failure message.
    return failure(result.error.empty() ? QStringLiteral("解码失败") : QString::fromStdString(result.error));
  }
  const auto picture = makeImage(result.pixels, result.width, result.height);
  if (!picture) return failure(QStringLiteral("无法生成图像"));
  SstvImage record{
      QUuid::createUuid(), QString(),    QString::fromStdString(result.modeName), QDateTime::currentDateTimeUtc(),
      result.width,        result.height};
  // With autoSave off the record has no file name and is neither written to disk nor listed.
  if (!autoSave_.load()) return {true, record, {}};
  record.fileName = sstvFileNameFor(record.id);
  // The PNG is written before the record is listed, so this path adds no index entry for a file
  // that failed to save.
  const SaveResult saved = saveFile(pathOf(record), [&picture](QIODevice& out) { return picture->save(&out, "PNG"); });
  if (!saved) {
    qWarning().noquote() << "SSTV gallery: cannot write" << pathOf(record) << saved.error;
    return failure(QStringLiteral("保存图片失败"));
  }
  {
    QMutexLocker lock(&mutex_);
    // Prepended, matching load()'s newest-first order.
    images_.prepend(record);
    writeIndexLocked();
  }
  announce();
  return {true, record, {}};
}

void SstvStore::decodeFile(const QString& path, QObject* context, DecodeDone done) {
  // The background step's result: a finished outcome, or otherFormat with the WAV reader's reason
  // kept for the fallback message.
  struct FirstStep {
    SstvDecodeOutcome outcome;
    bool otherFormat = false;
    QString wavReason;  // for a WAV file in an encoding our reader does not take
  };
  runInBackground(
      context,
      [this, path] {
        // The WAV read and, when it yields PCM, the whole decode both run on the pool thread.
        const AudioFileRead read = readAudioFileAsPcm16(path, CODEC_RATE, MAX_FILE_SECONDS, MAX_FILE_BYTES);
        if (read.otherFormat) return FirstStep{{}, true, read.error};
        return FirstStep{read.pcm ? decode(*read.pcm) : unreadable(read.error), false, {}};
      },
      [this, path, context, done](const FirstStep& first) {
        if (first.otherFormat) {
          decodeOtherFormat(path, first.wavReason, context, done);
        } else {
          done(first.outcome);
        }
      });
}

void SstvStore::decodeOtherFormat(const QString& path, const QString& wavReason, QObject* context, DecodeDone done) {
  // context is held as a QPointer: when it is gone by the time the system decoder answers, done is
  // never called.
  const auto answer = [this, context = QPointer<QObject>(context), wavReason, done](AudioDecodeResult result) {
    if (!context) return;
    if (!result.audio) {
      // A too-long file gets its own message instead of either reader's reason.
      if (result.tooLong) return done(unreadable(audioTooLongMessage(MAX_FILE_SECONDS)));
      // Neither reader takes the file: our WAV reader's reason is the more exact one.
      return done(unreadable(wavReason.isEmpty() ? result.error : wavReason));
    }
    // Conversion and decode go back to the pool, and done receives the outcome through
    // runInBackground with the same context.
    runInBackground(
        context.data(),
        [this, audio = std::move(*result.audio)] {
          const AudioFileRead read = decodedAudioAsPcm16(audio, CODEC_RATE, MAX_FILE_SECONDS);
          return read.pcm ? decode(*read.pcm) : unreadable(read.error);
        },
        done);
  };
  audioDecoder_->decode(path, facade::SstvBridge::SAMPLE_RATE, MAX_FILE_SECONDS, answer);
}

std::optional<QImage> SstvStore::previewImage(const QByteArray& pcm) {
  const facade::SstvDecodeOutcome result = coreDecode(pcm, forcedVis_.load());
  if (!result.success) return std::nullopt;
  return makeImage(result.pixels, result.width, result.height);
}

void SstvStore::remove(const SstvImage& image) {
  // Only a file named like our own pictures, inside our folder, is ever removed.
  const QString path = pathOf(image);
  // A failed removal is ignored; the record is dropped either way.
  if (!path.isEmpty()) QFile::remove(path);
  {
    QMutexLocker lock(&mutex_);
    // removeIf drops every record with that id, and the index is rewritten under the same lock.
    images_.removeIf([&](const SstvImage& i) { return i.id == image.id; });
    writeIndexLocked();
  }
  announce();
}

void SstvStore::remove(const QString& id) {
  if (const auto image = find(id)) remove(*image);
}

bool SstvStore::copyPicture(const QString& id, const QUrl& target) const {
  const auto image = find(id);
  QFile source(image ? pathOf(*image) : QString());
  // No record, no own file name, or a file that does not open all give false.
  if (source.fileName().isEmpty() || !source.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = source.readAll();
  // A read error partway gives false rather than writing a partial copy.
  if (source.error() != QFileDevice::NoError) return false;
  return saveFile(target.isLocalFile() ? target.toLocalFile() : target.toString(), bytes).ok();
}

bool SstvStore::handToTransmit(const QString& id) {
  const auto image = find(id);
  const QString path = image ? pathOf(*image) : QString();
  QImage picture;
  if (!path.isEmpty()) picture.load(path);
  // A failed read clears the slot rather than leaving an older picture to be taken.
  txSourceImage_ = picture.isNull() ? std::nullopt : std::optional<QImage>(picture);
  return txSourceImage_.has_value();
}

// The slot hands over once: a second call returns nothing until handToTransmit or setTxSourceImage
// fills it again.
std::optional<QImage> SstvStore::takeTxSourceImage() { return std::exchange(txSourceImage_, std::nullopt); }

}  // namespace velkor::app
