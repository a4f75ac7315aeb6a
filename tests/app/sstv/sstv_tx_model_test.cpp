// The transmit screen's state over a fake output: encoding and playing, completion, stop,
// an output that cannot start, stale completions, the cache and its WAV export, and how a
// picture is scaled to a mode.
#include "app/sstv/sstv_tx_model.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/sstv/sstv_store.h"
#include "cw/fake_tone_output.h"
#include "sstv/sstv_fixtures.h"
#include "test_support.h"

using namespace velkor::app;
using namespace velkor::test;

namespace {

// A small solid-colour picture for tests that only need some image loaded; its size is not that of
// any mode, so scaling is involved on every send.
QImage testPicture() {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 90));
  return image;
}

// An output whose device fails while playing.
class FailingToneOutput : public FakeToneOutput {
 public:
  using FakeToneOutput::FakeToneOutput;
  // The base fake's end report is reused, but with a non-empty failure() text;
  // aDeviceFailingMidwaySaysSo expects that text after the status's interruption prefix once the
  // end report fires.
  QString failure() const override { return QStringLiteral("音频输出设备出错或已断开"); }
};

// Members are initialised in declaration order, so dir exists before store takes a path inside it,
// and log exists before the factory lambda captures it.
struct Rig {
  QTemporaryDir dir;
  SstvStore store{dir.filePath("SSTV")};
  std::shared_ptr<FakeToneLog> log = std::make_shared<FakeToneLog>();
  std::unique_ptr<SstvTxModel> model;
  Rig() {
    // The default factory is set only while the model is built and cleared right after, so this
    // model gets the fake output and no global factory is left behind for later tests.
    SstvPlayer::setDefaultOutputFactory([log = log] { return std::make_unique<FakeToneOutput>(log); });
    model = std::make_unique<SstvTxModel>(store);
    SstvPlayer::setDefaultOutputFactory({});
    // The screen is treated as shown from the start; appear() is also where a picture handed over
    // from the gallery is taken (see galleryHandOverOnAppearance).
    model->appear();
  }
  // sstvMode's result is dereferenced unchecked, so callers pass only names the mode table holds.
  void selectMode(const char* name) { model->setModeVis(sstvMode(name)->visCode); }
};

}  // namespace

class SstvTxModelTest : public QObject {
  Q_OBJECT

 private slots:
  // Keeps standard-location paths out of the user's real folders for the whole run.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // Encoding runs on the global pool; waiting here stops a job from one test finishing during the
  // next test, after its model is gone.
  void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

  void startsWithTheFirstModeAndNoPicture() {
    Rig rig;
    QCOMPARE(rig.model->modeVis(), velkor::facade::SstvBridge::modes().front().visCode);
    QCOMPARE(rig.model->status(), QStringLiteral("选择一张图片开始"));
    QCOMPARE(rig.model->mainButtonText(), QStringLiteral("开始发射"));
    // With no picture, toggle() must not start encoding at all.
    rig.model->toggle();  // nothing to send: nothing happens
    QVERIFY(!rig.model->isEncoding());
    // The label joins name, picture size and duration with " · ".
    QCOMPARE(rig.model->modes()[0].toMap().value("label").toString(), QStringLiteral("Robot 8 B/W · 160×120 · 8s"));
  }

  void sendsPlaysAndFinishes() {
    Rig rig;
    rig.model->setImage(testPicture(), QStringLiteral("图片已就绪，确认模式后开始发射"));
    rig.selectMode("Robot 36");
    rig.model->toggle();
    QCOMPARE(rig.model->status(), QStringLiteral("正在编码…"));
    QCOMPARE(rig.model->mainButtonText(), QStringLiteral("编码中…"));
    QTRY_VERIFY(rig.model->isPlaying());
    QCOMPARE(rig.model->status(), QStringLiteral("正在发射 Robot 36…"));
    QCOMPARE(rig.model->mainButtonText(), QStringLiteral("停止发射"));
    // The fake log records what the output was given: the rate and the very PCM the model keeps as
    // lastPcm().
    QCOMPARE(rig.log->sampleRate, 48000);
    QCOMPARE(rig.model->lastPcm(), rig.log->pcm);
    QVERIFY(rig.model->canExport());
    QCOMPARE(rig.model->cacheText(), QStringLiteral("当前缓存：Robot 36 · 36 秒"));
    QTRY_VERIFY(rig.model->progress() > 0);  // ticks every half second
    // Firing the callback the fake recorded acts as the output's end report; the model then shows
    // completion and sets progress to exactly 1.0.
    rig.log->finished();
    QTRY_COMPARE(rig.model->status(), QStringLiteral("发射完成"));
    QCOMPARE(rig.model->progress(), 1.0);
    QVERIFY(!rig.model->isPlaying());
  }

