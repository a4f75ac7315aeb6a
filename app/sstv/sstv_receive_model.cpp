/*
 * Drives the SSTV receive screen: SstvAudio records, a QTimer snapshots the recording every
 * PREVIEW_INTERVAL_MS and decodes the snapshot in the background as a preview, and stopping hands
 * the whole recording to the store's decode. Imported files go through SstvStore::decodeFile, and
 * both final paths end in showOutcome, which sets the status text and reloads the saved picture.
 * Background work receives the store pointer and copied PCM, and its results come back through
 * runInBackground with this model as context.
 */
#include "app/sstv/sstv_receive_model.h"

#include <QVariantMap>

#include "app/platform/background_work.h"
#include "core/facade/sstv_bridge.h"

namespace velkor::app {

SstvReceiveModel::SstvReceiveModel(QObject* parent) : SstvReceiveModel(SstvStore::shared(), parent) {}

SstvReceiveModel::SstvReceiveModel(SstvStore& store, QObject* parent)
    : QObject(parent), store_(store), status_(QStringLiteral("空闲")) {
  // Minutes to seconds: the recorder's cap matches the codec's longest recording, and SstvAudio
  // reports reaching it through endedEarly.
  audio_.setMaxSeconds(60.0 * facade::SstvBridge::MAX_RECORDING_MINUTES);
  previewTimer_.setInterval(PREVIEW_INTERVAL_MS);
  connect(&previewTimer_, &QTimer::timeout, this, &SstvReceiveModel::previewTick);
  connect(&audio_, &SstvAudio::isRecordingChanged, this, &SstvReceiveModel::recordingChanged);
  connect(&audio_, &SstvAudio::elapsedChanged, this, &SstvReceiveModel::elapsedTextChanged);
  connect(&audio_, &SstvAudio::endedEarly, this, [this](const QString& reason) {
    // Acted on only while still recording, so a stop that already ran stopAndDecode is not decoded
    // twice; the reason is appended to the status in full-width parentheses.
    if (audio_.isRecording()) stopAndDecode(QStringLiteral("（%1）").arg(reason));
  });
}

SstvReceiveModel::~SstvReceiveModel() { audio_.cancel(); }

QString SstvReceiveModel::recordButtonText() const {
  return audio_.isRecording() ? QStringLiteral("停止并解码") : QStringLiteral("开始接收");
}

QString SstvReceiveModel::elapsedText() const { return QStringLiteral("已录 %1 秒").arg(audio_.elapsed(), 0, 'f', 1); }

QVariantList SstvReceiveModel::modeOptions() const {
  // The automatic row carries visCode 0, the same value modeOptionIndex falls back to.
  QVariantList rows{QVariantMap{{"visCode", 0}, {"label", QStringLiteral("自动识别（VIS）")}}};
  for (const facade::SstvModeInfo& m : facade::SstvBridge::modes()) {
    rows.append(QVariantMap{
        {"visCode", m.visCode},
        {"label", QStringLiteral("%1 · %2×%3").arg(QString::fromStdString(m.name)).arg(m.width).arg(m.height)}});
  }
  return rows;
}

int SstvReceiveModel::modeOptionIndex() const {
  const QVariantList rows = modeOptions();
  // The list is rebuilt on each call; a forcedVis that matches no row gives index 0, the automatic
  // row.
  for (qsizetype i = 0; i < rows.size(); ++i)
    if (rows[i].toMap().value("visCode").toInt() == store_.forcedVis()) return static_cast<int>(i);
  return 0;
}

void SstvReceiveModel::appear(const QVariant& presetModeName, bool autoStart) {
  // An undefined or null preset, or a name no mode has exactly, leaves the store's forced mode
  // unchanged.
  if (presetModeName.isValid() && !presetModeName.isNull()) {
    const std::string name = presetModeName.toString().toStdString();
    for (const facade::SstvModeInfo& m : facade::SstvBridge::modes()) {
      if (m.name == name) {
        store_.setForcedVis(m.visCode);
        break;
      }
    }
  }
  // Guarded so showing the screen again while recording does not restart the recorder.
  if (autoStart && !audio_.isRecording()) startRecording();
}

void SstvReceiveModel::disappear() {
  previewTimer_.stop();
  audio_.cancel();
}

void SstvReceiveModel::toggleRecording() {
  if (audio_.isRecording()) {
    stopAndDecode(QString());
  } else {
    startRecording();
  }
}

void SstvReceiveModel::startRecording() {
  if (!audio_.start()) {
    // Say so rather than claim to be receiving while nothing records.
    setStatus(QStringLiteral("无法开始接收：") + audio_.lastError());
    return;
  }
  setStatus(QStringLiteral("正在接收…（每 12 秒预览一次）"));
  previewTimer_.start();
}

void SstvReceiveModel::stopAndDecode(const QString& note) {
  previewTimer_.stop();
  // The timer is stopped before taking the recording, so no new preview starts on audio that is
  // being decoded for good.
  const QByteArray pcm = audio_.stop();
  setStatus(QStringLiteral("解码中…") + note);
  // The background lambda captures the store and the PCM, not this model.
  SstvStore* store = &store_;
  runInBackground(
      this, [store, pcm] { return store->decode(pcm); },
      [this, note](SstvDecodeOutcome outcome) { showOutcome(outcome, note); });
}

void SstvReceiveModel::previewTick() {
  const std::optional<QByteArray> pcm = audio_.snapshotData();
  // An empty snapshot skips this tick without starting any work.
  if (!pcm) return;
  SstvStore* store = &store_;
  runInBackground(
      this, [store, pcm = *pcm] { return store->previewImage(pcm); },
      [this](std::optional<QImage> image) {
        // A preview that fails to decode keeps the previous picture and status.
        if (!image) return;
        setLastImage(*image);
        setStatus(QStringLiteral("接收中，已预览当前进度"));
      });
}

void SstvReceiveModel::decodeFile(const QUrl& url) {
  if (url.isEmpty()) return;
  setStatus(QStringLiteral("正在读取音频文件…"));
  // A non-file URL is handed on as its string form.
  const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
  store_.decodeFile(path, this, [this](const SstvDecodeOutcome& outcome) { showOutcome(outcome, QString()); });
}

void SstvReceiveModel::showOutcome(const SstvDecodeOutcome& outcome, const QString& note) {
  if (!outcome.success) {
    setStatus(QStringLiteral("解码失败：") + outcome.message + note);
    return;
  }
  const SstvImage& r = outcome.image;
  setStatus(QStringLiteral("解码成功：%1 %2×%3").arg(r.modeName).arg(r.width).arg(r.height) + note);
  const QString path = store_.pathOf(r);
  QImage picture;
  // With no own file name pathOf is empty and a null image is set, so hasImage turns false.
  if (!path.isEmpty()) picture.load(path);
  setLastImage(picture);
}

void SstvReceiveModel::setStatus(const QString& s) {
  if (status_ == s) return;
  status_ = s;
  emit statusChanged();
}

void SstvReceiveModel::setLastImage(const QImage& image) {
  // Emits on every call, even for an equal image, unlike setStatus.
  lastImage_ = image;
  emit lastImageChanged();
}

}  // namespace velkor::app
