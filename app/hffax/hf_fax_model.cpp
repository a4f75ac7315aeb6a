/*
 * Drives the HF fax screen. toggleRecording starts the recorder or stops it. Stopping, by hand or
 * when the recorder ends early, hands the PCM to decode. decode runs the core bridge on the thread
 * pool, and back on the GUI thread it turns the outcome into the picture, its info line and a
 * status. The status text carries both progress and errors. save writes the shown picture as a
 * time-stamped PNG into the save folder.
 */
#include "app/hffax/hf_fax_model.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include "app/platform/background_work.h"
#include "app/platform/checked_save.h"
#include "app/sstv/sstv_store.h"
#include "core/facade/hf_fax_bridge.h"

namespace velkor::app {

namespace {

// Falls back to the home folder when the system reports no Pictures location, which comes back as
// an empty path.
QString defaultSaveFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return pictures.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation) : pictures;
}

}  // namespace

HfFaxModel::HfFaxModel(QObject* parent)
    : QObject(parent), status_(QStringLiteral("空闲")), saveFolder_(defaultSaveFolder()) {
  // The recorder's cap is in seconds, derived from the bridge's limit in minutes.
  audio_.setMaxSeconds(60.0 * facade::HfFaxBridge::MAX_RECORDING_MINUTES);
  connect(&audio_, &SstvAudio::isRecordingChanged, this, &HfFaxModel::recordingChanged);
  connect(&audio_, &SstvAudio::elapsedChanged, this, &HfFaxModel::elapsedTextChanged);
  // The isRecording check keeps an early end from stopping a recording that has already stopped.
  // The reason is shown in parentheses after the decoding status.
  connect(&audio_, &SstvAudio::endedEarly, this, [this](const QString& reason) {
    if (audio_.isRecording()) stopAndDecode(QStringLiteral("（%1）").arg(reason));
  });
}

// Cancelling stops the recorder without decoding what it holds.
HfFaxModel::~HfFaxModel() { audio_.cancel(); }

void HfFaxModel::setStartImmediately(bool on) {
  if (startImmediately_ == on) return;
  startImmediately_ = on;
  emit startImmediatelyChanged();
}

void HfFaxModel::setSaveFolder(const QString& folder) {
  if (saveFolder_ == folder) return;
  saveFolder_ = folder;
  emit saveFolderChanged();
}

QString HfFaxModel::recordButtonText() const {
  return audio_.isRecording() ? QStringLiteral("停止并解码") : QStringLiteral("开始接收");
}

QString HfFaxModel::elapsedText() const { return QStringLiteral("已录 %1 秒").arg(audio_.elapsed(), 0, 'f', 1); }

void HfFaxModel::toggleRecording() {
  if (audio_.isRecording()) {
    stopAndDecode(QString());
    return;
  }
  if (!audio_.start()) {
    setStatus(QStringLiteral("无法开始接收：") + audio_.lastError());
    return;
  }
  setStatus(QStringLiteral("正在接收…"));
}

void HfFaxModel::disappear() { audio_.cancel(); }

void HfFaxModel::stopAndDecode(const QString& note) {
  const QByteArray pcm = audio_.stop();
  setStatus(QStringLiteral("解码中…") + note);
  decode(pcm);
}

void HfFaxModel::decode(const QByteArray& pcm) {
  // The switch is read here and copied into the worker. Flipping it during a decode affects only
  // the next decode.
  const bool immediately = startImmediately_;
  runInBackground(
      this,
      [pcm, immediately] {
        return facade::HfFaxBridge::decodePcm(
            {reinterpret_cast<const std::uint8_t*>(pcm.constData()), static_cast<std::size_t>(pcm.size())},
            immediately);
      },
      [this](facade::HfFaxDecodeOutcome outcome) {
        if (!outcome.success) {
          setStatus(QStringLiteral("解码失败：") + QString::fromStdString(outcome.error));
          return;
        }
        const auto picture = SstvStore::makeImage(outcome.pixels, outcome.width, outcome.height);
        if (!picture) {
          setStatus(QStringLiteral("生成图像失败"));
          return;
        }
        image_ = *picture;
        info_ = infoText(outcome);
        emit imageChanged();
        setStatus(QStringLiteral("解码成功"));
      });
}

QString HfFaxModel::infoText(const facade::HfFaxDecodeOutcome& outcome) {
  return QStringLiteral("%1×%2 · %3 · 平移 %4 px")
      .arg(outcome.width)
      .arg(outcome.height)
      .arg(outcome.aligned ? QStringLiteral("已对齐") : QStringLiteral("未对齐"))
      .arg(outcome.shiftPixels);
}

bool HfFaxModel::save() {
  if (image_.isNull()) return false;
  if (!QDir().mkpath(saveFolder_)) {
    setStatus(QStringLiteral("保存失败：无法创建文件夹 ") + saveFolder_);
    return false;
  }
  const QString name = QStringLiteral("Velkor-HF传真-%1.png")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  const QString path = QDir(saveFolder_).filePath(name);
  // The picture is written through saveFile. Success is reported only when the encoder and the
  // commit both succeed.
  if (const SaveResult saved = saveFile(path, [this](QIODevice& out) { return image_.save(&out, "PNG"); }); !saved) {
    setStatus(QStringLiteral("保存失败：") + saved.error);
    return false;
  }
  setStatus(QStringLiteral("已保存到 ") + QDir::toNativeSeparators(path));
  return true;
}

void HfFaxModel::setStatus(const QString& s) {
  // Skips the signal when the text is unchanged.
  if (status_ == s) return;
  status_ = s;
  emit statusChanged();
}

}  // namespace velkor::app
