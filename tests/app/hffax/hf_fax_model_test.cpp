// The HF fax screen's state: recording over a fake microphone, the decode with the switch
// as it was at stop, the facts line, a failure after a success, and saving the picture.
#include "app/hffax/hf_fax_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/facade/hf_fax_bridge.h"
#include "sstv/fake_microphone.h"
#include "test_support.h"
#include "tests/core/data/sstv/fax_signal.h"

using namespace velkor::app;
using namespace velkor::test;
using velkor::testing::FaxSignal;

namespace {

// Decoding runs on the thread pool: a limit for a machine that hangs, not an expected time.
constexpr int DECODE_TIMEOUT_MS = 60'000;

double chart(double x) { return x < 0.05 ? 1.0 : (x < 0.5 ? 0.2 : 0.6); }

std::vector<float> faxTransmission() {
  FaxSignal s;
  s.hold(1900, 0.5);
  s.startSignal(5.0);
  s.phasing(10);
  for (int k = 0; k < 10; ++k) s.line(chart);
  s.hold(1500, 0.1);
  return s.audio();
}

// The picture the core makes of the transmission, as the screen should show it.
QSize coreSize(const std::vector<float>& samples, bool immediately) {
  const QByteArray pcm = SstvAudio::toPcm16(samples);
  const auto o = velkor::facade::HfFaxBridge::decodePcm(
      {reinterpret_cast<const std::uint8_t*>(pcm.constData()), static_cast<std::size_t>(pcm.size())}, immediately);
  return {o.width, o.height};
}

struct Rig {
  std::shared_ptr<FakeMicrophone> mic = std::make_shared<FakeMicrophone>();
  std::unique_ptr<HfFaxModel> model;
  Rig() {
    SstvAudio::setDefaultInputFactory([mic = mic] { return std::make_unique<FakeMicrophoneInput>(mic); });
    model = std::make_unique<HfFaxModel>();
    SstvAudio::setDefaultInputFactory({});
  }
  // Records `samples` and stops; the decode runs.
  void receive(const std::vector<float>& samples) {
    model->toggleRecording();
    QCOMPARE(model->status(), QStringLiteral("正在接收…"));
    QCOMPARE(model->recordButtonText(), QStringLiteral("停止并解码"));
    mic->push(samples);
    model->toggleRecording();
    QCOMPARE(model->status(), QStringLiteral("解码中…"));
  }
};

}  // namespace

class HfFaxModelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

  void factsLine() {
    velkor::facade::HfFaxDecodeOutcome o;
    o.width = 640;
    o.height = 300;
    o.aligned = true;
    o.shiftPixels = 12;
    QCOMPARE(HfFaxModel::infoText(o), QStringLiteral("640×300 · 已对齐 · 平移 12 px"));
    o.aligned = false;
    o.shiftPixels = -3;
    QCOMPARE(HfFaxModel::infoText(o), QStringLiteral("640×300 · 未对齐 · 平移 -3 px"));
  }

  void decodesWithTheSwitchAsItWasAtStop() {
    const std::vector<float> fax = faxTransmission();
    Rig rig;
    rig.receive(fax);
    rig.model->setStartImmediately(true);  // too late for this decode
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("解码成功"), DECODE_TIMEOUT_MS);
    QVERIFY(rig.model->hasImage());
    const QSize waited = coreSize(fax, false);
    QCOMPARE(rig.model->image().size(), waited);
    QVERIFY(rig.model->info().startsWith(QStringLiteral("640×%1 · 已对齐 · 平移 ").arg(waited.height())));
    // With the switch on, the start signal is read as picture lines too.
    rig.receive(fax);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("解码成功"), DECODE_TIMEOUT_MS);
    QCOMPARE(rig.model->image().size(), coreSize(fax, true));
    QVERIFY(rig.model->image().height() > waited.height());
  }

  void aFailureKeepsTheEarlierPicture() {
    Rig rig;
    rig.receive(faxTransmission());
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("解码成功"), DECODE_TIMEOUT_MS);
    const QString info = rig.model->info();
    rig.receive({});  // nothing recorded
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->status(), QStringLiteral("解码失败：音频过短"), DECODE_TIMEOUT_MS);
    QVERIFY(rig.model->hasImage());
    QCOMPARE(rig.model->info(), info);
  }

  void noMicrophoneIsAFailureStatus() {
    Rig rig;
    rig.mic->fail = true;
    rig.model->toggleRecording();
    QCOMPARE(rig.model->status(), QStringLiteral("无法开始接收：没有可用的音频输入设备"));
    QCOMPARE(rig.model->recordButtonText(), QStringLiteral("开始接收"));
  }

  void leavingDropsTheRecording() {
    Rig rig;
    rig.model->toggleRecording();
    rig.mic->push(faxTransmission());
    rig.model->disappear();
    QVERIFY(!rig.model->audio().isRecording());
    QCOMPARE(rig.model->audio().stop(), QByteArray());
    QCOMPARE(rig.model->status(), QStringLiteral("正在接收…"));  // no decode started
  }

  void savesOnlyAfterTheWriteSucceeded() {
    Rig rig;
    QTemporaryDir dir;
    QVERIFY(!rig.model->save());  // nothing to save yet
    rig.receive(faxTransmission());
    QTRY_VERIFY_WITH_TIMEOUT(rig.model->hasImage(), DECODE_TIMEOUT_MS);
    // A file where the folder should be: the save fails and says so.
    QFile blocker(dir.filePath("Pictures"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rig.model->setSaveFolder(dir.filePath("Pictures"));
    QVERIFY(!rig.model->save());
    QVERIFY(rig.model->status().startsWith(QStringLiteral("保存失败：")));
    rig.model->setSaveFolder(dir.filePath("Bilder/HF"));
    QVERIFY(rig.model->save());
    const QStringList saved = QDir(dir.filePath("Bilder/HF")).entryList({"Velkor-HF传真-*.png"});
    QCOMPARE(saved.size(), 1);
    QCOMPARE(rig.model->status(),
             QStringLiteral("已保存到 ") + QDir::toNativeSeparators(dir.filePath("Bilder/HF/") + saved[0]));
    QCOMPARE(QImage(dir.filePath("Bilder/HF/") + saved[0]).size(), rig.model->image().size());
  }
};

QTEST_GUILESS_MAIN(HfFaxModelTest)
#include "hf_fax_model_test.moc"
