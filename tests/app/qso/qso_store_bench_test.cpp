// The QSO log at 10 000 entries: loading QSO.json, saving it after a change, and an ADIF
// export to a file. Measured, never asserted on time (targets: 200 ms a load or a save,
// 300 ms an export); run with -iterations N for steadier figures.
#include <QTemporaryDir>
#include <QtTest>

#include "app/qso/qso_store.h"
#include "test_support.h"

using namespace velkor::app;

class QsoStoreBenchTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString path() const { return dir_.filePath("QSO.json"); }

 private slots:
  void initTestCase() {
    velkor::test::enterTestMode();
    QList<QsoEntry> entries;
    for (int i = 0; i < 10000; ++i) {
      QsoEntry e;
      e.callsign = QStringLiteral("BA%1ABC").arg(i % 10);
      e.grid = "OM89";
      e.reportSent = "-12";
      e.reportReceived = "-08";
      e.bandName = "20m";
      e.freqHz = 14074000;
      e.mode = "FT8";
      e.qsoTimeMs = 1709280309250 - qint64(i) * 60000;
      e.isComplete = true;
      e.operatorCallsign = "BH4XYZ";
      e.myGrid = "OM44";
      e.comment = QStringLiteral("auto: BH4XYZ BA1ABC RR73 第%1次").arg(i);
      entries.append(e);
    }
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(encodeQsoJson(entries));
  }

  void load() {
    QBENCHMARK {
      QsoStore store(path());
      QCOMPARE(store.count(), 10000);
    }
  }

  void saveAfterAChange() {
    QsoStore store(path());
    QsoEntry e = store.entries().front();
    QBENCHMARK {
      e.comment += u'x';
      QVERIFY(store.upsert(e));
    }
  }

  void exportAdif() {
    QsoStore store(path());
    const QString out = dir_.filePath("log.adi");
    QBENCHMARK { QCOMPARE(store.exportTo("adi", out), QString()); }
  }
};

QTEST_GUILESS_MAIN(QsoStoreBenchTest)
#include "qso_store_bench_test.moc"
