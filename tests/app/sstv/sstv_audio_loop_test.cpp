// Transmit → audio loop → receive on real devices: a private PulseAudio server whose
// default input hears its default output (with_audio_loop.sh). The transmit screen's state
// sends the codec's test card in Robot 36 through the system output while the receive
// screen's state records the system input; the picture that comes back is compared with
// the card. The clean-signal figure of the codec's own quality table for Robot 36 is
// 31.0 dB; the loop may cost a little, not more.
#include <algorithm>

#include <QTemporaryDir>
#include <QtTest>

#include "app/sstv/sstv_receive_model.h"
#include "app/sstv/sstv_tx_model.h"
#include "sstv/sstv_fixtures.h"
#include "test_support.h"

using namespace velkor::app;
using namespace velkor::test;

class SstvAudioLoopTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void sentPictureComesBack() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QSKIP("needs the audio loop of with_audio_loop.sh");
    QTemporaryDir dir;
    SstvStore store(dir.filePath("SSTV"));
    SstvReceiveModel receiver(store);
    SstvTxModel sender(store);
    const velkor::facade::SstvModeInfo mode = *sstvMode("Robot 36");
    const std::vector<std::int32_t> card = velkor::testing::makeTestCard(mode.width, mode.height);

    receiver.toggleRecording();
    QVERIFY2(receiver.audio().isRecording(), qPrintable(receiver.status()));
    // A second recorder on the same input keeps the raw recording for a closer look.
    SstvAudio witness;
    QVERIFY(witness.start());
    sender.appear();
    sender.setModeVis(mode.visCode);
    sender.setImage(*SstvStore::makeImage(card, mode.width, mode.height), QString());
    sender.toggle();
    QTRY_VERIFY_WITH_TIMEOUT(sender.isPlaying() || !sender.isEncoding(), 60000);
    QVERIFY2(sender.isPlaying(), qPrintable(sender.status()));
    QCOMPARE(sender.status(), QStringLiteral("正在发射 Robot 36…"));
    QTRY_COMPARE_WITH_TIMEOUT(sender.status(), QStringLiteral("发射完成"), 60000);
    // What is still in the server's buffers comes in until the loop is quiet again.
    const auto quiet = [&witness] {
      constexpr qsizetype TAIL_BYTES = 96000 / 4;  // the last quarter second, 16-bit at 48 kHz
      const std::optional<QByteArray> heard = witness.snapshotData();
      if (!heard || heard->size() < TAIL_BYTES) return false;
      const QByteArray tail = heard->right(TAIL_BYTES);
      return std::all_of(tail.begin(), tail.end(), [](char b) { return b == 0; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(quiet(), 60000);
    QVERIFY(receiver.audio().isRecording());
    receiver.toggleRecording();
    const QByteArray raw = witness.stop();
    QFile dump(QStringLiteral(VELKOR_TEST_OUTPUT_DIR "/sstv_audio_loop.pcm"));
    if (dump.open(QIODevice::WriteOnly)) dump.write(raw);
    const auto core = velkor::facade::SstvBridge::decodePcm(
        {reinterpret_cast<const std::uint8_t*>(raw.constData()), static_cast<std::size_t>(raw.size())}, 0);
    qInfo("recorded %.1f s; decoder: lines %d, slant %.5f, tone shift %.1f Hz", raw.size() / 96000.0, core.decodedLines,
          core.slantRatio, core.hedrShiftHz);
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.status().startsWith(QStringLiteral("解码中")), 30000);
    QCOMPARE(receiver.status(), QStringLiteral("解码成功：Robot 36 320×240"));

    const QImage got = receiver.lastImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(got.size(), QSize(mode.width, mode.height));
    std::vector<std::int32_t> pixels;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) pixels.push_back(static_cast<std::int32_t>(got.pixel(x, y) & 0xFFFFFF));
    const double psnr = velkor::testing::psnr(card, pixels, mode.width, mode.height);
    qInfo("PSNR through the audio loop: %.1f dB", psnr);
    QVERIFY2(psnr >= 29.0, qPrintable(QString::number(psnr)));
  }
};

QTEST_MAIN(SstvAudioLoopTest)
#include "sstv_audio_loop_test.moc"
