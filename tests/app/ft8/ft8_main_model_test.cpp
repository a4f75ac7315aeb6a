// The FT8 screen's logic against a stepped clock and fake radios: slot alignment, receive and
// transmit failures, cancelling queued transmissions, automatic CQ, and two stations working
// each other from CQ to a logged QSO through rendered and decoded slots.

#include "app/ft8/ft8_log_store.h"
#include "app/ft8/ft8_main_model.h"
#include "app/ft8/ft8_store.h"
#include "app/qso/qso_store.h"
#include "ft8_fakes.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace velkor::app;
using velkor::test::ClockView;
using velkor::test::Ether;
using velkor::test::FakeClock;

namespace {

constexpr qint64 SLOT0 = 113333334;  // a slot of late 2023
qint64 startOf(qint64 slot) { return SlotClock::slotStartMs(slot); }

struct Station {
    velkor::test::FreshSettings settings;
    QTemporaryDir dir;
    QsoStore qso{dir.filePath("QSO.json")};
    Ft8Store store{*settings.defaults, qso};
    Ft8LogStore log{nullptr};
    Ether::Output* output = nullptr;
    Ether::Input* input = nullptr;
    std::unique_ptr<Ft8MainModel> model;

    Station(Ether& ether, FakeClock& clock, const QString& call, const QString& grid) {
        store.setCallsign(call);
        store.setGrid(grid);
        store.setBand("20m");
        Ether::Radio radio = ether.radio();
        output = radio.output;
        input = radio.input;
        model = std::make_unique<Ft8MainModel>(store, log, std::move(radio.audio), std::make_unique<ClockView>(clock));
    }
};

}  // namespace

class Ft8MainModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<Ether> ether_;

    std::unique_ptr<Station> station(const QString& call, const QString& grid = {}) {
        return std::make_unique<Station>(*ether_, *clock_, call, grid);
    }

    // The end of slot `k`: every recording hears the slot, every transmission has played out,
    // every decode is handled; then the clock moves to the next boundary.
    void endSlot(qint64 k, std::initializer_list<Station*> stations) {
        clock_->advanceTo(startOf(k) + 600);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        std::vector<Station*> listening;
        for (Station* s : stations) {
            if (!s->input->listening()) continue;
            spies.push_back(std::make_unique<QSignalSpy>(s->model.get(), &Ft8MainModel::slotHandled));
            listening.push_back(s);
        }
        for (Station* s : listening) s->input->deliver();
        for (Station* s : stations) s->output->finish();
        for (auto& spy : spies) QTRY_COMPARE_WITH_TIMEOUT(spy->count(), 1, 10000);
        for (Station* s : stations) QTRY_VERIFY(!s->model->isPlaying());
        clock_->advanceTo(startOf(k + 1));
    }

