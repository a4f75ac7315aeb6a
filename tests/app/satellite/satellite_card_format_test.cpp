// Texts of the satellite cards: frequencies, remaining time, numbers, elevations, names.
#include "app/satellite/satellite_card_format.h"

#include <QLocale>
#include <QtTest>

using namespace velkor::app;
using F = SatelliteCardFormat;

class SatelliteCardFormatTest : public QObject {
  Q_OBJECT

 private slots:
  void frequencyText_data() {
    QTest::addColumn<qint64>("down");
    QTest::addColumn<qint64>("up");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    // Parts appear in the order RX, TX, mode, two spaces apart, each frequency in MHz to three
    // decimals.
    QTest::newRow("downlink and mode") << qint64(145'800'000) << qint64(0) << "FM"
                                       << "RX 145.800 MHz  FM";
    QTest::newRow("uplink only") << qint64(0) << qint64(435'000'000) << ""
                                 << "TX 435.000 MHz";
    // 435 150 500 Hz rounds up to 435.151 MHz.
    QTest::newRow("all three") << qint64(145'950'000) << qint64(435'150'500) << "USB"
                               << "RX 145.950 MHz  TX 435.151 MHz  USB";
    // Any non-zero frequency is shown, even when it rounds to 0.000 MHz.
    QTest::newRow("1 Hz is shown") << qint64(1) << qint64(0) << ""
                                   << "RX 0.000 MHz";
    // Zero and negative frequencies count as absent; with no mode as well the text is empty.
    QTest::newRow("nothing") << qint64(0) << qint64(-5) << ""
                             << "";
  }
  void frequencyText() {
    QFETCH(qint64, down);
    QFETCH(qint64, up);
    QFETCH(QString, mode);
    QFETCH(QString, text);
    velkor::shared::Transmitter t;
    t.downlinkHz = down;
    t.uplinkHz = up;
    t.mode = mode.toStdString();
    QCOMPARE(F::frequencyText(t), text);
  }

  void shortTexts() {
    // 125 000 ms is 2 min 5 s.
    QCOMPARE(F::remainingText(125'000, 0), QString("2分5秒"));
    // 3 725 999 ms is 62 min 5.999 s; seconds are truncated and minutes never roll into hours.
    QCOMPARE(F::remainingText(3'725'999, 0), QString("62分5秒"));  // truncated, no hours
    // A now past the end gives zero rather than a negative time.
    QCOMPARE(F::remainingText(1000, 5000), QString("0分0秒"));
    // Numbers are zero-padded to five digits; longer ones are shown whole.
    QCOMPARE(F::noradText(7530), QString("#07530"));
    QCOMPARE(F::noradText(123456), QString("#123456"));
    // Elevation rounds half up: 44.5 becomes 45, 44.49 becomes 44.
    QCOMPARE(F::elevationText(44.5), QString("45°"));
    QCOMPARE(F::elevationText(44.49), QString("44°"));
    // The status matches "heard" in any case, anywhere in the text.
    QVERIFY(F::isHeard("Telemetry heard") && F::isHeard("HEARD"));
    QVERIFY(!F::isHeard("Crew Active"));
  }

  void datesAndCountsAreChineseWhateverTheMachineLocale() {
    // A machine set to German groups with "." and names the days in German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Grouping uses a comma even though the default locale would use a dot.
    QCOMPARE(F::groupedCount(12345), QString("12,345"));
    const qint64 ms = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toMSecsSinceEpoch();
    QCOMPARE(F::clockText(ms), QString("2026-03-04 05:06:07"));
    QCOMPARE(F::passTimeText(ms), QString("03-04 05:06"));
    // The C locale is restored so later slots format as before.
    QLocale::setDefault(QLocale::c());
  }

  void categoryNamesSortByCodePointAndSkipUnknownIds() {
    SatelliteCategoryManager::Snapshot s;
    s.categories = {{"1", "b", 0, false}, {"2", "B", 0, false}, {"3", "卫星", 0, false}, {"4", "a", 0, false}};
    // Names sort by code point, so uppercase comes before lowercase and both before the Chinese
    // name; "gone" names no category and is left out.
    QCOMPARE(F::categoryNames({"1", "2", "3", "4", "gone"}, s), (QStringList{"B", "a", "b", "卫星"}));
    QVERIFY(F::categoryNames({"gone"}, s).isEmpty());
  }
};

QTEST_GUILESS_MAIN(SatelliteCardFormatTest)
#include "satellite_card_format_test.moc"
