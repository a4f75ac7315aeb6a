// One pass row's texts: times in the given zone, the duration split into minutes and seconds.
#include "app/satellite/pass_row_texts.h"

#include <QTimeZone>
#include <QtTest>

using namespace velkor::app::satellite;
using velkor::facade::PassSnapshot;

class PassRowTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void times() {
    // 2023-03-21 04:05:06.789 UTC.
    const qint64 ms = 1679371506789;
    // Month, day and time to the second, in the zone passed in.
    QCOMPARE(passTimeText(ms, QTimeZone::utc()), QString("03-21 04:05:06"));
    // Shanghai is eight hours ahead of UTC, so 04 becomes 12.
    QCOMPARE(passTimeText(ms, QTimeZone("Asia/Shanghai")), QString("03-21 12:05:06"));
  }

  void detail_data() {
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("maxElevation");
    QTest::addColumn<QString>("tail");
    // 632 s is 10 min 32 s; 45.26° is shown to one decimal as 45.3°.
    QTest::newRow("ten minutes") << qint64(632) << 45.26 << "最大仰角 45.3° · 10 分 32 秒";
    QTest::newRow("under a minute") << qint64(59) << 3.0 << "最大仰角 3.0° · 0 分 59 秒";
    // 3600 s stays 60 minutes, with no hours; 89.96° rounds to 90.0°.
    QTest::newRow("an hour") << qint64(3600) << 89.96 << "最大仰角 90.0° · 60 分 0 秒";
  }
  void detail() {
    QFETCH(qint64, duration);
    QFETCH(double, maxElevation);
    QFETCH(QString, tail);
    PassSnapshot p;
    p.losMs = 1679371506789;
    p.durationSeconds = duration;
    p.maxElevationDeg = maxElevation;
    // The detail text starts with the LOS time in the given zone, then the elevation and duration.
    QCOMPARE(passDetailText(p, QTimeZone::utc()), "LOS 03-21 04:05:06 · " + tail);
  }

  void azimuths() {
    PassSnapshot p;
    p.aosAzimuthDeg = 12;
    p.losAzimuthDeg = 250;
    // Both azimuths are shown as whole degrees, AOS first.
    QCOMPARE(passAzimuthText(p), QString("方位 12° → 250°"));
  }
};

QTEST_GUILESS_MAIN(PassRowTextsTest)
#include "pass_row_texts_test.moc"
