/*
 * Drives the SSTV transmit screen: holds the chosen picture and mode, encodes the picture to PCM
 * on the thread pool, plays it through its own SstvPlayer and moves a timer-driven progress
 * estimate. Each encode takes a new encodeGeneration_; disappear and the destructor bump it, so
 * finishEncode drops a late result. The last PCM and its mode are cached for WAV export and
 * cleared whenever the picture or mode changes. rgbPixels first shrinks large pictures by block
 * averaging in binned, then smoothly scales them to the mode's exact size.
 */
#include "app/sstv/sstv_tx_model.h"

#include <algorithm>

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QVariantMap>

#include "app/platform/background_work.h"
#include "app/platform/checked_save.h"
#include "app/sstv/sstv_store.h"
#include "app/sstv/wav_audio.h"

namespace velkor::app {

namespace {

// Modes with visCode 0 are left out, so 0 can stand for no choice in modeVis_ and appear()
// replaces it.
std::vector<facade::SstvModeInfo> listedModes() {
  std::vector<facade::SstvModeInfo> modes = facade::SstvBridge::modes();
  std::erase_if(modes, [](const facade::SstvModeInfo& m) { return m.visCode == 0; });
  return modes;
}

// Truncates toward zero: 36.9 s shows as 36.
qint64 wholeSeconds(double s) { return static_cast<qint64>(s); }

}  // namespace

SstvTxModel::SstvTxModel(QObject* parent) : SstvTxModel(SstvStore::shared(), parent) {}

SstvTxModel::SstvTxModel(SstvStore& store, QObject* parent)
    : QObject(parent), store_(store), modes_(listedModes()), status_(QStringLiteral("选择一张图片开始")) {
  progressTimer_.setInterval(PROGRESS_TICK_MS);
  connect(&progressTimer_, &QTimer::timeout, this,
          [this] { setProgress(std::min(progress_ + 0.5 / progressDuration_, 1.0)); });
  // The player's state change is forwarded as the model's own playing and main-button signals.
  connect(&player_, &SstvPlayer::isPlayingChanged, this, [this] {
    emit isPlayingChanged();
    emit mainButtonChanged();
  });
}

// Bumping the generation makes finishEncode drop the result of any encode still running.
SstvTxModel::~SstvTxModel() { ++encodeGeneration_; }

QVariantList SstvTxModel::modes() const {
  QVariantList rows;
  for (const facade::SstvModeInfo& m : modes_) {
    rows.append(QVariantMap{{"visCode", m.visCode},
                            {"label", QStringLiteral("%1 · %2×%3 · %4s")
                                          .arg(QString::fromStdString(m.name))
                                          .arg(m.width)
                                          .arg(m.height)
                                          .arg(wholeSeconds(m.frameSeconds))}});
  }
  return rows;
}

// -1 when modeVis_ is not among the listed modes, as with 0 before appear().
int SstvTxModel::modeIndex() const {
  for (std::size_t i = 0; i < modes_.size(); ++i)
    if (modes_[i].visCode == modeVis_) return static_cast<int>(i);
  return -1;
}

void SstvTxModel::setModeVis(int vis) {
  if (modeVis_ == vis) return;
  modeVis_ = vis;
  // The cached PCM was encoded for the old mode, so it is dropped.
  clearCache();
  emit modeVisChanged();
}

std::optional<facade::SstvModeInfo> SstvTxModel::selectedMode() const {
  for (const facade::SstvModeInfo& m : modes_)
    if (m.visCode == modeVis_) return m;
  return std::nullopt;
}

QString SstvTxModel::mainButtonText() const {
  if (isEncoding_) return QStringLiteral("编码中…");
  return player_.isPlaying() ? QStringLiteral("停止发射") : QStringLiteral("开始发射");
}

QString SstvTxModel::cacheText() const {
  if (!lastMode_) return {};
  return QStringLiteral("当前缓存：%1 · %2 秒")
      .arg(QString::fromStdString(lastMode_->name))
      .arg(wholeSeconds(lastMode_->frameSeconds));
}

QString SstvTxModel::fileNamePart(const QString& name) {
  QString out = name;
  for (QChar& c : out) {
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20) c = u'-';
  }
  return out;
}

QString SstvTxModel::suggestedWavName() const {
  const QString mode = lastMode_ ? QString::fromStdString(lastMode_->name) : QString();
  return QStringLiteral("Velkor-SSTV-%1-%2.wav").arg(fileNamePart(mode)).arg(QDateTime::currentSecsSinceEpoch());
}

void SstvTxModel::appear() {
  // The first showing picks the first listed mode; an empty list leaves 0.
  if (modeVis_ == 0) setModeVis(modes_.empty() ? 0 : modes_.front().visCode);
  // The gallery's hand-over is taken once, so showing the screen again does not load the same
  // picture twice.
  if (auto handed = store_.takeTxSourceImage()) {
    setImage(*handed, QStringLiteral("已从图库选入，确认模式后开始发射"));
  }
}

