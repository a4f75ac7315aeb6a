/*
 * Reads and writes RIFF/WAVE bytes. parseLayout walks the chunk list once, checks the fmt chunk
 * against the encodings the reader takes, and records where the data starts and how many whole
 * frames it holds. readWav then turns channel 0 of each frame into a float, and wavDurationSeconds
 * divides frames by rate without touching the samples. Writing prepends a fixed 44-byte header,
 * built with put16 and put32, to the caller's PCM.
 */
#include "app/sstv/wav_audio.h"

#include <cstring>

#include <QtEndian>

namespace velkor::app {

namespace {

constexpr quint16 FORMAT_PCM = 1;
constexpr quint16 FORMAT_FLOAT = 3;
constexpr quint16 FORMAT_EXTENSIBLE = 0xFFFE;

// What parseLayout learned from one file; for an extensible header, format holds the sub-format.
struct Layout {
  quint16 format = 0;
  int channels = 0;
  double sampleRate = 0.0;
  int bits = 0;
  qsizetype dataOffset = 0;
  qsizetype frames = 0;
  bool otherFormat = false;  // not ours to read, though it may be sound audio
};

quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }

// Walks the chunks; fills `layout` or gives the reason the file cannot be read.
QString parseLayout(const QByteArray& bytes, Layout& layout) {
  if (bytes.isEmpty()) return QStringLiteral("文件为空");
  if (bytes.size() < 12 || std::memcmp(bytes.constData(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.constData() + 8, "WAVE", 4) != 0) {
    layout.otherFormat = true;
    return QStringLiteral("不是 WAV 文件");
  }
  const char* base = bytes.constData();
  bool haveFormat = false;
  qsizetype at = 12;
  // Each chunk is an 8-byte header (four-letter id, then a little-endian size) followed by its
  // body; the walk stops once fewer than 8 bytes remain for a header.
  while (at + 8 <= bytes.size()) {
    const char* id = base + at;
    const qsizetype size = u32(base + at + 4);
    const qsizetype body = at + 8;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      // Only the first 16 bytes of fmt are read: format at 0, channels at 2, rate at 4 and bits
      // per sample at 14.
      if (size < 16 || body + 16 > bytes.size()) return QStringLiteral("WAV 文件格式信息不完整");
      layout.format = u16(base + body);
      layout.channels = u16(base + body + 2);
      layout.sampleRate = u32(base + body + 4);
      layout.bits = u16(base + body + 14);
      if (layout.format == FORMAT_EXTENSIBLE) {
        if (size < 26 || body + 26 > bytes.size()) return QStringLiteral("WAV 文件格式信息不完整");
        layout.format = u16(base + body + 24);  // first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      // A data chunk that comes before any fmt chunk cannot be sized, so it is an error rather
      // than being skipped.
      if (!haveFormat) return QStringLiteral("WAV 文件缺少格式信息");
      const bool intOk = layout.format == FORMAT_PCM &&
                         (layout.bits == 8 || layout.bits == 16 || layout.bits == 24 || layout.bits == 32);
      const bool floatOk = layout.format == FORMAT_FLOAT && (layout.bits == 32 || layout.bits == 64);
      if (!intOk && !floatOk) {
        layout.otherFormat = true;
        return QStringLiteral("不支持的 WAV 编码（格式 %1，%2 位）").arg(layout.format).arg(layout.bits);
      }
      if (layout.channels < 1) return QStringLiteral("WAV 文件声道数为 0");
      if (!(layout.sampleRate > 0)) return QStringLiteral("WAV 文件采样率为 0");
      // A size past the end (cut short, or a stream that never wrote it) means: what is there.
      const qsizetype available = std::min<qsizetype>(size, bytes.size() - body);
      layout.dataOffset = body;
      // Whole frames only: 10,000 bytes of stereo 16-bit audio give 10000 / (2 × 2) = 2500 frames,
      // and a trailing partial frame is dropped.
      layout.frames = available / (static_cast<qsizetype>(layout.channels) * (layout.bits / 8));
      if (layout.frames == 0) return QStringLiteral("WAV 文件中没有音频数据");
      return {};
    }
    // Chunk bodies are padded to an even length, so a 5-byte chunk at 12 moves the cursor to 12 +
    // 8 + 5 + 1 = 26.
    at = body + size + (size & 1);
  }
  return haveFormat ? QStringLiteral("WAV 文件中没有音频数据") : QStringLiteral("WAV 文件缺少格式信息");
}

float sampleAt(const char* p, quint16 format, int bits) {
  if (format == FORMAT_FLOAT) {
    if (bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      return qFromLittleEndian(f);
    }
    double d;
    std::memcpy(&d, p, 8);
    return static_cast<float>(qFromLittleEndian(d));
  }
  switch (bits) {
    // 8-bit samples are unsigned around 128, so 0 maps to -1.0; the signed widths divide by
    // 2^(bits-1).
    case 8: return (static_cast<quint8>(*p) - 128) / 128.0f;
    case 16: return qFromLittleEndian<qint16>(p) / 32768.0f;
    case 24: {
      // Assembles the three bytes little-endian and fills the top byte with ones when bit 23 is
      // set, which sign-extends the value to 32 bits.
      const qint32 v = static_cast<qint32>(static_cast<quint32>(static_cast<quint8>(p[0])) |
                                           static_cast<quint32>(static_cast<quint8>(p[1])) << 8 |
                                           static_cast<quint32>(static_cast<quint8>(p[2])) << 16 |
                                           (static_cast<quint8>(p[2]) & 0x80 ? 0xFF000000u : 0u));
      return static_cast<float>(v / 8388608.0);
    }
    default: return static_cast<float>(qFromLittleEndian<qint32>(p) / 2147483648.0);
  }
}

void put32(QByteArray& out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}

void put16(QByteArray& out, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}

}  // namespace

WavReadResult readWav(const QByteArray& bytes) {
  Layout layout;
  const QString error = parseLayout(bytes, layout);
  if (!error.isEmpty()) return {std::nullopt, error, layout.otherFormat};
  WavAudio audio;
  audio.sampleRate = layout.sampleRate;
  audio.samples.resize(static_cast<std::size_t>(layout.frames));
  const int width = layout.bits / 8;
  // Channel 0 only: a receiver's audio is on one channel, and the other may hold anything.
  const char* p = bytes.constData() + layout.dataOffset;
  const qsizetype frameBytes = static_cast<qsizetype>(layout.channels) * width;
  // frames was counted from the bytes actually present, so the last read ends inside the buffer;
  // stepping a whole frame skips the other channels.
  for (float& out : audio.samples) {
    out = sampleAt(p, layout.format, layout.bits);
    p += frameBytes;
  }
  return {std::move(audio), {}};
}

std::optional<double> wavDurationSeconds(const QByteArray& bytes) {
  Layout layout;
  if (!parseLayout(bytes, layout).isEmpty()) return std::nullopt;
  return static_cast<double>(layout.frames) / layout.sampleRate;
}

QByteArray wavData(const QByteArray& pcm, int sampleRate) { return wavHeader(pcm.size(), sampleRate) + pcm; }

QByteArray wavHeader(qsizetype pcmBytes, int sampleRate) {
  const auto n = static_cast<quint32>(pcmBytes);
  const auto rate = static_cast<quint32>(sampleRate);
  QByteArray out;
  out.reserve(44);
  out.append("RIFF", 4);
  // The RIFF size counts everything after this field: the 4-byte WAVE tag, the 24-byte fmt chunk
  // and the 8-byte data header (36 in all), plus the samples.
  put32(out, 36 + n);
  out.append("WAVE", 4);
  out.append("fmt ", 4);
  put32(out, 16);
  put16(out, 1);  // integer PCM
  put16(out, 1);  // mono
  put32(out, rate);
  // The byte rate is rate × 2 and the block align is 2, because each mono 16-bit frame takes two
  // bytes.
  put32(out, rate * 2);
  put16(out, 2);
  put16(out, 16);
  out.append("data", 4);
  put32(out, n);
  return out;
}

}  // namespace velkor::app
