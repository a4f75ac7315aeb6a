// SSTV app figures, measured and never asserted (targets: resampling ≥ 100 M samples/s,
// scaling a 4000 × 3000 picture to a mode < 150 ms, writing a 28 MB WAV < 300 ms, loading
// a 1 000-entry gallery < 50 ms). Run with -iterations N for steadier figures.
#include <cmath>

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/sstv/sstv_audio.h"
#include "app/sstv/sstv_store.h"
#include "app/sstv/sstv_tx_model.h"
#include "app/sstv/wav_audio.h"
#include "test_support.h"

using namespace velkor::app;

class SstvBenchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // 10 minutes at 44.1 kHz (26.46 M input samples) to the codec's 48 kHz, three ways: the
  // float resampler into a fresh 115 MB result; what the recorder hands out on stop
  // (16-bit PCM in one pass, a fresh 58 MB); and a snapshot, whose memory the next one reuses.
  void resampleTenMinutes_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("float, fresh") << 0;
    QTest::newRow("pcm16, fresh") << 1;
    QTest::newRow("pcm16, reused") << 2;
  }
  void resampleTenMinutes() {
    QFETCH(int, way);
    std::vector<float> in(44100 * 600);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    std::size_t n = 0;
    QByteArray reused;
    if (way == 2) SstvAudio::resampleToPcm16(in, 44100, 48000, reused);
    QBENCHMARK {
      if (way == 0) {
        n += SstvAudio::resample(in, 44100, 48000).size();
      } else if (way == 1) {
        QByteArray pcm;
        SstvAudio::resampleToPcm16(in, 44100, 48000, pcm);
        n += static_cast<std::size_t>(pcm.size());
      } else {
        SstvAudio::resampleToPcm16(in, 44100, 48000, reused);
        n += static_cast<std::size_t>(reused.size());
      }
    }
    QVERIFY(n > 0);
  }

  void scalePictureToMode() {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    p.fillRect(photo.rect(), g);
    p.end();
    std::size_t n = 0;
    QBENCHMARK { n += SstvTxModel::rgbPixels(photo, 800, 616).size(); }
    QVERIFY(n > 0);
  }

  void writeLongestTransmissionAsWav() {
    QTemporaryDir dir;
    const QByteArray pcm(28 * 1000 * 1000, '\x11');
    QBENCHMARK {
      QSaveFile f(dir.filePath("x.wav"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(wavHeader(pcm.size(), 48000));
      f.write(pcm);
      QVERIFY(f.commit());
    }
  }

  void loadThousandEntryGallery() {
    QTemporaryDir dir;
    QList<SstvImage> images;
    for (int i = 0; i < 1000; ++i) {
      SstvImage r;
      r.id = QUuid::createUuid();
      r.fileName = sstvFileNameFor(r.id);
      r.modeName = QStringLiteral("PD-120");
      r.receivedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 - i * 600, Qt::UTC);
      r.width = 640;
      r.height = 496;
      images.append(r);
    }
    QFile f(dir.filePath("index.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(sstvIndexJson(images));
    f.close();
    int count = 0;
    QBENCHMARK {
      SstvStore store(dir.path());
      count = store.imageCount();
    }
    QCOMPARE(count, 1000);
  }
};

QTEST_MAIN(SstvBenchTest)
#include "sstv_bench_test.moc"
