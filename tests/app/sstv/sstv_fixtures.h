#pragma once
// Signals for the SSTV app tests: the codec's test card sent in a mode by the core encoder,
// as 48 kHz PCM, and a WAV file of any rate and channel count made from it.

#include <optional>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "app/sstv/sstv_audio.h"
#include "app/sstv/wav_audio.h"
#include "core/facade/sstv_bridge.h"
#include "core/shared/pcm16.h"
#include "tests/core/data/sstv/test_card.h"

namespace velkor::test {

inline std::optional<facade::SstvModeInfo> sstvMode(const char* name) {
  for (const facade::SstvModeInfo& m : facade::SstvBridge::modes())
    if (m.name == name) return m;
  return std::nullopt;
}

inline QByteArray sstvSignal(const char* modeName, std::vector<std::int32_t>* card = nullptr) {
  const facade::SstvModeInfo mode = *sstvMode(modeName);
  const std::vector<std::int32_t> pixels = velkor::testing::makeTestCard(mode.width, mode.height);
  if (card) *card = pixels;
  const std::vector<std::uint8_t> pcm =
      facade::SstvBridge::encodePcm(pixels, mode.width, mode.height, mode.visCode, 0.0);
  return QByteArray(reinterpret_cast<const char*>(pcm.data()), static_cast<qsizetype>(pcm.size()));
}

inline std::vector<float> floatsOf(const QByteArray& pcm) {
  return shared::pcm16ToFloats(
      {reinterpret_cast<const std::uint8_t*>(pcm.constData()), static_cast<std::size_t>(pcm.size())});
}

// A 16-bit WAV of `pcm` (48 kHz) at `rate`, the same signal in every channel.
// The signal on every channel; with `othersInverted`, channels after the first carry it
// upside down (a mix of two channels would cancel it).
inline void writeWavFile(const QString& path, const QByteArray& pcm, double rate, int channels,
                         bool othersInverted = false) {
  const std::vector<float> mono = app::SstvAudio::resample(floatsOf(pcm), 48000.0, rate);
  std::vector<float> frames;
  frames.reserve(mono.size() * static_cast<std::size_t>(channels));
  for (float s : mono)
    for (int c = 0; c < channels; ++c) frames.push_back(c > 0 && othersInverted ? -s : s);
  QByteArray wav = app::wavData(app::SstvAudio::toPcm16(frames), static_cast<int>(rate));
  const auto ch = static_cast<quint16>(channels);
  std::memcpy(wav.data() + 22, &ch, 2);
  const auto byteRate = static_cast<quint32>(rate) * 2u * ch;
  std::memcpy(wav.data() + 28, &byteRate, 4);
  const auto align = static_cast<quint16>(2 * ch);
  std::memcpy(wav.data() + 32, &align, 2);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  f.write(wav);
}

}  // namespace velkor::test