  void stopNeverShowsFinished() {
    Rig rig;
    rig.model->setImage(testPicture(), QString());
    rig.selectMode("Robot 8 B/W");
    rig.model->toggle();
    QTRY_VERIFY(rig.model->isPlaying());
    // Copying the callback keeps the first playback's end report, which is fired only after a
    // second playback has begun.
    auto staleEnd = rig.log->finished;  // the output's end report, arriving late
    rig.model->toggle();
    QCOMPARE(rig.model->status(), QStringLiteral("已停止"));
    QVERIFY(!rig.model->isPlaying());
    // A new transmission; the old one's end must not end it.
    rig.model->toggle();
    QTRY_VERIFY(rig.model->isPlaying());
    staleEnd();
    // Lets any queued reaction to the stale report run before the check, so the test fails if the
    // model acted on it.
    QCoreApplication::processEvents();
    QVERIFY(rig.model->isPlaying());
    QCOMPARE(rig.model->status(), QStringLiteral("正在发射 Robot 8 B/W…"));
  }

  // The fake refuses to start; encoding still completes, so the model must return to idle with the
  // start text on the button and the encoded signal kept.
  void anOutputThatCannotStartSaysSo() {
    Rig rig;
    rig.log->fail = true;
    rig.model->setImage(testPicture(), QString());
    rig.selectMode("Robot 8 B/W");
    rig.model->toggle();
    QTRY_VERIFY(!rig.model->isEncoding());
    QVERIFY(!rig.model->isPlaying());
    QCOMPARE(rig.model->status(), QStringLiteral("无法发射：没有可用的音频输出设备"));
    QCOMPARE(rig.model->mainButtonText(), QStringLiteral("开始发射"));
    QVERIFY(rig.model->canExport());  // the encoded signal can still be exported
  }

  // Needs its own setup because the output type differs; no mode is selected, so the first mode in
  // the table is sent. An end report from an output with a failure text ends playback as an
  // interruption, with progress left below 1.
  void aDeviceFailingMidwaySaysSo() {
    QTemporaryDir dir;
    SstvStore store(dir.filePath("SSTV"));
    auto log = std::make_shared<FakeToneLog>();
    SstvPlayer::setDefaultOutputFactory([log] { return std::make_unique<FailingToneOutput>(log); });
    SstvTxModel model(store);
    SstvPlayer::setDefaultOutputFactory({});
    model.appear();
    model.setImage(testPicture(), QString());
    model.toggle();
    QTRY_VERIFY(model.isPlaying());
    log->finished();
    QTRY_COMPARE(model.status(), QStringLiteral("发射中断：音频输出设备出错或已断开"));
    QVERIFY(!model.isPlaying());
    QVERIFY(model.progress() < 1.0);
  }

  // disappear() during encoding clears isEncoding at once; after the background job finishes, its
  // result is dropped: the output is never started and nothing is cached.
  void leavingDuringEncodeDropsTheResult() {
    Rig rig;
    rig.model->setImage(testPicture(), QString());
    rig.selectMode("Robot 36");
    rig.model->toggle();
    rig.model->disappear();
    QVERIFY(!rig.model->isEncoding());
    velkor::test::finishBackgroundWork();
    QCOMPARE(rig.log->starts, 0);
    QVERIFY(!rig.model->isPlaying());
    QVERIFY(!rig.model->canExport());
  }

