// The receive screen's state over a fake microphone: preset mode and automatic start, a
// preview of the recording so far, the final decode, decoding without saving, file import,
// leaving while recording, the length cap and a missing microphone.
#include "app/sstv/sstv_receive_model.h"

#include <QTemporaryDir>
#include <QtTest>

#include "sstv/fake_microphone.h"
#include "sstv/sstv_fixtures.h"
#include "test_support.h"

using namespace velkor::app;
using namespace velkor::test;

namespace {

// Decoding runs on the thread pool: a limit for a machine that hangs, not an expected time.
constexpr int DECODE_TIMEOUT_MS = 60'000;

// Builds one receive model over a fresh temporary store and a fake microphone at 44.1 kHz, so each
// test starts with no pictures and no samples.
struct Rig {
  QTemporaryDir dir;
  // Declared after dir, so the temporary folder exists when the store is built and outlives it on
  // destruction.
  SstvStore store{dir.filePath("SSTV")};
  std::shared_ptr<FakeMicrophone> mic = std::make_shared<FakeMicrophone>();
  std::unique_ptr<SstvReceiveModel> model;
  Rig() {
    mic->rate = 44100;
    // The lambda copies the shared_ptr, so every input it makes reads from this rig's mic; the
    // factory is set only around the model's construction and cleared right after.
    SstvAudio::setDefaultInputFactory([mic = mic] { return std::make_unique<FakeMicrophoneInput>(mic); });
    model = std::make_unique<SstvReceiveModel>(store);
    SstvAudio::setDefaultInputFactory({});
  }
  // Fixture signals are 48 kHz PCM; they are resampled to the mic's 44.1 kHz so the model gets
  // samples at the rate the device reports.
  void pushSignal(const QByteArray& pcm48k) { mic->push(SstvAudio::resample(floatsOf(pcm48k), 48000, 44100)); }
};

}  // namespace

class SstvReceiveModelTest : public QObject {
  Q_OBJECT

