#include "app/sstv/audio_file.h"

#include "app/sstv/sstv_audio.h"
#include "app/sstv/wav_audio.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace velkor::app {

AudioFileRead readAudioFileAsPcm16(const QString& path, double targetRate, double maxSeconds, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("无法打开文件")};
    if (file.size() > maxBytes) return {std::nullopt, QStringLiteral("文件过大")};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {std::nullopt, QStringLiteral("读取文件出错")};
    if (const auto seconds = wavDurationSeconds(bytes); seconds && *seconds > maxSeconds) {
        return {std::nullopt, QStringLiteral("音频过长（超过 %1 分钟），请截取包含图像的一段再解码")
                                  .arg(std::lround(maxSeconds / 60.0))};
    }
    WavReadResult wav = readWav(bytes);
    if (!wav.audio) return {std::nullopt, wav.error};
    QByteArray pcm;
    SstvAudio::resampleToPcm16(wav.audio->samples, wav.audio->sampleRate, targetRate, pcm);
    if (pcm.isEmpty()) return {std::nullopt, QStringLiteral("音频过短")};
    return {pcm, {}};
}

}  // namespace velkor::app
