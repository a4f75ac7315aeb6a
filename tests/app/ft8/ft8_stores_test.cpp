// The FT8 station settings, the decode list, the automatic QSO record and the conversion of
// a capture to the codec's rate.

#include <cmath>
#include <limits>
#include <numbers>

#include <QTest>
#include <QtEndian>

#include "app/ft8/ft8_audio.h"
#include "app/ft8/ft8_log_store.h"
#include "app/ft8/ft8_store.h"
#include "app/platform/pcm_convert.h"
#include "app/qso/qso_store.h"
#include "test_support.h"

using namespace velkor::app;

namespace {

// n samples of a sine of amplitude 0.5, whose RMS is 0.5/√2, about 0.354.
std::vector<float> tone(double hz, double rate, int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    v[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / rate));
  return v;
}

// Leaves skip samples out at each end so filter start-up and tail transients do not count; v must
// hold more than 2 * skip samples, since the size arithmetic is unsigned.
double rms(const std::vector<float>& v, std::size_t skip) {
  double e = 0;
  for (std::size_t i = skip; i < v.size() - skip; ++i) e += double(v[i]) * v[i];
  return std::sqrt(e / double(v.size() - 2 * skip));
}

}  // namespace

class Ft8StoresTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function.
  void init() { velkor::test::enterTestMode(); }

  // The store keeps callsign and grid exactly as typed, spaces and case included, and only the
  // normalised getters trim and upper-case them. A store built again on the same defaults reads
  // the raw values back. A band outside the table keeps its name but shows 40m's 7.074 MHz.
  void stationSettingsAreKeptAsTyped() {
    velkor::test::FreshSettings fresh;
    QTemporaryDir dir;
    QsoStore log(dir.filePath("QSO.json"));
    {
      Ft8Store store(*fresh.defaults, log);
      QCOMPARE(store.callsign(), QString());
      QCOMPARE(store.grid(), QString());
      QCOMPARE(store.band(), QStringLiteral("40m"));
      QCOMPARE(store.bandText(), QStringLiteral("40m · 7.074 MHz"));
      store.setCallsign(" bh4");
      QCOMPARE(fresh.defaults->stringValue("velkor.ft8.callsign").value_or("?"), QStringLiteral(" bh4"));
      store.setCallsign(" bh4xyz ");
      store.setGrid("om44");
      store.setBand("4m");
      QCOMPARE(store.normalizedCallsign(), QStringLiteral("BH4XYZ"));
      QCOMPARE(store.normalizedGrid(), QStringLiteral("OM44"));
    }
    Ft8Store again(*fresh.defaults, log);
    QCOMPARE(again.callsign(), QStringLiteral(" bh4xyz "));
    QCOMPARE(again.grid(), QStringLiteral("om44"));
    QCOMPARE(again.bandText(), QStringLiteral("4m · 7.074 MHz"));  // not in the table
    QCOMPARE(Ft8Store::freqOf("2m"), 144174000);
    // Twelve bands, with index 5 being 20m; the screen tests rely on this index.
    QCOMPARE(Ft8Store::bandList().size(), 12);
    QCOMPARE(Ft8Store::bandList()[5].toMap()["label"].toString(), QStringLiteral("20m · 14.074 MHz"));
  }

  void anAutomaticQsoIsLoggedWithBothReports() {
    velkor::test::FreshSettings fresh;
    QTemporaryDir dir;
    QsoStore log(dir.filePath("QSO.json"));
    Ft8Store store(*fresh.defaults, log);
    store.setCallsign("bh4xyz");
    store.setGrid("om44 ");
    store.setBand("20m");
    // An empty string means the save succeeded. A second QsoStore on the same file reads the entry
    // back from disk. The frequency comes from the 20m band, the operator and own grid are
    // normalised, and the comment is prefixed "auto: ".
    QCOMPARE(store.recordAutoQso({"BA1ABC", "BH4XYZ BA1ABC RR73", "-12", "-08", "OM89"}), QString());
    const QsoEntry e = QsoStore(dir.filePath("QSO.json")).entries().value(0);
    QCOMPARE(e.callsign, QStringLiteral("BA1ABC"));
    QCOMPARE(e.reportSent, QStringLiteral("-12"));
    QCOMPARE(e.reportReceived, QStringLiteral("-08"));
    QCOMPARE(e.freqHz, 14074000);
    QCOMPARE(e.mode, QStringLiteral("FT8"));
    QCOMPARE(e.grid, QStringLiteral("OM89"));
    QCOMPARE(e.operatorCallsign, QStringLiteral("BH4XYZ"));
    QCOMPARE(e.myGrid, QStringLiteral("OM44"));
    QCOMPARE(e.comment, QStringLiteral("auto: BH4XYZ BA1ABC RR73"));
    QVERIFY(e.isComplete);
  }

  void theDecodeListKeepsTheNewest200() {
    Ft8LogStore log{nullptr};
    // 201 records against a cap of 200: the newest is first and MSG 0 is dropped. The detail line
    // shows the SNR unclamped at -200 and the frequency 1500.4 as 1500.
    for (int i = 0; i < 201; ++i) log.record({"MSG " + std::to_string(i), -i, 0.24, 1500.4, ""});
    QCOMPARE(log.count(), 200);
    QCOMPARE(log.decodes().front().message, QStringLiteral("MSG 200"));
    QCOMPARE(log.decodes().back().message, QStringLiteral("MSG 1"));
    QCOMPARE(Ft8LogStore::detailText(log.decodes().front()), QStringLiteral("SNR -200 dB · DT 0.24 s · 1500 Hz"));
  }

  void resampling() {
    // Empty input or a non-positive rate gives an empty result. Rates 12000.5 and 12000 return the
    // input unchanged. Doubling the rate interpolates linearly and holds the last sample, so {0,
    // 1} becomes {0, 0.5, 1, 1}. Ten samples at 44100 become 2 (10 × 12000 / 44100 = 2.72, rounded
    // down).
    QVERIFY(resample({}, 48000, 12000).empty());
    const std::vector<float> two{0.0f, 1.0f};
    QVERIFY(resample(two, 0, 12000).empty());
    QVERIFY(resample(two, 12000, -1).empty());
    QCOMPARE(resample(two, 12000.5, 12000), two);
    QCOMPARE(resample(two, 12000, 24000), (std::vector<float>{0.0f, 0.5f, 1.0f, 1.0f}));
    QCOMPARE(resample(std::vector<float>(10, 0.f), 44100, 12000).size(), std::size_t(2));
    std::vector<float> ramp(48000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i);
    const std::vector<float> out = resample(ramp, 48000, 12000);
    QCOMPARE(out.size(), std::size_t(12000));
    // Quartering the rate maps output index 7 onto ramp sample 28.
    QCOMPARE(out[7], 28.0f);
    const std::vector<float> clip{1.5f, -1.5f, 0.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
    // Samples are clipped to ±1 and scaled by 32767 toward zero: 1.5 gives 32767, 0.5 gives 16383
    // (not 16384), and NaN gives 0.
    const QByteArray pcm = toPcm16(clip);
    QCOMPARE(qFromLittleEndian<qint16>(pcm.constData()), qint16(32767));
    QCOMPARE(qFromLittleEndian<qint16>(pcm.constData() + 2), qint16(-32767));
    QCOMPARE(qFromLittleEndian<qint16>(pcm.constData() + 4), qint16(16383));
    QCOMPARE(qFromLittleEndian<qint16>(pcm.constData() + 6), qint16(-16383));
    QCOMPARE(qFromLittleEndian<qint16>(pcm.constData() + 8), qint16(0));
  }

  // A tone above 6 kHz must not fold into the FT8 band on the way down to 12 kHz.
  void goingDownInRateFiltersFirst() {
    const std::vector<float> audible = Ft8Audio::toCodecRate(tone(1500, 48000, 48000), 48000);
    const std::vector<float> folded =
        Ft8Audio::toCodecRate(tone(10500, 48000, 48000), 48000);  // would alias to 1500 Hz
    QCOMPARE(audible.size(), std::size_t(12000));
    QVERIFY2(rms(audible, 100) > 0.34, qPrintable(QString::number(rms(audible, 100))));
    QVERIFY2(rms(folded, 100) < 0.005, qPrintable(QString::number(rms(folded, 100))));
    const std::vector<float> at441 = Ft8Audio::toCodecRate(tone(9000, 44100, 44100), 44100);
    QVERIFY(rms(at441, 100) < 0.005);
    // At the codec's own rate nothing changes.
    const std::vector<float> same = tone(1000, 12000, 100);
    QCOMPARE(Ft8Audio::toCodecRate(same, 12000), same);
  }
};

QTEST_GUILESS_MAIN(Ft8StoresTest)
#include "ft8_stores_test.moc"