private slots:
    void init() {
        velkor::test::enterTestMode();
        clock_ = std::make_unique<FakeClock>(startOf(SLOT0) - 3000);
        ether_ = std::make_unique<Ether>(*clock_);
    }

    void twoStationsWorkEachOtherFromCqToTheLog() {
        auto a = station("aa1aa ", " fn42");  // typed loosely: messages use them trimmed, upper case
        auto b = station("BB2BB", "EM10");
        a->model->setAutoReply(true);
        a->model->setAutoCq(true);
        b->model->setAutoReply(true);
        clock_->advanceTo(startOf(SLOT0));
        qint64 k = SLOT0;
        endSlot(k++, {a.get(), b.get()});
        QCOMPARE(b->log.decodes().front().message, QStringLiteral("CQ AA1AA FN42"));
        // B's operator answers the CQ by hand; the rest runs by itself.
        b->model->setMessage("AA1AA BB2BB EM10");
        b->model->transmitPressed();
        while (k < SLOT0 + 8 && (a->qso.count() == 0 || b->qso.count() == 0)) endSlot(k++, {a.get(), b.get()});
        QCOMPARE(a->qso.count(), 1);
        QCOMPARE(b->qso.count(), 1);
        const QsoEntry& atA = a->qso.entries().front();
        const QsoEntry& atB = b->qso.entries().front();
        QCOMPARE(atA.callsign, QStringLiteral("BB2BB"));
        QCOMPARE(atB.callsign, QStringLiteral("AA1AA"));
        QVERIFY(atA.isComplete && atB.isComplete);
        QCOMPARE(atA.reportSent, atB.reportReceived);
        QCOMPARE(atA.reportReceived, atB.reportSent);
        QVERIFY2(atA.reportSent.size() == 3 && atA.reportSent != "-05", qPrintable(atA.reportSent));
        QCOMPARE(atA.freqHz, 14074000);
        QCOMPARE(atA.operatorCallsign, QStringLiteral("AA1AA"));
        QCOMPARE(atA.myGrid, QStringLiteral("FN42"));

        // Every transmission started 0.5 s into its slot.
        for (const Ether::Transmission& t : ether_->transmissions) QCOMPARE(t.offsetMs, 500);
        QCOMPARE(ether_->transmissions[1].slot, SLOT0 + 1);
        QCOMPARE(a->model->sequencer().stage(), Ft8Sequencer::Stage::Idle);
        QCOMPARE(b->model->sequencer().stage(), Ft8Sequencer::Stage::Idle);

        // The closing 73 reaches A and starts nothing new.
        endSlot(k++, {a.get(), b.get()});
        QCOMPARE(a->qso.count(), 1);
        QCOMPARE(a->model->sequencer().stage(), Ft8Sequencer::Stage::Idle);
    }

    void manualTransmissionsStartHalfASecondIntoASlot_data() {
        QTest::addColumn<qint64>("pressedAtMs");  // into slot 0
        QTest::addColumn<qint64>("slot");
        QTest::newRow("at the boundary") << qint64(0) << qint64(0);
        QTest::newRow("0.2 s in") << qint64(200) << qint64(0);
        QTest::newRow("3 s in") << qint64(3000) << qint64(1);
        QTest::newRow("0.3 s before the boundary") << qint64(14700) << qint64(1);
    }
    void manualTransmissionsStartHalfASecondIntoASlot() {
        QFETCH(qint64, pressedAtMs);
        QFETCH(qint64, slot);
        auto s = station("BH4XYZ", "OM44");
        clock_->advanceTo(startOf(SLOT0) + pressedAtMs);
        s->model->setMessage("cq bh4xyz  om44");
        s->model->transmitPressed();
        QVERIFY(s->model->transmitPending());
        clock_->advanceTo(startOf(SLOT0 + slot) + 499);
        QCOMPARE(s->output->starts, 0);
        clock_->advanceTo(startOf(SLOT0 + slot) + 500);
        QCOMPARE(s->output->starts, 1);
        QCOMPARE(s->model->status(), QStringLiteral("正在发射：CQ BH4XYZ OM44"));
        QVERIFY(s->model->isPlaying());
    }

    void receptionRunsBoundaryToBoundary() {
        auto s = station("BH4XYZ");
        clock_->advanceTo(startOf(SLOT0) + 4000);
        s->model->receivePressed();
        QVERIFY(s->log.isDecoding());
        QCOMPARE(s->model->status(), QStringLiteral("正在接收 15 秒…"));
        QVERIFY(!s->input->listening());
        clock_->advanceTo(startOf(SLOT0 + 1));
        QVERIFY(s->input->listening());
        QCOMPARE(s->input->startMs, startOf(SLOT0 + 1));
        QSignalSpy handled(s->model.get(), &Ft8MainModel::slotHandled);
        s->input->deliver();  // noise only
        QTRY_COMPARE(handled.count(), 1);
        QCOMPARE(s->model->status(), QStringLiteral("本时隙没有解出消息"));
        QVERIFY(!s->log.isDecoding());
        QCOMPARE(s->log.count(), 0);
        // One press, one slot.
        clock_->advanceTo(startOf(SLOT0 + 2));
        QCOMPARE(s->input->starts, 1);
    }

    void deviceFailuresEndTheSlotWithAStatus() {
        auto s = station("BH4XYZ");
        // No input device when "接收" is pressed: said at once, nothing waits for the slot.
        s->input->noDevice = true;
        s->model->receivePressed();
        QCOMPARE(s->model->status(), QStringLiteral("接收失败：没有可用的音频输入设备"));
        QVERIFY(!s->log.isDecoding());
        QVERIFY(!s->model->isRecording());
        s->input->noDevice = false;
        // The device goes away between the press and the slot.
        s->input->failStart = true;
        s->model->receivePressed();
        clock_->advanceTo(startOf(SLOT0));
        QTRY_COMPARE(s->model->status(), QStringLiteral("接收失败：没有可用的音频输入设备"));
        QVERIFY(!s->log.isDecoding());
        QVERIFY(!s->model->isRecording());
        // The device goes away in the middle of a slot.
        s->input->failStart = false;
        s->model->receivePressed();
        clock_->advanceTo(startOf(SLOT0 + 1));
        QVERIFY(s->model->isRecording());
        s->input->fail(QStringLiteral("音频输入设备出错或已断开"));
        QCOMPARE(s->model->status(), QStringLiteral("接收失败：音频输入设备出错或已断开"));
        QVERIFY(!s->log.isDecoding());
        QVERIFY(!s->model->isRecording());
        // No output device, then an output that dies while sending.
        s->output->failStart = true;
        s->model->setMessage("CQ BH4XYZ");
        s->model->transmitPressed();
        clock_->advanceTo(startOf(SLOT0 + 2) + 500);
        QCOMPARE(s->model->status(), QStringLiteral("发射失败：没有可用的音频输出设备"));
        QVERIFY(!s->model->isPlaying());
        s->output->failStart = false;
        s->model->transmitPressed();
        clock_->advanceTo(startOf(SLOT0 + 3) + 500);
        QVERIFY(s->model->isPlaying());
        s->output->finish(QStringLiteral("音频输出设备出错或已断开"));
        QTRY_VERIFY(!s->model->isPlaying());
        QCOMPARE(s->model->status(), QStringLiteral("发射中断：音频输出设备出错或已断开"));
    }

    void aQueuedTransmissionIsDroppedOnStopAndLeave() {
        auto s = station("BH4XYZ");
        // Stop.
        s->model->setMessage("CQ BH4XYZ");
        s->model->transmitPressed();
        QVERIFY(s->model->transmitPending());
        s->model->transmitPressed();
        QCOMPARE(s->model->status(), QStringLiteral("已停止"));
        QVERIFY(!s->model->transmitPending());
        // Leaving the screen.
        s->model->transmitPressed();
        s->model->leave();
        clock_->advanceTo(startOf(SLOT0 + 2));
        QCOMPARE(s->output->starts, 0);
        QCOMPARE(s->input->starts, 0);
        // Back on the screen, slots run again.
        s->model->appear();
        s->model->receivePressed();
        clock_->advanceTo(startOf(SLOT0 + 3));
        QCOMPARE(s->input->starts, 1);
    }

    void anAutomaticReplyCanBeCancelled() {
        auto s = station("BH4XYZ");
        auto caller = station("BA1ABC");
        s->model->setAutoReply(true);
        caller->model->setMessage("BH4XYZ BA1ABC OM89");
        caller->model->transmitPressed();  // goes out in the first slot
        clock_->advanceTo(startOf(SLOT0));
        endSlot(SLOT0, {s.get(), caller.get()});
        QVERIFY2(s->model->status().startsWith(QStringLiteral("自动应答已排队：BA1ABC BH4XYZ ")),
                 qPrintable(s->model->status()));
        QVERIFY(s->model->transmitPending());
        s->model->setAutoReply(false);
        QVERIFY(!s->model->transmitPending());
        clock_->advanceTo(startOf(SLOT0 + 2));
        QCOMPARE(s->output->starts, 0);
        QCOMPARE(s->model->sequencer().stage(), Ft8Sequencer::Stage::Idle);
    }

    void automaticCqEveryOtherSlotWhileIdle() {
        auto s = station("", "OM44");
        s->model->setAutoCq(true);
        QVERIFY(!s->model->autoCq());
        QCOMPARE(s->model->status(), QStringLiteral("自动 CQ 需要先填呼号"));
        s->store.setCallsign("bh4xyz");
        s->model->setAutoCq(true);
        QCOMPARE(s->model->status(), QStringLiteral("自动 CQ 已开启"));
        clock_->advanceTo(startOf(SLOT0));
        for (qint64 k = SLOT0; k < SLOT0 + 5; ++k) endSlot(k, {s.get()});
        QCOMPARE(int(ether_->transmissions.size()), 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(ether_->transmissions[size_t(i)].slot, SLOT0 + 2 * i);
        // The slots between are received (the fifth has just begun).
        QCOMPARE(s->input->starts, 3);
        s->model->setAutoCq(false);
        QCOMPARE(s->model->status(), QStringLiteral("自动 CQ 已关闭"));
        endSlot(SLOT0 + 5, {s.get()});
        endSlot(SLOT0 + 6, {s.get()});
        QCOMPARE(int(ether_->transmissions.size()), 3);
    }

    void switchingAutomaticCqOffDropsTheQueuedCq() {
        auto s = station("BH4XYZ");
        s->model->setAutoCq(true);
        clock_->advanceTo(startOf(SLOT0));
        QVERIFY(s->model->transmitPending());
        s->model->setAutoCq(false);
        QVERIFY(!s->model->transmitPending());
        clock_->advanceTo(startOf(SLOT0) + 600);
        QCOMPARE(s->output->starts, 0);
    }

    void anUnansweredReplyIsRepeatedThenGivenUp() {
        auto s = station("BH4XYZ");
        auto caller = station("BA1ABC");
        s->model->setAutoReply(true);
        caller->model->setMessage("BH4XYZ BA1ABC OM89");
        caller->model->transmitPressed();
        clock_->advanceTo(startOf(SLOT0));
        endSlot(SLOT0, {s.get(), caller.get()});
        // The caller falls silent: three repeats in our slots, then the sequence ends.
        for (qint64 k = SLOT0 + 1; k < SLOT0 + 10; ++k) endSlot(k, {s.get()});
        int ours = 0;
        for (const Ether::Transmission& t : ether_->transmissions) ours += (t.slot - SLOT0) % 2 == 1;
        QCOMPARE(ours, 1 + Ft8Sequencer::MAX_REPEATS);
        QCOMPARE(s->model->sequencer().stage(), Ft8Sequencer::Stage::Idle);
        QCOMPARE(s->qso.count(), 0);
    }

    void makeQsoFromADecode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("callsign");
        QTest::addColumn<QString>("grid");
        QTest::newRow("CQ") << "CQ BA1ABC OM89" << "BA1ABC" << "OM89";
        QTest::newRow("to us with report") << "BH4XYZ BA1ABC -12" << "BA1ABC" << "";
        QTest::newRow("RR73 is no grid") << "BH4XYZ BA1ABC RR73" << "BA1ABC" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void makeQsoFromADecode() {
        QFETCH(QString, text);
        QFETCH(QString, callsign);
        QFETCH(QString, grid);
        auto s = station("bh4xyz", "OM44");
        const QVariantMap e = s->model->makeQso(text);
        QCOMPARE(e["callsign"].toString(), callsign);
        QCOMPARE(e["grid"].toString(), grid);
        QCOMPARE(e["reportSent"].toString(), QStringLiteral("-99"));
        QCOMPARE(e["bandName"].toString(), QStringLiteral("20m"));
        QCOMPARE(e["freqHz"].toLongLong(), 14074000);
        QCOMPARE(e["isComplete"].toBool(), false);
        QCOMPARE(e["comment"].toString(), text);
    }
};

QTEST_GUILESS_MAIN(Ft8MainModelTest)
#include "ft8_main_model_test.moc"