void SstvTxModel::disappear() {
  if (isEncoding_) {
    // The late result finds a newer generation and is dropped.
    ++encodeGeneration_;
    setEncoding(false);
    setStatus(QStringLiteral("已停止"));
  }
  // Playback and progress stop whenever the screen is left, encoding or not.
  stopProgress();
  player_.stop();
}

bool SstvTxModel::loadImageFile(const QUrl& url) {
  QImageReader reader(url.isLocalFile() ? url.toLocalFile() : url.toString());
  reader.setAutoTransform(true);
  // A camera's photo is read straight at a size that still holds every mode's picture
  // with room for smooth scaling: whole, it may pass the reader's allocation limit.
  if (const QSize size = reader.size(); size.isValid()) {
    // Scaled by the shorter side: a 4000×3000 photo with a limit of 1000 gives factor 1/3 and is
    // read at 1333×1000; smaller pictures keep their size.
    const double factor = static_cast<double>(MAX_READ_SIDE) / std::min(size.width(), size.height());
    // expandedTo keeps a very narrow picture at least 1 pixel on each side.
    if (factor < 1.0) reader.setScaledSize((QSizeF(size) * factor).toSize().expandedTo(QSize(1, 1)));
  }
  const QImage picture = reader.read();
  if (picture.isNull()) {
    setStatus(QStringLiteral("无法读取图片：") + reader.errorString());
    return false;
  }
  setImage(picture, QStringLiteral("图片已就绪，确认模式后开始发射"));
  return true;
}

void SstvTxModel::setImage(const QImage& image, const QString& status) {
  image_ = image;
  // A new picture drops the PCM encoded from the old one.
  clearCache();
  emit imageChanged();
  setStatus(status);
}

void SstvTxModel::toggle() {
  // Ignored while encoding, so the button cannot start a second encode.
  if (isEncoding_) return;
  if (player_.isPlaying()) {
    stopTransmission(QStringLiteral("已停止"));
  } else {
    encodeAndPlay();
  }
}

void SstvTxModel::encodeAndPlay() {
  if (image_.isNull() || isEncoding_) return;
  std::optional<facade::SstvModeInfo> mode = selectedMode();
  // A mode that is not listed falls back to the first listed mode.
  if (!mode && !modes_.empty()) mode = modes_.front();
  if (!mode) return;
  setEncoding(true);
  setStatus(QStringLiteral("正在编码…"));
  // The incremented number is captured by the result handler; finishEncode compares it with the
  // current one.
  const quint64 generation = ++encodeGeneration_;
  runInBackground(
      this,
      [image = image_, mode = *mode] {
        const std::vector<std::int32_t> pixels = rgbPixels(image, mode.width, mode.height);
        std::vector<std::uint8_t> bytes;
        // The encoder is skipped when pixel conversion failed; the second flag tells that case
        // apart from an encoder that returns no bytes.
        if (!pixels.empty()) bytes = facade::SstvBridge::encodePcm(pixels, mode.width, mode.height, mode.visCode, 0.0);
        return std::make_pair(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
            pixels.empty());
      },
      [this, generation, mode = *mode](std::pair<QByteArray, bool> result) {
        finishEncode(generation, mode, std::move(result.first), result.second);
      });
}

void SstvTxModel::finishEncode(quint64 generation, facade::SstvModeInfo mode, QByteArray pcm, bool pixelsFailed) {
  // A result from an encode that was stopped or superseded changes nothing.
  if (generation != encodeGeneration_) return;
  setEncoding(false);
  if (pixelsFailed) {
    setStatus(QStringLiteral("图片转换失败"));
    return;
  }
  if (pcm.isEmpty()) {
    setStatus(QStringLiteral("该模式暂不支持编码"));
    return;
  }
  // Cached before playing, so the PCM can be exported even when playback fails to start.
  lastPcm_ = pcm;
  lastMode_ = mode;
  emit cacheChanged();
  const QString name = QString::fromStdString(mode.name);
  // The completion is queued by the player and may arrive late; the QPointer check skips it when
  // the model is gone.
  QPointer<SstvTxModel> self(this);
  const bool started = player_.play(pcm, facade::SstvBridge::sampleRate(), [self](const QString& failure) {
    if (!self) return;
    self->stopProgress();
    if (!failure.isEmpty()) {
      self->setStatus(QStringLiteral("发射中断：") + failure);
      return;
    }
    // A normal end snaps progress to 1.0, since the timer only estimates it.
    self->setProgress(1.0);
    self->setStatus(QStringLiteral("发射完成"));
  });
  if (!started) {
    setStatus(QStringLiteral("无法发射：") + player_.lastError());
    return;
  }
  setStatus(QStringLiteral("正在发射 %1…").arg(name));
  startProgress(mode.frameSeconds);
}

void SstvTxModel::startProgress(double duration) {
  setProgress(0.0);
  progressTimer_.stop();
  // !(duration > 0) also rejects NaN; without a usable duration the bar stays at 0.
  if (!(duration > 0)) return;
  progressDuration_ = duration;
  progressTimer_.start();
}

