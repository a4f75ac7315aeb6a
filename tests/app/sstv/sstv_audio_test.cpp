// The recorder: linear resampling, float to 16-bit PCM, and the recording life cycle over
// a fake microphone (snapshots, stop, cancel, the length cap, an input that fails).
#include "app/sstv/sstv_audio.h"

#include <cmath>
#include <limits>

#include <QSignalSpy>
#include <QtTest>

#include "sstv/fake_microphone.h"

using namespace velkor::app;
using velkor::test::FakeMicrophone;
using velkor::test::FakeMicrophoneInput;

namespace {

// Sample i holds the value i, so each resampled value shows which input position it came from.
std::vector<float> ramp(std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i);
  return v;
}

// Reads little-endian 16-bit pairs, low byte first; a trailing odd byte is dropped.
QList<qint16> samplesOf(const QByteArray& pcm) {
  QList<qint16> out;
  for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
    out.append(static_cast<qint16>(static_cast<quint8>(pcm[i]) | (static_cast<quint8>(pcm[i + 1]) << 8)));
  return out;
}

}  // namespace

class SstvAudioTest : public QObject {
  Q_OBJECT

 private slots:
  // A count of zero or a non-positive rate on either side expects no output at all; rates less
  // than 1 Hz apart expect the input back unchanged in length.
  void resampleLengths_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << 0 << 48000.0 << 44100.0 << 0;
    QTest::newRow("zero rate from") << 10 << 0.0 << 48000.0 << 0;
    QTest::newRow("negative rate to") << 10 << 48000.0 << -1.0 << 0;
    QTest::newRow("under 1 Hz apart: unchanged") << 1000 << 48000.0 << 48000.5 << 1000;
    QTest::newRow("1 Hz apart: interpolated") << 48000 << 48000.0 << 48001.0 << 48001;
    QTest::newRow("44.1k up to 48k") << 44100 << 44100.0 << 48000.0 << 48000;
    QTest::newRow("48k down to 44.1k loses one to rounding") << 48000 << 48000.0 << 44100.0 << 44099;
    QTest::newRow("48k down to 12k") << 48000 << 48000.0 << 12000.0 << 12000;
    // One input sample going down by 4:1 yields nothing, while one sample going up by 1:4 (see
    // resampleValues) yields four.
    QTest::newRow("too short for one output") << 1 << 48000.0 << 12000.0 << 0;
  }
  void resampleLengths() {
    QFETCH(int, count);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, expected);
    QCOMPARE(static_cast<int>(SstvAudio::resample(ramp(static_cast<std::size_t>(count)), from, to).size()), expected);
  }

  void resampleValues() {
    const std::vector<float> in = ramp(48000);
    const std::vector<float> quarter = SstvAudio::resample(in, 48000, 12000);
    // With an integer ratio of 4, output i must equal input 4i exactly, so no blending happens on
    // whole input positions.
    for (std::size_t i = 0; i < quarter.size(); ++i) QCOMPARE(quarter[i], in[4 * i]);
    // Upsampling a ramp interpolates between neighbours; the top neighbour clamps at the end.
    const std::vector<float> doubled = SstvAudio::resample(std::vector<float>{0, 2, 4}, 1000, 2000);
    // Outputs sit at input positions 0, 0.5, 1, 1.5, 2 and 2.5; position 0.5 blends 0 and 2 into
    // 1, and 2.5 has no upper neighbour, so it takes the last value, 4.
    QCOMPARE(doubled, (std::vector<float>{0, 1, 2, 3, 4, 4}));
    const std::vector<float> single = SstvAudio::resample(std::vector<float>{0.25f}, 8000, 32000);
    QCOMPARE(single, (std::vector<float>(4, 0.25f)));
  }

  void pcm16Conversion() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QByteArray pcm = SstvAudio::toPcm16(std::vector<float>{1.5f, 1.0f, 0.5f, -1.0f, -2.0f, nan, -0.00001f});
    // Values clamp to ±32767 rather than reaching -32768, 0.5 becomes 16383, NaN comes out as
    // 32767 and a tiny negative becomes 0.
    QCOMPARE(samplesOf(pcm), (QList<qint16>{32767, 32767, 16383, -32767, -32767, 32767, 0}));
    // 32767 is 0x7FFF, so the low byte 0xFF comes first.
    QCOMPARE(static_cast<quint8>(pcm[0]), quint8{0xFF});
    QCOMPARE(static_cast<quint8>(pcm[1]), quint8{0x7F});
  }

  void onePassPcm16EqualsResampleThenConvert_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("44.1k up") << 44100.0 << 48000.0;
    QTest::newRow("8k up") << 8000.0 << 48000.0;
    QTest::newRow("96k down") << 96000.0 << 48000.0;
    // These last two rows take the unchanged-length path and the empty-output path.
    QTest::newRow("under 1 Hz apart") << 48000.4 << 48000.0;
    QTest::newRow("no rate") << 0.0 << 48000.0;
  }
  void onePassPcm16EqualsResampleThenConvert() {
    QFETCH(double, from);
    QFETCH(double, to);
    std::vector<float> in(5000);
    for (std::size_t i = 0; i < in.size(); ++i)
      in[i] = static_cast<float>(1.3 * std::sin(0.37 * static_cast<double>(i)));
    // A NaN inside the signal checks that the one-pass path converts it just as toPcm16 does.
    in[17] = std::numeric_limits<float>::quiet_NaN();
    const QByteArray expected = SstvAudio::toPcm16(SstvAudio::resample(in, from, to));
    // Pre-filled so that the comparison shows the output is replaced, not appended to.
    QByteArray out("stale bytes");
    SstvAudio::resampleToPcm16(in, from, to, out);
    QCOMPARE(out, expected);
    // A copy someone still holds is never written into.
    const QByteArray held = out;
    SstvAudio::resampleToPcm16(std::vector<float>(3000, 0.25f), from, to, out);
    QCOMPARE(held, expected);
  }

  void snapshotNeedsMoreThanOneSecond() {
    auto mic = std::make_shared<FakeMicrophone>();
    mic->rate = 8000;  // a device without the codec rate
    SstvAudio audio(std::make_unique<FakeMicrophoneInput>(mic));
    QVERIFY(!audio.snapshotData());
    QVERIFY(audio.start());
    QVERIFY(!audio.snapshotData());
    mic->push(std::vector<float>(8000, 0.5f));
    // 8 000 samples at 8 kHz are exactly one second, still too few; the next single sample crosses
    // the threshold.
    QVERIFY(!audio.snapshotData());
    mic->push({0.5f});
    const auto snapshot = audio.snapshotData();
    QVERIFY(snapshot);
    // 8 001 samples at 8 kHz become 48 006 at 48 kHz; the recording goes on.
    QCOMPARE(snapshot->size(), qsizetype{2 * 48006});
    QVERIFY(audio.isRecording());
    mic->push({0.5f});
    const auto later = audio.snapshotData();
    // One more input sample adds six output samples: 8 002 × 6 = 48 012.
    QCOMPARE(later->size(), qsizetype{2 * 48012});
    QCOMPARE(later->left(snapshot->size()), *snapshot);  // the first one, still held, is intact
    // With nothing pushed since the last snapshot, stop hands back the same bytes.
    QCOMPARE(audio.stop(), *later);
  }

  void lifeCycle() {
    auto mic = std::make_shared<FakeMicrophone>();
    SstvAudio audio(std::make_unique<FakeMicrophoneInput>(mic));
    QCOMPARE(audio.stop(), QByteArray());  // nothing recorded
    QSignalSpy recording(&audio, &SstvAudio::isRecordingChanged);
    QVERIFY(audio.start());
    mic->push({0.5f, -0.5f});
    QVERIFY(audio.start());  // a second start neither restarts nor clears
    QCOMPARE(mic->starts, 1);
    // isRecordingChanged fires once, for the first start only.
    QCOMPARE(recording.count(), 1);
    QTRY_VERIFY(audio.elapsed() > 0);
    // 0.5 and -0.5 become 16383 and -16383, as in pcm16Conversion.
    QCOMPARE(samplesOf(audio.stop()), (QList<qint16>{16383, -16383}));
    QVERIFY(!audio.isRecording());
    QCOMPARE(audio.elapsed(), 0.0);
    mic->push({0.5f});  // after stop nothing is taken
    QVERIFY(audio.start());
    mic->push({0.5f});
    // Unlike stop, cancel hands nothing back and discards the buffered sample.
    audio.cancel();
    QVERIFY(!audio.isRecording());
    QCOMPARE(audio.elapsed(), 0.0);
    QVERIFY(audio.start());
    QCOMPARE(audio.stop(), QByteArray());  // the cancelled samples are gone
  }

  void failedStartStaysIdleWithAReason() {
    auto mic = std::make_shared<FakeMicrophone>();
    // The fake's start then returns 0 and fills in the error string, which SstvAudio must report
    // through lastError.
    mic->fail = true;
    SstvAudio audio(std::make_unique<FakeMicrophoneInput>(mic));
    QVERIFY(!audio.start());
    QVERIFY(!audio.isRecording());
    QCOMPARE(audio.lastError(), QStringLiteral("没有可用的音频输入设备"));
    mic->fail = false;
    // A later successful start clears the earlier reason.
    QVERIFY(audio.start());
    QVERIFY(audio.lastError().isEmpty());
  }

  void lengthCapKeepsWhatFitsAndSaysSoOnce() {
    auto mic = std::make_shared<FakeMicrophone>();
    mic->rate = 48000;
    SstvAudio audio(std::make_unique<FakeMicrophoneInput>(mic));
    audio.setMaxSeconds(0.001);  // 48 samples
    QSignalSpy limit(&audio, &SstvAudio::endedEarly);
    QVERIFY(audio.start());
    // Three pushes of 40 give 120 samples against a cap of 48; endedEarly must fire only once,
    // however many pushes go past the cap.
    mic->push(std::vector<float>(40, 0.1f));
    mic->push(std::vector<float>(40, 0.1f));
    mic->push(std::vector<float>(40, 0.1f));
    QTRY_COMPARE(limit.count(), 1);
    // 0.001 s rounds down to 0 minutes in the message.
    QCOMPARE(limit[0][0].toString(), QStringLiteral("录音已达 0 分钟上限，已自动停止"));
    QVERIFY(audio.isRecording());  // the owner stops and takes what fits
    // Only the first 48 samples are kept, at two bytes each.
    QCOMPARE(audio.stop().size(), qsizetype{2 * 48});
  }

  void aFailingInputEndsTheRecordingEarly() {
    auto mic = std::make_shared<FakeMicrophone>();
    SstvAudio audio(std::make_unique<FakeMicrophoneInput>(mic));
    QSignalSpy ended(&audio, &SstvAudio::endedEarly);
    QVERIFY(audio.start());
    mic->push({0.5f});
    // Calls the failure callback stored by start, as a failing device would.
    mic->failure(QStringLiteral("音频输入设备出错或已断开"));
    mic->push({0.5f});  // nothing after the failure
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended[0][0].toString(), QStringLiteral("音频输入设备出错或已断开"));
    // Only the sample pushed before the failure survives.
    QCOMPARE(samplesOf(audio.stop()), (QList<qint16>{16383}));
  }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication, which is enough for the signal spies and the
// QTRY polling here.
QTEST_GUILESS_MAIN(SstvAudioTest)
#include "sstv_audio_test.moc"