  void leavingWhilePlayingStopsAndKeepsTheStatus() {
    Rig rig;
    rig.model->setImage(testPicture(), QString());
    rig.model->toggle();
    QTRY_VERIFY(rig.model->isPlaying());
    const QString status = rig.model->status();
    // Leaving stops playback but keeps the sending status rather than replacing it with the stop
    // text.
    rig.model->disappear();
    QVERIFY(!rig.model->isPlaying());
    QCOMPARE(rig.log->stops, 2);  // one before the play, one on leaving
    QCOMPARE(rig.model->status(), status);
  }

  // A changed mode clears the cached signal and its text, since they no longer match the settings,
  // while the transmission already under way goes on.
  void changingModeOrPictureClearsTheCache() {
    Rig rig;
    rig.model->setImage(testPicture(), QString());
    rig.model->toggle();
    QTRY_VERIFY(rig.model->canExport());
    rig.selectMode("PD-120");
    QVERIFY(!rig.model->canExport());
    QVERIFY(rig.model->cacheText().isEmpty());
    QVERIFY(rig.model->isPlaying());  // the transmission goes on
  }

  // The first appear() finds nothing in the store; after setTxSourceImage the next one takes the
  // picture, and the store is left empty, so the hand-over happens once.
  void galleryHandOverOnAppearance() {
    Rig rig;
    rig.model->appear();
    QVERIFY(!rig.model->hasImage());
    rig.store.setTxSourceImage(testPicture());
    rig.model->appear();
    QVERIFY(rig.model->hasImage());
    QCOMPARE(rig.model->status(), QStringLiteral("已从图库选入，确认模式后开始发射"));
    QVERIFY(!rig.store.takeTxSourceImage());
  }