void SstvTxModel::stopProgress() { progressTimer_.stop(); }

void SstvTxModel::stopTransmission(const QString& status) {
  player_.stop();
  stopProgress();
  setStatus(status);
}

void SstvTxModel::clearCache() {
  // Emits only when something was cached.
  if (!lastPcm_ && !lastMode_) return;
  lastPcm_.reset();
  lastMode_.reset();
  emit cacheChanged();
}

bool SstvTxModel::exportWav(const QUrl& url) {
  // Without a cached encode nothing is exported and the status is left as it is.
  if (!lastPcm_ || !lastMode_) return false;
  const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
  // Header and samples written apart: no 28 MB copy of the samples.
  const SaveResult saved = saveFile(path, [this](QIODevice& out) {
    // The header is built from the PCM length and the bridge's sample rate.
    const QByteArray header = wavHeader(lastPcm_->size(), facade::SstvBridge::sampleRate());
    return out.write(header) == header.size() && out.write(*lastPcm_) == lastPcm_->size();
  });
  if (!saved) {
    setStatus(QStringLiteral("导出失败：") + saved.error);
    return false;
  }
  setStatus(QStringLiteral("已导出 ") + QFileInfo(path).fileName());
  return true;
}

namespace {

// Averages fx × fy blocks of premultiplied pixels: a large photo shrinks to near the mode's
// size in one cheap pass before the smooth scaling, which is slow on large pictures.
QImage binned(const QImage& image, int fx, int fy) {
  // Integer division drops the right and bottom remainder: 1001×751 with fx = fy = 2 gives
  // 500×375.
  const int w = image.width() / fx, h = image.height() / fy;
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};
  // One output row of sums, four per output pixel in the order alpha, red, green, blue, reset for
  // each output row.
  std::vector<std::uint32_t> acc(static_cast<std::size_t>(w) * 4);
  // The pixels per block and the divisor of every average; fx 3 and fy 2 give 6.
  const std::uint32_t n = static_cast<std::uint32_t>(fx * fy);
  for (int y = 0; y < h; ++y) {
    std::fill(acc.begin(), acc.end(), 0u);
    for (int sy = y * fy; sy < (y + 1) * fy; ++sy) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
      for (int x = 0; x < w; ++x) {
        std::uint32_t* a = &acc[static_cast<std::size_t>(x) * 4];
        for (int sx = x * fx; sx < (x + 1) * fx; ++sx) {
          const QRgb p = row[sx];
          // Reads each pixel as a QRgb; both formats rgbPixels passes in are 4 bytes per pixel.
          a[0] += qAlpha(p);
          a[1] += qRed(p);
          a[2] += qGreen(p);
          a[3] += qBlue(p);
        }
      }
    }
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::uint32_t* a = &acc[static_cast<std::size_t>(x) * 4];
      // qRgba takes red, green, blue and then alpha, while acc keeps alpha first.
      dst[x] = qRgba(static_cast<int>(a[1] / n), static_cast<int>(a[2] / n), static_cast<int>(a[3] / n),
                     static_cast<int>(a[0] / n));
    }
  }
  return out;
}

}  // namespace

std::vector<std::int32_t> SstvTxModel::rgbPixels(const QImage& image, int width, int height) {
  if (width < 1 || height < 1 || image.isNull()) return {};
  // Premultiplied, so transparent parts carry black once the alpha is dropped; an opaque
  // photo (RGB32, as decoded JPEGs come) is read as it is, without a copy.
  QImage source =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Bin factors: a 1333×1000 picture for a 320×256 mode gives fx 4 and fy 3, binned to 333×333,
  // then smoothly scaled to 320×256.
  const int fx = std::max(1, source.width() / width), fy = std::max(1, source.height() / height);
  // Binning is done only when at least one factor is above 1.
  if (fx * fy > 1) source = binned(source, fx, fy);
  const QImage scaled = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // A result of any other size counts as a failure, which the caller reports as a conversion
  // failure.
  if (scaled.isNull() || scaled.width() != width || scaled.height() != height) return {};
  std::vector<std::int32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
    std::int32_t* dst = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    // Alpha is dropped, leaving 0xRRGGBB, the layout the store's makeImage reads back.
    for (int x = 0; x < width; ++x) dst[x] = static_cast<std::int32_t>(row[x] & 0xFFFFFF);
  }
  return out;
}

void SstvTxModel::setStatus(const QString& s) {
  if (status_ == s) return;
  status_ = s;
  emit statusChanged();
}

void SstvTxModel::setEncoding(bool v) {
  if (isEncoding_ == v) return;
  isEncoding_ = v;
  emit isEncodingChanged();
  emit mainButtonChanged();
}

void SstvTxModel::setProgress(double v) {
  if (progress_ == v) return;
  progress_ = v;
  emit progressChanged();
}

}  // namespace velkor::app
