#pragma once
// An audio file chosen by the user, as mono 16-bit PCM at a target rate: WAV through our
// own reader, resampled by linear interpolation; other formats are left to the system's
// decoder (see AudioFileDecoder), whose samples are brought to PCM here as well. Files
// longer than `maxSeconds` or larger than `maxBytes` are refused before they are converted.
// Every failure carries a Chinese reason. Safe on any thread.

#include <optional>

#include <QByteArray>
#include <QString>

#include "app/platform/audio_file_decoder.h"

namespace velkor::app {

struct AudioFileRead {
  std::optional<QByteArray> pcm;
  QString error;
  // Not a WAV file our reader takes, yet possibly audio: one for the system's decoder.
  // `error` then holds the reader's reason for a WAV file in an encoding it does not take.
  bool otherFormat = false;
};

AudioFileRead readAudioFileAsPcm16(const QString& path, double targetRate, double maxSeconds, qint64 maxBytes);

// Samples from the system's decoder as PCM at `targetRate`, with the same length limit.
AudioFileRead decodedAudioAsPcm16(const DecodedAudio& audio, double targetRate, double maxSeconds);

// "音频过长（超过 N 分钟）…": the reason given for a file past the length limit.
QString audioTooLongMessage(double maxSeconds);

}  // namespace velkor::app
