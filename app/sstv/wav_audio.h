#pragma once
// RIFF/WAVE files in and out. The reader takes integer PCM of 8, 16, 24 or 32 bits and
// IEEE float of 32 or 64 bits, plain or in the extensible header, any channel count (of
// which channel 0 is read), and answers every malformed file with a Chinese reason. A
// data chunk that runs past the end of the file (a recording cut short) is read as far as
// whole frames go. The writer produces the canonical 44-byte header for mono 16-bit PCM.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "app/platform/audio_file_decoder.h"

namespace velkor::app {

// Mono samples at their rate, as the system's decoder gives them too.
using WavAudio = DecodedAudio;

struct WavReadResult {
  std::optional<WavAudio> audio;
  QString error;             // set when audio is empty
  bool otherFormat = false;  // not RIFF/WAVE, or an encoding this reader does not take
};

WavReadResult readWav(const QByteArray& bytes);

// Seconds of audio a WAV file holds, from its header alone; none when it is not a WAV
// file the reader takes.
std::optional<double> wavDurationSeconds(const QByteArray& bytes);

// The file bytes of mono 16-bit PCM at `sampleRate`: the 44-byte header, then `pcm` as is.
QByteArray wavData(const QByteArray& pcm, int sampleRate);
// The 44-byte header alone, for `pcmBytes` bytes of samples.
QByteArray wavHeader(qsizetype pcmBytes, int sampleRate);

}  // namespace velkor::app
