// A real audio loop: FT8 slots played through the sound server's default output and recorded
// from its default input (run by with_audio_loop.sh, where the input hears the output) decode
// to the text that was sent: one slot from our encoder, one made by ft8sim (WSJT-X).

#include <algorithm>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "app/ft8/ft8_audio.h"
#include "core/facade/ft8_bridge.h"
#include "test_support.h"

using velkor::app::Ft8Audio;

class Ft8AudioLoopTest : public QObject {
  Q_OBJECT

  // Longer than a slot: the window the decoder reads is cut from the capture where the sound
  // begins, so neither device starting late on a busy machine cuts the transmission short.
  static constexpr double CAPTURE_SECONDS = 20.0;

  // The capture from half a second (a slot's lead-in) before its first sound on. Until the
  // player starts, the loop hears digital silence.
  static QByteArray fromTheFirstSound(const QByteArray& pcm) {
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    qsizetype first = 0;
    while (first < count && samples[first] == 0) ++first;
    const qsizetype from = std::max<qsizetype>(0, first - Ft8Audio::SAMPLE_RATE / 2);
    return pcm.mid(2 * from);
  }

  // Plays `pcm` while recording; the decoded text.
  static QString loop(const QByteArray& pcm) {
    Ft8Audio audio;
    std::optional<Ft8Audio::Recording> recorded;
    audio.record(CAPTURE_SECONDS, [&](const Ft8Audio::Recording& r) { recorded = r; });
    QString error;
    bool played = false;
    if (!audio.play(
            pcm, [&](const QString&) { played = true; }, &error))
      return "play failed: " + error;
    // Limits for a machine that hangs, not expected durations: each wait ends when its event comes.
    if (!QTest::qWaitFor([&] { return recorded.has_value(); }, 120000)) return "no recording";
    if (!recorded->error.isEmpty()) return "record failed: " + recorded->error;
    if (!QTest::qWaitFor([&] { return played; }, 60000)) return "playback did not end";
    const QByteArray out = fromTheFirstSound(Ft8Audio::toCodecPcm(*recorded));
    const auto decoded = velkor::facade::Ft8Bridge::decodePcm(
        std::span(reinterpret_cast<const std::uint8_t*>(out.constData()), std::size_t(out.size())));
    return decoded ? QString::fromStdString(decoded->message) : QStringLiteral("nothing decoded");
  }

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  void ourSlotComesBack() {
    const std::vector<std::uint8_t> pcm = velkor::facade::Ft8Bridge::encodeToPcm("CQ BH4XYZ OM44", "", "");
    QCOMPARE(loop(QByteArray(reinterpret_cast<const char*>(pcm.data()), qsizetype(pcm.size()))),
             QStringLiteral("CQ BH4XYZ OM44"));
  }

  void anFt8simSlotComesBack() {
    QFile wav(VELKOR_FIXTURES_DIR "/ft8/slots/slot0_-10dB.wav");
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    const qsizetype data = bytes.indexOf("data");
    QVERIFY(data > 0);
    QCOMPARE(loop(bytes.mid(data + 8)), QStringLiteral("CQ K1ABC FN42"));
  }
};

QTEST_GUILESS_MAIN(Ft8AudioLoopTest)
#include "ft8_audio_loop_test.moc"
