// WAV in and out: files written by sox in every encoding the import reads, files that are
// not audio, empty or cut short, and the header of the files we write.
#include "app/sstv/wav_audio.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QtEndian>
#include <QtTest>

using namespace velkor::app;

namespace {

// Reads a file from the fixtures folder; a missing one aborts the whole run through qFatal instead
// of failing one row.
QByteArray fixture(const QString& name) {
  QFile f(QStringLiteral(VELKOR_FIXTURES_DIR "/app/sstv/") + name);
  if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
  return f.readAll();
}

// Little-endian field readers at a byte offset; callers use offsets inside the 44-byte header.
quint32 u32At(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16At(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// Patches a copy of s16.wav's first 44 bytes: offset 8 the form type, 20 the format tag, 22
// channels, 24 rate, 34 bits per sample, 40 data size. Byte rate and block align are left as
// s16.wav has them, and a null format keeps the original form type.
QByteArray header(const char* format, quint16 tag, quint16 channels, quint32 rate, quint16 bits, quint32 dataSize) {
  QByteArray b = fixture("s16.wav").left(44);
  if (format) b.replace(8, 4, format);
  qToLittleEndian(tag, b.data() + 20);
  qToLittleEndian(channels, b.data() + 22);
  qToLittleEndian(rate, b.data() + 24);
  qToLittleEndian(bits, b.data() + 34);
  qToLittleEndian(dataSize, b.data() + 40);
  return b;
}

}  // namespace

class WavAudioTest : public QObject {
  Q_OBJECT

 private slots:
  // Every file holds the same signal in another encoding; tolerance follows the step size, e.g.
  // 8-bit steps are 1/128 ≈ 0.0078, so 0.02 allows that plus rounding.
  void readsEveryEncoding_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("8-bit unsigned") << "u8.wav" << 1.0 << 0.02;
    QTest::newRow("16-bit") << "s16.wav" << 1.0 << 1e-3;
    QTest::newRow("24-bit extensible") << "s24.wav" << 1.0 << 1e-4;
    QTest::newRow("32-bit extensible") << "s32.wav" << 1.0 << 1e-4;
    QTest::newRow("32-bit float") << "f32.wav" << 1.0 << 1e-4;
    QTest::newRow("64-bit float") << "f64.wav" << 1.0 << 1e-4;
    // The sine on the left, silence on the right: channel 0 is read, not a mix.
    QTest::newRow("stereo, channel 0") << "stereo.wav" << 1.0 << 1e-3;
  }
  void readsEveryEncoding() {
    QFETCH(QString, file);
    QFETCH(double, scale);
    QFETCH(double, tolerance);
    const WavReadResult read = readWav(fixture(file));
    QVERIFY2(read.audio, qPrintable(read.error));
    // 80 samples at 8000 Hz make 0.01 s, which the duration check at the end expects.
    QCOMPARE(read.audio->sampleRate, 8000.0);
    QCOMPARE(read.audio->samples.size(), std::size_t{80});
    // The 64-bit float file is the reference: a half-scale sine of 8 samples a period.
    const std::vector<float> reference = readWav(fixture("f64.wav")).audio->samples;
    const float peak = *std::max_element(reference.begin(), reference.end());
    QVERIFY(peak > 0.49f && peak < 0.51f);
    for (std::size_t i = 0; i < 80; ++i) {
      const double expected = scale * reference[i];
      QVERIFY2(std::abs(read.audio->samples[i] - expected) <= tolerance,
               qPrintable(QStringLiteral("sample %1: %2 vs %3").arg(i).arg(read.audio->samples[i]).arg(expected)));
    }
    // QCOMPARE on doubles is fuzzy, so 80 / 8000 need not equal 0.01 bit for bit.
    QCOMPARE(*wavDurationSeconds(fixture(file)), 0.01);
  }

  // Each row pairs a bad input with the exact error text, roughly in the order a reader meets
  // them: size, magic, fmt chunk, data chunk, encoding, channels, rate.
  void refusesWithAReason_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const QByteArray s16 = fixture("s16.wav");
    QTest::newRow("empty") << QByteArray() << "文件为空";
    QTest::newRow("text") << QByteArray("hello, this is not audio at all") << "不是 WAV 文件";
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24) << "不是 WAV 文件";
    // 12 bytes is only the RIFF header; 30 ends inside the fmt body (bytes 20–35); 36 ends right
    // after fmt; 45 gives one data byte, half a 16-bit frame.
    QTest::newRow("header only") << s16.left(12) << "WAV 文件缺少格式信息";
    QTest::newRow("cut inside fmt") << s16.left(30) << "WAV 文件格式信息不完整";
    QTest::newRow("no data chunk") << s16.left(36) << "WAV 文件中没有音频数据";
    QTest::newRow("empty data chunk") << header(nullptr, 1, 1, 8000, 16, 0) << "WAV 文件中没有音频数据";
    QTest::newRow("half a frame") << s16.left(45) << "WAV 文件中没有音频数据";
    // The message carries the file's format tag and bit depth as read from its fmt chunk.
    QTest::newRow("ADPCM") << fixture("adpcm.wav") << "不支持的 WAV 编码（格式 17，4 位）";
    // The header promises 10 data bytes and 10 follow, so only the field under test is wrong.
    QTest::newRow("12-bit") << header(nullptr, 1, 1, 8000, 12, 10) + QByteArray(10, 0)
                            << "不支持的 WAV 编码（格式 1，12 位）";
    QTest::newRow("no channels") << header(nullptr, 1, 0, 8000, 16, 10) + QByteArray(10, 0) << "WAV 文件声道数为 0";
    QTest::newRow("no rate") << header(nullptr, 1, 1, 0, 16, 10) + QByteArray(10, 0) << "WAV 文件采样率为 0";
  }
  void refusesWithAReason() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const WavReadResult read = readWav(bytes);
    QVERIFY(!read.audio);
    QCOMPARE(read.error, error);
    // Every refused input also yields no duration.
    QVERIFY(!wavDurationSeconds(bytes));
  }

  void readsWhatACutShortFileHolds() {
    // The header promises 80 samples; 30 and a half arrived.
    const QByteArray cut = fixture("s16.wav").left(44 + 61);
    const WavReadResult read = readWav(cut);
    QVERIFY(read.audio);
    QCOMPARE(read.audio->samples.size(), std::size_t{30});
    const std::vector<float> whole = readWav(fixture("s16.wav")).audio->samples;
    QCOMPARE(read.audio->samples, std::vector<float>(whole.begin(), whole.begin() + 30));
  }

  void writesTheCanonicalHeader() {
    // 96000 bytes of 0x01 are 48000 16-bit mono samples, one second at 48000 Hz.
    const QByteArray pcm(96000, '\x01');
    const QByteArray wav = wavData(pcm, 48000);
    QCOMPARE(wav.size(), qsizetype{96044});
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    // RIFF size excludes its own 8-byte header: 96044 − 8 = 96036.
    QCOMPARE(u32At(wav, 4), 96036u);
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(u32At(wav, 16), 16u);
    QCOMPARE(u16At(wav, 20), quint16{1});
    QCOMPARE(u16At(wav, 22), quint16{1});
    QCOMPARE(u32At(wav, 24), 48000u);
    // Byte rate 48000 × 2 = 96000, block align 2, 16 bits, PCM tag 1, one channel.
    QCOMPARE(u32At(wav, 28), 96000u);
    QCOMPARE(u16At(wav, 32), quint16{2});
    QCOMPARE(u16At(wav, 34), quint16{16});
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(u32At(wav, 40), 96000u);
    QCOMPARE(wav.mid(44), pcm);
    // And it reads back.
    const WavReadResult read = readWav(wav);
    QVERIFY(read.audio);
    QCOMPARE(read.audio->samples.size(), std::size_t{48000});
    // Each sample's bytes 01 01 read as 0x0101 = 257, scaled by 1/32768.
    QCOMPARE(read.audio->samples[0], 257.0f / 32768.0f);
  }
};

QTEST_GUILESS_MAIN(WavAudioTest)
#include "wav_audio_test.moc"