  QByteArray robot36_;

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    robot36_ = sstvSignal("Robot 36");
  }
  // Waits for decodes still running on the global pool, so none from one test is still running
  // when the next test begins.
  void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

  void presetAndAutomaticStart() {
    Rig rig;
    QCOMPARE(rig.model->status(), QStringLiteral("空闲"));
    // A listed mode name without automatic start sets the store's forced VIS to PD-120's code and
    // selects the matching option.
    rig.model->appear(QStringLiteral("PD-120"), false);
    QCOMPARE(rig.store.forcedVis(), 95);
    QCOMPARE(rig.model->modeOptions()[rig.model->modeOptionIndex()].toMap().value("label").toString(),
             QStringLiteral("PD-120 · 640×496"));
    // Option 0 is automatic VIS detection, so a listed mode's option index is never 0.
    QCOMPARE(rig.model->modeOptions()[0].toMap().value("label").toString(), QStringLiteral("自动识别（VIS）"));
    // Names are matched exactly, so the lowercase spelling matches no option and the PD-120 choice
    // stays.
    rig.model->appear(QStringLiteral("pd-120"), false);  // no listed name: unchanged
    QCOMPARE(rig.store.forcedVis(), 95);
    QVERIFY(!rig.model->audio().isRecording());
    // A null mode with automatic start set starts recording at once and switches the status and
    // button text to their recording forms.
    rig.model->appear(QVariant(), true);
    QVERIFY(rig.model->audio().isRecording());
    QCOMPARE(rig.model->status(), QStringLiteral("正在接收…（每 12 秒预览一次）"));
    QCOMPARE(rig.model->recordButtonText(), QStringLiteral("停止并解码"));
  }

  void previewThenFinalDecode() {
    Rig rig;
    rig.model->toggleRecording();
    // With no samples recorded yet, previewTick starts no decode, so the status stays on the
    // receiving text.
    rig.model->previewTick();  // nothing recorded yet: nothing happens
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(rig.model->status(), QStringLiteral("正在接收…（每 12 秒预览一次）"));
    rig.pushSignal(robot36_);
    // Once the signal is in, a preview decodes the recording so far on the pool and shows the
    // picture without saving it.
    rig.model->previewTick();
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("接收中，已预览当前进度"), DECODE_TIMEOUT_MS);
    QVERIFY(rig.model->hasImage());
    QVERIFY(rig.store.images().isEmpty());  // a preview keeps nothing
    // The second toggle stops recording and sends the whole recording to the final decode; the
    // decoding status is set at once, before the pool answers.
    rig.model->toggleRecording();
    QCOMPARE(rig.model->status(), QStringLiteral("解码中…"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("解码成功：Robot 36 320×240"), DECODE_TIMEOUT_MS);
    QCOMPARE(rig.store.images().size(), 1);
    QCOMPARE(rig.model->lastImage().size(), QSize(320, 240));
  }

  void withoutSavingThePictureGoes() {
    Rig rig;
    rig.store.setAutoSave(false);
    rig.model->toggleRecording();
    rig.pushSignal(robot36_);
    rig.model->toggleRecording();
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("解码成功：Robot 36 320×240"), DECODE_TIMEOUT_MS);
    // With auto-save off the decode still succeeds, but the model keeps no picture.
    QVERIFY(!rig.model->hasImage());
  }

  void shortRecordingStillGoesToTheDecoder() {
    Rig rig;
    rig.model->toggleRecording();
    // 441 samples at 44.1 kHz are 10 ms; the model still hands them to the decoder, and the status
    // carries the decoder's too-short text.
    rig.mic->push(std::vector<float>(441, 0.0f));
    rig.model->toggleRecording();
    QTRY_VERIFY_WITH_TIMEOUT(rig.model->status().startsWith(QStringLiteral("解码失败：音频过短")), DECODE_TIMEOUT_MS);
  }

  void importsAFile() {
    Rig rig;
    // Written at 22050 Hz in stereo, unlike the 48 kHz mono source, so the import has to deal with
    // both the rate and the channel count.
    writeWavFile(rig.dir.filePath("in.wav"), robot36_, 22050, 2);
    rig.model->decodeFile(QUrl::fromLocalFile(rig.dir.filePath("in.wav")));
    // decodeFile sets the reading status at once, before any audio is read.
    QCOMPARE(rig.model->status(), QStringLiteral("正在读取音频文件…"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("解码成功：Robot 36 320×240"), DECODE_TIMEOUT_MS);
    rig.model->decodeFile(QUrl::fromLocalFile(rig.dir.filePath("missing.wav")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("解码失败：无法读取音频文件：无法打开文件"),
                              DECODE_TIMEOUT_MS);
    // A failed import leaves the previous picture in place rather than clearing it.
    QVERIFY(rig.model->hasImage());  // the last picture stays
    // A compressed file, through the system's decoder.
    rig.model->decodeFile(QUrl::fromLocalFile(QStringLiteral(VELKOR_FIXTURES_DIR "/app/sstv/robot36.mp3")));
    QCOMPARE(rig.model->status(), QStringLiteral("正在读取音频文件…"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("解码成功：Robot 36 320×240"), DECODE_TIMEOUT_MS);
  }

  void leavingDropsTheRecording() {
    Rig rig;
    rig.model->toggleRecording();
    rig.pushSignal(robot36_);
    // Leaving stops the recording without a final decode: nothing is saved, and the status stays
    // on the receiving text instead of the decoding one.
    rig.model->disappear();
    QVERIFY(!rig.model->audio().isRecording());
    // All pending background work is drained first, so any decode that leaving had started would
    // have saved its picture by now.
    velkor::test::finishBackgroundWork();
    QVERIFY(rig.store.images().isEmpty());
    QCOMPARE(rig.model->status(), QStringLiteral("正在接收…（每 12 秒预览一次）"));
  }

  void theLengthCapStopsAndDecodes() {
    Rig rig;
    rig.model->toggleRecording();
    // The default cap is 20 minutes, 1200 seconds.
    QCOMPARE(rig.model->audio().maxSeconds(), 20 * 60.0);
    // Lowered to half a second, so the 44100 samples pushed next (one second at the mic's rate) go
    // past it.
    rig.model->audio().setMaxSeconds(0.5);
    rig.mic->push(std::vector<float>(44100, 0.0f));
    QTRY_VERIFY(!rig.model->audio().isRecording());
    // The status begins with the decode failure and ends with a note that the minute cap was
    // reached and recording stopped automatically.
    QTRY_VERIFY2(rig.model->status().startsWith(QStringLiteral("解码失败：")) &&
                     rig.model->status().endsWith(QStringLiteral("分钟上限，已自动停止）")),
                 qPrintable(rig.model->status()));
  }

  void noMicrophoneIsAFailureStatus() {
    Rig rig;
    // With fail set, the fake input cannot start, so automatic start gives a failure status and
    // the button keeps its start text.
    rig.mic->fail = true;
    rig.model->appear(QVariant(), true);
    QCOMPARE(rig.model->status(), QStringLiteral("无法开始接收：没有可用的音频输入设备"));
    QCOMPARE(rig.model->recordButtonText(), QStringLiteral("开始接收"));
  }
};

QTEST_GUILESS_MAIN(SstvReceiveModelTest)
#include "sstv_receive_model_test.moc"
