// The system's decoder of compressed audio (QAudioDecoder over GStreamer) on files written by
// ffmpeg: every format comes out mono at the rate asked for, with its tone, length and level;
// the length limit; files that are not audio, cut short or missing get a reason; the answer
// never comes from inside the call.
#include "app/platform/audio_file_decoder.h"

#include <algorithm>
#include <cmath>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velkor::app;

namespace {

QString fixture(const char* name) { return QStringLiteral(VELKOR_FIXTURES_DIR "/app/sstv/") + QLatin1String(name); }

struct Answer {
  bool calledInside = false;
  std::optional<AudioDecodeResult> result;
};

// In a plain event loop, as the app runs it (QTest::qWaitFor sleeps between events).
Answer decodeAndWait(const QString& path, int rate, double maxSeconds) {
  Answer a;
  bool returned = false;
  QEventLoop loop;
  createSystemAudioFileDecoder()->decode(path, rate, maxSeconds, [&](AudioDecodeResult r) {
    a.calledInside = !returned;
    a.result = std::move(r);
    loop.quit();
  });
  returned = true;
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  if (!a.result) loop.exec();
  return a;
}

// Crossings of zero going up, per second, in the middle half (clear of padding at the ends).
double toneHz(const DecodedAudio& audio) {
  const std::size_t from = audio.samples.size() / 4, to = 3 * audio.samples.size() / 4;
  int ups = 0;
  for (std::size_t i = from + 1; i < to; ++i) ups += audio.samples[i - 1] < 0 && audio.samples[i] >= 0;
  return ups * audio.sampleRate / static_cast<double>(to - from);
}

}  // namespace

class AudioFileDecoderTest : public QObject {
  Q_OBJECT

 private slots:
  void decodesEveryFormatToMonoAtTheRateAsked_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("peak");
    QTest::newRow("FLAC") << fixture("tone.flac") << 1.0 << 0.5;
    QTest::newRow("Ogg Vorbis") << fixture("tone.ogg") << 1.0 << 0.5;
    QTest::newRow("Ogg Opus") << fixture("tone.opus") << 1.0 << 0.5;
    // Channel 0 alone: the sine on the left at its level, not halved by the silent right.
    QTest::newRow("stereo MP3") << fixture("tone_stereo.mp3") << 1.0 << 0.5;
    QTest::newRow("M4A (AAC), 11 025 Hz") << fixture("robot36.m4a") << 7.21 << -1.0;
    QTest::newRow("MP3, 11 025 Hz") << fixture("robot36.mp3") << 7.21 << -1.0;
  }
  void decodesEveryFormatToMonoAtTheRateAsked() {
    QFETCH(QString, file);
    QFETCH(double, seconds);
    QFETCH(double, peak);
    const Answer a = decodeAndWait(file, 48000, 60.0);
    QVERIFY(!a.calledInside);
    QVERIFY(a.result);
    QVERIFY2(a.result->audio, qPrintable(a.result->error));
    const DecodedAudio& audio = *a.result->audio;
    QCOMPARE(audio.sampleRate, 48000.0);
    // Encoders pad or trim a frame or two (at 8 kHz an MP3 frame lasts 72 ms).
    const double length = static_cast<double>(audio.samples.size()) / audio.sampleRate;
    QVERIFY2(std::abs(length - seconds) < 0.2, qPrintable(QString::number(length)));
    if (peak < 0) return;
    QVERIFY2(std::abs(toneHz(audio) - 1000.0) < 15.0, qPrintable(QString::number(toneHz(audio))));
    const float top = *std::max_element(audio.samples.begin(), audio.samples.end());
    QVERIFY2(std::abs(top - peak) < 0.08, qPrintable(QString::number(top)));
  }

  void refusesAFileLongerThanTheLimit() {
    const Answer a = decodeAndWait(fixture("robot36.mp3"), 48000, 3.0);
    QVERIFY(a.result && !a.result->audio);
    QVERIFY(a.result->tooLong);
  }

  void saysWhyAFileCannotBeDecoded_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QFile cut(fixture("robot36_cut.m4a"));
    QVERIFY(cut.open(QIODevice::ReadOnly));
    QTest::newRow("missing") << QByteArray("-") << "无法打开文件";
    QTest::newRow("text") << QByteArray("hello, this is not audio at all\n") << "不是可识别的音频文件";
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24) << "不是音频文件";
    QTest::newRow("M4A cut before its index")
        << cut.readAll()
        << "无法解码此 M4A/AAC 文件：文件可能已损坏，或本机缺少该格式的解码器（可安装 GStreamer 插件，或改用 WAV "
           "文件）";
  }
  void saysWhyAFileCannotBeDecoded() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("in.mp3");
    if (bytes != "-") {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
    const Answer a = decodeAndWait(path, 48000, 60.0);
    QVERIFY(!a.calledInside);
    QVERIFY(a.result && !a.result->audio);
    QCOMPARE(a.result->error, reason);
    QVERIFY(!a.result->tooLong);
  }
};

QTEST_GUILESS_MAIN(AudioFileDecoderTest)
#include "audio_file_decoder_test.moc"
