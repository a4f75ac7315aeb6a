#pragma once
// Audio files in the compressed formats the system can decode (MP3, M4A/AAC, FLAC, Ogg
// Vorbis/Opus, …) as mono float samples: channel 0 of the file. Decoding is asynchronous:
// `decode` returns at once and `done` runs later, exactly once, on the thread that called
// `decode`, which must run an event loop. Every failure carries a Chinese reason.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

namespace velkor::app {

struct DecodedAudio {
  std::vector<float> samples;  // mono, nominally within [-1, 1]
  double sampleRate = 0.0;
};

struct AudioDecodeResult {
  std::optional<DecodedAudio> audio;
  QString error;         // set when audio is empty
  bool tooLong = false;  // refused for its length; the caller words the limit
};

class AudioFileDecoder {
 public:
  using Done = std::function<void(AudioDecodeResult)>;

  virtual ~AudioFileDecoder() = default;
  // The file's channel 0, at `rateHz` where the decoder converts rates (else
  // at the file's own); a file longer than `maxSeconds` is refused. Several decodes may run
  // at once.
  virtual void decode(const QString& path, int rateHz, double maxSeconds, Done done) = 0;
};

// The system's decoder: QAudioDecoder (GStreamer on Linux).
std::unique_ptr<AudioFileDecoder> createSystemAudioFileDecoder();

}  // namespace velkor::app
