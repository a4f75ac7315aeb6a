/*
 * Turns a user's audio file, or the system decoder's samples, into 16-bit PCM at a target rate and
 * refuses files over the byte or length limit. A file with a RIFF/WAVE header goes through
 * readWav. Anything else comes back flagged `otherFormat`, for the caller to decode and pass to
 * `decodedAudioAsPcm16`.
 */
#include "app/sstv/audio_file.h"

#include <cmath>

#include <QFile>

#include "app/sstv/sstv_audio.h"
#include "app/sstv/wav_audio.h"

namespace velkor::app {

namespace {

// Bytes 0–3 must be "RIFF" and 8–11 "WAVE"; bytes 4–7 hold the chunk size and are not checked.
bool isRiffWave(const QByteArray& head) { return head.startsWith("RIFF") && head.mid(8, 4) == "WAVE"; }

AudioFileRead pcm16Of(std::span<const float> samples, double rate, double targetRate) {
  QByteArray pcm;
  SstvAudio::resampleToPcm16(samples, rate, targetRate, pcm);
  // An empty conversion result is reported as too short.
  if (pcm.isEmpty()) return {std::nullopt, QStringLiteral("音频过短")};
  return {pcm, {}};
}

}  // namespace

QString audioTooLongMessage(double maxSeconds) {
  return QStringLiteral("音频过长（超过 %1 分钟），请截取包含图像的一段再解码").arg(std::lround(maxSeconds / 60.0));
}

AudioFileRead readAudioFileAsPcm16(const QString& path, double targetRate, double maxSeconds, qint64 maxBytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("无法打开文件")};
  if (file.size() > maxBytes) return {std::nullopt, QStringLiteral("文件过大")};
  // Another format is not read into memory here: the system's decoder streams it.
  if (const QByteArray head = file.peek(12); head.size() == 12 && !isRiffWave(head)) return {std::nullopt, {}, true};
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {std::nullopt, QStringLiteral("读取文件出错")};
  // Judged from the header before decoding, so a long file is refused without being converted.
  if (const auto seconds = wavDurationSeconds(bytes); seconds && *seconds > maxSeconds)
    return {std::nullopt, audioTooLongMessage(maxSeconds)};
  WavReadResult wav = readWav(bytes);
  if (!wav.audio) {
    // A file too short to tell is the system decoder's to judge, with no reason of ours.
    const bool notWav = wav.otherFormat && !isRiffWave(bytes);
    return {std::nullopt, notWav ? QString() : wav.error, wav.otherFormat};
  }
  return pcm16Of(wav.audio->samples, wav.audio->sampleRate, targetRate);
}

AudioFileRead decodedAudioAsPcm16(const DecodedAudio& audio, double targetRate, double maxSeconds) {
  if (!(audio.sampleRate > 0)) return {std::nullopt, QStringLiteral("音频采样率无效")};
  // At 44 100 Hz with a 600 s limit, more than 26 460 000 samples is too long.
  if (static_cast<double>(audio.samples.size()) > maxSeconds * audio.sampleRate)
    return {std::nullopt, audioTooLongMessage(maxSeconds)};
  return pcm16Of(audio.samples, audio.sampleRate, targetRate);
}

}  // namespace velkor::app
