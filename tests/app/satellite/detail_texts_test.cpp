// The detail screen's texts and the shadow estimate, with the figures an operator checks.
#include "app/satellite/detail_texts.h"

#include <vector>

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

#include "app/satellite/sunlight_estimate.h"

using namespace velkor::app::satellite;

namespace {

// Test helper for transmitters. A frequency of 0 means the transmitter has no such link, and the
// status defaults to "active".
Transmitter radio(std::string name, qint64 down, qint64 up, std::string mode = "", bool inverted = false,
                  std::string status = "active") {
  Transmitter t;
  t.name = std::move(name);
  t.downlinkHz = down;
  t.uplinkHz = up;
  t.mode = std::move(mode);
  t.inverted = inverted;
  t.status = std::move(status);
  return t;
}

// Only the range rate is set. The Doppler texts read nothing else from the snapshot.
PositionSnapshot movingAt(double rangeRateMps) {
  PositionSnapshot p;
  p.rangeRateMps = rangeRateMps;
  return p;
}

qint64 utcMs(int y, int mo, int d, int h, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toMSecsSinceEpoch();
}

}  // namespace

class DetailTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void sstvSupport() {
    // The ISS NORAD id counts as SSTV-capable even with no transmitters. For other satellites, one
    // transmitter whose mode is "sstv" is enough, even if it is inactive.
    QVERIFY(supportsSstv(ISS_NORAD, {}));
    const std::vector<Transmitter> sstv{radio("beacon", 145800000, 0, "FM"),
                                        radio("image", 437000000, 0, "sstv", false, "inactive")};
    QVERIFY(supportsSstv(43017, sstv));
    const std::vector<Transmitter> fm{radio("voice", 145800000, 0, "FM")};
    QVERIFY(!supportsSstv(43017, fm));
  }

  void activePassPrefersThePassInProgress() {
    PassSnapshot a, b;
    a.aosMs = 1;
    b.aosMs = 2;
    b.isCurrentlyVisible = true;
    // With no pass visible now, the first pass in the list is returned; a visible pass wins even
    // if it comes later.
    QVERIFY(!activePass({}).has_value());
    const std::vector<PassSnapshot> later{a};
    QCOMPARE(activePass(later)->aosMs, 1);
    const std::vector<PassSnapshot> both{a, b};
    QCOMPARE(activePass(both)->aosMs, 2);
  }

  void liveNumbers() {
    QCOMPARE(angleText(23.44), QString("23.4°"));
    QCOMPARE(angleText(-12.5), QString("-12.5°"));
    // Range rate is rounded to whole metres per second and always signed: 12.6 shows as "+13", and
    // -0.3 keeps its minus as "-0".
    QCOMPARE(rangeRateText(-6987.4), QString("-6987 m/s"));
    QCOMPARE(rangeRateText(12.6), QString("+13 m/s"));
    QCOMPARE(rangeRateText(-0.3), QString("-0 m/s"));
    QCOMPARE(kilometresText(1234.5678), QString("1235 km"));
    // The subpoint is shown with two decimals for both latitude and longitude, so -98.7654 becomes
    // "-98.77°".
    QCOMPARE(subpointText(-12.345678, -98.7654), QString("-12.35°, -98.77°"));
  }

  void countdown_data() {
    QTest::addColumn<bool>("inPass");
    QTest::addColumn<double>("secondsLeft");
    QTest::addColumn<QString>("expected");
    // Hours appear only from 3600 s upward. Below that the text starts with minutes, even when the
    // minutes are 0.
    QTest::newRow("over an hour") << false << 3725.0 << "1时2分5秒";
    QTest::newRow("minutes") << false << 125.0 << "2分5秒";
    QTest::newRow("seconds") << false << 5.0 << "0分5秒";
    QTest::newRow("exactly an hour") << false << 3600.0 << "1时0分0秒";
    // Less than one second left, or a time already passed, gives the fixed soon-AOS text instead
    // of a countdown.
    QTest::newRow("under a second to AOS") << false << 0.9 << "即将 AOS";
    QTest::newRow("AOS already past") << false << -30.0 << "即将 AOS";
    // During a pass the count runs to LOS, and the fraction is dropped: 61.5 s shows as 1 min 1 s.
    QTest::newRow("in pass counts to LOS") << true << 61.5 << "1分1秒";
    QTest::newRow("under a second to LOS") << true << 0.4 << "即将出境";
  }
  void countdown() {
    QFETCH(bool, inPass);
    QFETCH(double, secondsLeft);
    QFETCH(QString, expected);
    const double now = 1.7e9;
    PassSnapshot p;
    p.isCurrentlyVisible = inPass;
    // The other end lies far away, so a wrong target shows.
    const qint64 target = qint64((now + secondsLeft) * 1000);
    // In a pass, AOS is set 600 s in the past. Otherwise LOS is set 600 s after AOS. Counting from
    // the wrong end would then be off by ten minutes.
    p.aosMs = inPass ? qint64(now * 1000) - 600000 : target;
    p.losMs = inPass ? target : target + 600000;
    QCOMPARE(countdownText(p, now), expected);
  }

  void doppler() {
    // A negative range rate raises the frequency. 145800000 × 5000 / c ≈ 2432 Hz, so the text
    // shows 145.802 MHz at three decimals.
    QCOMPARE(dopplerText(145800000, -5000), QString("145.802 MHz"));
    QCOMPARE(dopplerText(145800000, 5000), QString("145.798 MHz"));
    QCOMPARE(dopplerText(0, 5000), QString("数据不可用"));

    // The uplink moves with the downlink.
    const std::vector<Transmitter> linear{radio("", 0, 0, "CW"), radio("U/V", 145900000, 435000000)};
    // The first transmitter has no frequencies and is passed over. On the U/V transmitter the
    // downlink gains about 2433 Hz (145.902) and the uplink about 7255 Hz (435.007).
    auto t = dopplerFrequencies(movingAt(-5000), linear);
    QCOMPARE(t.downlink, QString("145.902 MHz"));
    QCOMPARE(t.uplink, QString("435.007 MHz"));

    // Both texts from one transmitter: a later uplink is not borrowed.
    const std::vector<Transmitter> downOnly{radio("beacon", 145800000, 0), radio("U/V", 0, 435000000)};
    // Both texts come from the first transmitter that has a downlink. Its uplink is 0, so the
    // uplink text is unavailable.
    t = dopplerFrequencies(movingAt(5000), downOnly);
    QCOMPARE(t.downlink, QString("145.798 MHz"));
    QCOMPARE(t.uplink, QString("数据不可用"));

    // Without a position snapshot, both texts are unavailable.
    t = dopplerFrequencies(std::nullopt, linear);
    QCOMPARE(t.downlink, QString("数据不可用"));
    QCOMPARE(t.uplink, QString("数据不可用"));
    const std::vector<Transmitter> silent{radio("x", 0, 0)};
    // A transmitter whose downlink is 0 gives the unavailable text even at zero range rate.
    QCOMPARE(dopplerFrequencies(movingAt(0), silent).downlink, QString("数据不可用"));
  }

  void transceivers() {
    // An inverted transmitter gets an "INV: " prefix. An empty name is replaced by the
    // unnamed-transponder text.
    QCOMPARE(transmitterTitle(radio("SSB", 1, 1, "", true)), QString("INV: SSB"));
    QCOMPARE(transmitterTitle(radio("", 1, 1, "", true)), QString("INV: 未命名转发器"));
    QCOMPARE(transmitterTitle(radio("", 1, 1)), QString("未命名转发器"));
    QCOMPARE(transmitterTitle(radio("FM", 1, 1)), QString("FM"));
    const std::vector<Transmitter> three{radio("a", 1, 0, "", false, "inactive"), radio("b", 1, 0),
                                         radio("c", 1, 0, "", false, "Active")};
    // Only the exact lower-case "active" is counted: "Active" and "inactive" are not, so the count
    // is 1.
    QCOMPARE(activeCount(three), 1);
    QCOMPARE(activeCount({}), 0);
  }

  void shadowEstimate_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("altKm");
    QTest::addColumn<bool>("eclipsed");
    // Day 80 of 2023 (21 March), noon UTC: the sun stands almost overhead at 0° E.
    const qint64 equinoxNoon = utcMs(2023, 3, 21, 12);
    // At the equinox noon the sun is over 0°, 0°, so that point is lit and the point at 180° E is
    // in shadow.
    QTest::newRow("subsolar point") << equinoxNoon << 0.0 << 0.0 << 400.0 << false;
    QTest::newRow("antisolar point") << equinoxNoon << 0.0 << 180.0 << 400.0 << true;
    // Sun 10° below the horizon: within the 19.8° dip of a 400 km orbit.
    QTest::newRow("sun 10 below, 400 km") << equinoxNoon << 0.0 << 100.0 << 400.0 << false;
    // The dip at 400 km is acos(6371 / 6771) ≈ 19.8°. The sun 25° below the horizon is past that
    // dip, so the satellite is eclipsed.
    QTest::newRow("sun 25 below, 400 km") << equinoxNoon << 0.0 << 115.0 << 400.0 << true;
    // Heights of 1 km or less share a dip of about 1.02°.
    QTest::newRow("sun 0.5 below, 0.5 km") << equinoxNoon << 0.0 << 90.5 << 0.5 << false;
    // At 1 km and at 0 km, a sun 1.5° below the horizon lies beyond the shared dip of about 1.02°,
    // so both are eclipsed.
    QTest::newRow("sun 1.5 below, 1 km") << equinoxNoon << 0.0 << 91.5 << 1.0 << true;
    QTest::newRow("sun 1.5 below, 0 km") << equinoxNoon << 0.0 << 91.5 << 0.0 << true;
    // Midsummer (δ ≈ +23.44°): the pole has the sun all day, the south pole never.
    QTest::newRow("north pole in June") << utcMs(2023, 6, 21, 0) << 89.0 << 0.0 << 400.0 << false;
    // The south pole row uses 0 km to show the ground point itself stays dark in June.
    QTest::newRow("south pole in June") << utcMs(2023, 6, 21, 0) << -89.0 << 0.0 << 0.0 << true;
  }
  void shadowEstimate() {
    QFETCH(qint64, ms);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, altKm);
    QFETCH(bool, eclipsed);
    // Arguments are passed in the order latitude, longitude, height in km, then time in ms.
    QCOMPARE(isEclipsed(lat, lon, altKm, ms), eclipsed);
  }
};

QTEST_GUILESS_MAIN(DetailTextsTest)
#include "detail_texts_test.moc"
