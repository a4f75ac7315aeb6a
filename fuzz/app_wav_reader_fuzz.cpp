// WAV files (any bytes) through the reader: samples at a rate or a reason, never both. The
// same bytes as 16-bit samples written
// by our writer read back exactly.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "app/sstv/wav_audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::app;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const WavReadResult read = readWav(bytes);
  if (read.audio.has_value() == !read.error.isEmpty()) __builtin_trap();
  if (read.audio && !(read.audio->sampleRate > 0 && std::isfinite(read.audio->sampleRate))) __builtin_trap();

  const QByteArray pcm = bytes.left(bytes.size() & ~qsizetype(1));
  if (pcm.isEmpty()) return 0;  // a file without samples is refused, rightly
  const WavReadResult written = readWav(wavData(pcm, 12000));
  if (!written.audio || written.audio->sampleRate != 12000.0 ||
      written.audio->samples.size() != std::size_t(pcm.size() / 2)) {
    __builtin_trap();
  }
  const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
  for (std::size_t i = 0; i < written.audio->samples.size(); ++i) {
    if (std::lround(written.audio->samples[i] * 32768.0f) != samples[i]) __builtin_trap();
  }
  return 0;
}
