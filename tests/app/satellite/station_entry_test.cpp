// Hand-typed station coordinates: what is accepted, and that every refusal carries a message.
#include "app/satellite/station_entry.h"

#include <QtTest>

using namespace velkor::app::satellite;

class StationEntryTest : public QObject {
  Q_OBJECT

 private slots:
  // Bounds are inclusive: latitude 90 and longitude -180 pass.
  void accepted_data() {
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QString>("alt");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");
    QTest::newRow("ordinary") << "39.9042"
                              << "116.4074"
                              << "50" << 39.9042 << 116.4074 << 50.0;
    QTest::newRow("the edges") << "90"
                               << "-180"
                               << "-30.5" << 90.0 << -180.0 << -30.5;
    // Exponent notation and a leading plus sign are read as numbers.
    QTest::newRow("exponent form") << "3.99e1"
                                   << "+1.2E2"
                                   << "1e3" << 39.9 << 120.0 << 1000.0;
    // An empty altitude means 0 m, while a blank one is refused below.
    QTest::newRow("empty altitude is sea level") << "-33.5"
                                                 << "151"
                                                 << "" << -33.5 << 151.0 << 0.0;
  }
  // QCOMPARE on doubles compares fuzzily, so 3.99e1 equals 39.9.
  void accepted() {
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QString, alt);
    const auto r = parseStationEntry(lat, lon, alt);
    QVERIFY(std::holds_alternative<StationEntry>(r));
    const auto s = std::get<StationEntry>(r);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);
    QCOMPARE(s.latitude, latitude);
    QCOMPARE(s.longitude, longitude);
    QCOMPARE(s.altitudeM, altitude);
  }

  // Latitude and longitude share one message; the altitude has its own.
  void refused_data() {
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QString>("alt");
    QTest::addColumn<QString>("message");
    const QString coord = "纬度或经度格式不对", height = "海拔格式不对";
    // Only a dot separates decimals.
    QTest::newRow("decimal comma") << "39,9"
                                   << "116.4"
                                   << "" << coord;
    QTest::newRow("latitude 91") << "91"
                                 << "116.4"
                                 << "" << coord;
    // A value just past the bound is already refused.
    QTest::newRow("latitude just past 90") << "90.0001"
                                           << "0"
                                           << "" << coord;
    QTest::newRow("longitude -180.5") << "39.9"
                                      << "-180.5"
                                      << "" << coord;
    QTest::newRow("longitude 180.5") << "39.9"
                                     << "180.5"
                                     << "" << coord;
    // Non-finite values, and a literal that overflows to infinity, are refused like malformed
    // text.
    QTest::newRow("nan latitude") << "nan"
                                  << "0"
                                  << "" << coord;
    QTest::newRow("inf longitude") << "0"
                                   << "inf"
                                   << "" << coord;
    QTest::newRow("-infinity latitude") << "-infinity"
                                        << "0"
                                        << "" << coord;
    QTest::newRow("overflowing latitude") << "1e999"
                                          << "0"
                                          << "" << coord;
    QTest::newRow("empty latitude") << ""
                                    << "116.4"
                                    << "" << coord;
    QTest::newRow("empty longitude") << "39.9"
                                     << ""
                                     << "" << coord;
    // Coordinates are not trimmed: a blank at either end refuses them.
    QTest::newRow("leading blank") << " 39.9"
                                   << "116.4"
                                   << "" << coord;
    QTest::newRow("trailing blank") << "39.9"
                                    << "116.4 "
                                    << "" << coord;
    // Full-width digits are not read as digits.
    QTest::newRow("full-width digits") << "３９"
                                       << "116.4"
                                       << "" << coord;
    // Coordinates are checked first, so a bad latitude wins over a bad altitude.
    QTest::newRow("coordinates before altitude") << "91"
                                                 << "0"
                                                 << "abc" << coord;
    // A letter O stands where a zero belongs.
    QTest::newRow("altitude typo") << "39.9"
                                   << "116.4"
                                   << "5O" << height;
    QTest::newRow("altitude with unit") << "39.9"
                                        << "116.4"
                                        << "50m" << height;
    QTest::newRow("altitude nan") << "39.9"
                                  << "116.4"
                                  << "nan" << height;
    QTest::newRow("altitude inf") << "39.9"
                                  << "116.4"
                                  << "-inf" << height;
    QTest::newRow("altitude overflow") << "39.9"
                                       << "116.4"
                                       << "1e999" << height;
    // A blank altitude is refused, unlike an empty one.
    QTest::newRow("altitude blank") << "39.9"
                                    << "116.4"
                                    << " " << height;
  }
  void refused() {
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QString, alt);
    QFETCH(QString, message);
    const auto r = parseStationEntry(lat, lon, alt);
    // A refusal holds the message string instead of an entry.
    QVERIFY(std::holds_alternative<QString>(r));
    QCOMPARE(std::get<QString>(r), message);
  }

  void editorStartsFromTheStation() {
    const auto t = stationTexts(39.9042, 116.4074, 50);
    QCOMPARE(t.latitude, QString("39.9042"));
    QCOMPARE(t.longitude, QString("116.4074"));
    QCOMPARE(t.altitude, QString("50"));
    // Altitude text is rounded to whole metres: 49.6 gives "50".
    QCOMPARE(stationTexts(-0.00004, 12.5, 49.6).altitude, QString("50"));
  }
};

QTEST_GUILESS_MAIN(StationEntryTest)
#include "station_entry_test.moc"
