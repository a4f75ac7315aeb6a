// From the end of a receive slot to its decode in the list: the capture's conversion and
// the decode run on a worker thread, the result is listed on the GUI thread. Measured,
// never asserted on time (target: 0.5 s); run with -iterations N for steadier figures.
#include <QtTest>

#include "app/ft8/ft8_log_store.h"
#include "app/ft8/ft8_main_model.h"
#include "app/ft8/ft8_store.h"
#include "app/qso/qso_store.h"
#include "ft8_fakes.h"
#include "test_support.h"

using namespace velkor::app;
using namespace velkor::test;

class Ft8DecodeBenchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { enterTestMode(); }

  void slotEndToDecodeShown() {
    FreshSettings settings;
    QTemporaryDir dir;
    QsoStore qso(dir.filePath("QSO.json"));
    Ft8Store store(*settings.defaults, qso);
    Ft8LogStore log{nullptr};
    FakeClock clock(SlotClock::slotStartMs(113333334) - 1000);
    Ether ether(clock);
    Ether::Radio radio = ether.radio();
    Ft8MainModel model(store, log, std::move(radio.audio), std::make_unique<ClockView>(clock));
    const std::vector<std::uint8_t> pcm = velkor::facade::Ft8Bridge::encodeToPcm("CQ BH4XYZ OM44", "", "");
    ether.transmissions.push_back(
        {113333334, 500, QByteArray(reinterpret_cast<const char*>(pcm.data()), qsizetype(pcm.size()))});
    model.setAutoReply(true);  // receive every slot
    qint64 slot = 113333334;
    int handled = 0;
    connect(&model, &Ft8MainModel::slotHandled, this, [&] { ++handled; });
    QBENCHMARK {
      clock.advanceTo(SlotClock::slotStartMs(slot));
      ether.transmissions.back().slot = slot;
      const int before = handled;
      radio.input->deliver();
      QVERIFY(QTest::qWaitFor([&] { return handled > before; }, 10000));
      ++slot;
    }
    QCOMPARE(log.decodes().front().message, QStringLiteral("CQ BH4XYZ OM44"));
  }
};

QTEST_GUILESS_MAIN(Ft8DecodeBenchTest)
#include "ft8_decode_bench_test.moc"