  // A file named .png holding text must fail with an error status while the picture loaded before
  // it stays in place.
  void loadsPictureFiles() {
    Rig rig;
    QTemporaryDir dir;
    testPicture().save(dir.filePath("p.png"));
    QVERIFY(rig.model->loadImageFile(QUrl::fromLocalFile(dir.filePath("p.png"))));
    QCOMPARE(rig.model->status(), QStringLiteral("图片已就绪，确认模式后开始发射"));
    QFile f(dir.filePath("bad.png"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    QVERIFY(!rig.model->loadImageFile(QUrl::fromLocalFile(dir.filePath("bad.png"))));
    QVERIFY(rig.model->status().startsWith(QStringLiteral("无法读取图片：")));
    QVERIFY(rig.model->hasImage());  // the earlier picture stays
  }

  // A 45-megapixel camera photo, past Qt's allocation limit when read whole, is read at a
  // reduced size and sent: red on the left, blue on the right in the mode's picture.
  void sendsAFortyFiveMegapixelPhoto() {
    Rig rig;
    QTemporaryDir dir;
    {
      // At 4 bytes a pixel this image holds 8208 × 5472 × 4 = 179,656,704 bytes; the braces free
      // it before the model reads the JPEG back.
      QImage photo(8208, 5472, QImage::Format_RGB32);
      QVERIFY(!photo.isNull());
      photo.fill(QColor(220, 20, 20));
      for (int y = 0; y < photo.height(); ++y) {
        // RGB32 rows are plain QRgb arrays, so each row's right half, from column 4104 on, is
        // written in one fill.
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        std::fill(row + photo.width() / 2, row + photo.width(), qRgb(20, 20, 220));
      }
      QVERIFY(photo.save(dir.filePath("photo.jpg"), "JPEG", 80));
    }
    QVERIFY2(rig.model->loadImageFile(QUrl::fromLocalFile(dir.filePath("photo.jpg"))), qPrintable(rig.model->status()));
    QCOMPARE(rig.model->status(), QStringLiteral("图片已就绪，确认模式后开始发射"));
    // The shorter side of what the model keeps must not exceed MAX_READ_SIDE, the limit of its
    // reduced-size read.
    QVERIFY(std::min(rig.model->image().width(), rig.model->image().height()) <= SstvTxModel::MAX_READ_SIDE);
    // Sampled at row 300, column 100 maps to about 1026 of 8208 (red half) and column 700 to about
    // 7182 (blue half); both sit far from the edge, and the loose thresholds absorb JPEG and
    // scaling changes.
    const auto pixels = SstvTxModel::rgbPixels(rig.model->image(), 800, 616);
    QCOMPARE(pixels.size(), std::size_t{800 * 616});
    QVERIFY(qRed(pixels[300 * 800 + 100]) > 180 && qBlue(pixels[300 * 800 + 100]) < 60);
    QVERIFY(qBlue(pixels[300 * 800 + 700]) > 180 && qRed(pixels[300 * 800 + 700]) < 60);
    rig.selectMode("PD-290");
    rig.model->toggle();
    // PD-290 encodes a large picture, hence the long timeout; canExport() turning true marks the
    // encode done.
    QTRY_VERIFY_WITH_TIMEOUT(rig.model->canExport(), 60000);
    QVERIFY(rig.model->status().startsWith(QStringLiteral("正在发射 PD-290")));
  }

  void exportsTheLastTransmissionAsWav() {
    Rig rig;
    rig.model->setImage(testPicture(), QString());
    rig.selectMode("Robot 8 B/W");
    // Before any transmission there is no cached signal, so export fails.
    QVERIFY(!rig.model->exportWav(QUrl::fromLocalFile(rig.dir.filePath("none.wav"))));
    rig.model->toggle();
    QTRY_VERIFY(rig.model->canExport());
    const QString name = rig.model->suggestedWavName();
    // The mode's '/' becomes '-' in the name, so the suggested name stays a single path component
    // inside dir.
    QVERIFY2(name.startsWith(QStringLiteral("Velkor-SSTV-Robot 8 B-W-")) && name.endsWith(".wav"), qPrintable(name));
    QVERIFY(!name.contains('/'));
    const QString path = rig.dir.filePath(name);
    QVERIFY(rig.model->exportWav(QUrl::fromLocalFile(path)));
    QCOMPARE(rig.model->status(), QStringLiteral("已导出 ") + name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The exported bytes must equal wavData over the cached PCM at 48000 Hz: header plus samples,
    // nothing else.
    QCOMPARE(f.readAll(), wavData(*rig.model->lastPcm(), 48000));
    // A folder that does not exist: a clear failure, the cache kept for another try.
    QVERIFY(!rig.model->exportWav(QUrl::fromLocalFile(rig.dir.filePath("no/such/dir/x.wav"))));
    // The failed export reports itself in the status and leaves the cache so another path can be
    // tried.
    QVERIFY(rig.model->status().startsWith(QStringLiteral("导出失败：")));
    QVERIFY(rig.model->canExport());
  }

  // Each of '/', '\\' and ':' becomes '-'; a name without them comes back unchanged.
  void fileNamePartsHaveNoSeparators_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "PD-120"
                           << "PD-120";
    QTest::newRow("slash") << "Robot 8 B/W"
                           << "Robot 8 B-W";
    QTest::newRow("backslash and colon") << "a\\b:c"
                                         << "a-b-c";
  }
  void fileNamePartsHaveNoSeparators() {
    QFETCH(QString, name);
    QFETCH(QString, part);
    QCOMPARE(SstvTxModel::fileNamePart(name), part);
  }

  // 200×50 (4:1) into 40×30 (4:3): x scales by 0.2 and y by 0.6, so the red columns 0–99 land on
  // columns 0–19 over every row.
  void picturesAreStretchedAndTransparencyIsBlack() {
    // Left half red, right half transparent, in a picture of another aspect ratio.
    QImage image(200, 50, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    const std::vector<std::int32_t> px = SstvTxModel::rgbPixels(image, 40, 30);
    QCOMPARE(px.size(), std::size_t{1200});
    QCOMPARE(px[0], 0xFF0000);             // top-left: red, stretched to the full height
    QCOMPARE(px[29 * 40 + 10], 0xFF0000);  // bottom row too: nothing cropped or padded
    // Pixels are 0xRRGGBB with no alpha byte; the transparent half must come out black.
    QCOMPARE(px[15 * 40 + 39], 0x000000);  // transparent → black
    // A zero width or a null image gives an empty vector, not a failure.
    QVERIFY(SstvTxModel::rgbPixels(image, 0, 30).empty());
    QVERIFY(SstvTxModel::rgbPixels(QImage(), 40, 30).empty());
  }
};

QTEST_MAIN(SstvTxModelTest)
#include "sstv_tx_model_test.moc"
