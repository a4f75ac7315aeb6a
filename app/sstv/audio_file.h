#pragma once
// An audio file chosen by the user, as mono 16-bit PCM at a target rate: WAV through our
// own reader, resampled by linear interpolation. Files longer than `maxSeconds` or larger
// than `maxBytes` are refused before they are converted. Every failure carries a Chinese
// reason. Safe on any thread.

#include <QByteArray>
#include <QString>
#include <optional>

namespace velkor::app {

struct AudioFileRead {
    std::optional<QByteArray> pcm;
    QString error;
};

AudioFileRead readAudioFileAsPcm16(const QString& path, double targetRate, double maxSeconds, qint64 maxBytes);

}  // namespace velkor::app
