// The FT8 screen's logic against a stepped clock and fake radios whose outputs report their
// end after the next boundary, as real sound cards do: slot alignment and parity, receive and
// transmit failures, cancelling queued transmissions, automatic CQ, and two stations working
// each other from CQ to a logged QSO through rendered and decoded slots (also with a compound
// call that travels as a hash).

#include "app/ft8/ft8_main_model.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "app/ft8/ft8_log_store.h"
#include "app/ft8/ft8_store.h"
#include "app/qso/qso_store.h"
#include "core/facade/ft8_bridge.h"
#include "ft8_fakes.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::ClockView;
using velkor::test::Ether;
using velkor::test::FakeClock;

namespace {

constexpr qint64 SLOT0 = 113333334;  // a slot of late 2023
// Slots are decoded on worker threads: a limit for a machine that hangs, not an expected time.
constexpr int DECODE_TIMEOUT_MS = 60'000;
qint64 startOf(qint64 slot) { return SlotClock::slotStartMs(slot); }
int parity(qint64 slot) { return int(((slot % 2) + 2) % 2); }

// A transmission as a receiver records it: 15 s from its slot's boundary, without noise.
QByteArray slotRecording(const Ether::Transmission& t) {
  QByteArray rec(2 * 180000, '\0');
  const qsizetype at = 2 * t.offsetMs * 12;
  rec.replace(at, std::min(t.pcm.size(), rec.size() - at), t.pcm.left(rec.size() - at));
  return rec;
}

std::optional<velkor::facade::Ft8DecodedMessage> decode(const QByteArray& pcm) {
  return velkor::facade::Ft8Bridge::decodePcm(
      std::span(reinterpret_cast<const std::uint8_t*>(pcm.constData()), std::size_t(pcm.size())));
}

struct Station {
  velkor::test::FreshSettings settings;
  QTemporaryDir dir;
  QsoStore qso{dir.filePath("QSO.json")};
  Ft8Store store{*settings.defaults, qso};
  Ft8LogStore log{nullptr};
  Ether::Output* output = nullptr;
  Ether::Input* input = nullptr;
  int id = 0;  // of its radio's transmissions
  std::unique_ptr<Ft8MainModel> model;

  Station(Ether& ether, FakeClock& clock, const QString& call, const QString& grid) {
    store.setCallsign(call);
    store.setGrid(grid);
    store.setBand("20m");
    Ether::Radio radio = ether.radio();
    output = radio.output;
    input = radio.input;
    id = radio.output->station();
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

  // The end of slot `k`: every recording hears the slot and every decode is handled; then
  // the clock moves to the next boundary (the outputs report their end only after it).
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
    for (auto& spy : spies) QTRY_COMPARE_WITH_TIMEOUT(spy->count(), 1, DECODE_TIMEOUT_MS);
    clock_->advanceTo(startOf(k + 1));
  }

  // Station `a` calls CQ from slot SLOT0 on, `b` answers with `answer` by hand; the rest runs
  // by itself until both have logged the QSO. Checks every transmission's parity, that it ended
  // within its slot, and that the other station recorded that slot from its boundary and
  // decoded it.
  void workQso(Station* a, Station* b, const QString& answer) {
    a->model->setAutoReply(true);
    a->model->setAutoCq(true);
    b->model->setAutoReply(true);
    clock_->advanceTo(startOf(SLOT0));
    qint64 k = SLOT0;
    endSlot(k++, {a, b});
    QCOMPARE(b->log.count(), 1);
    b->model->setMessage(answer);
    b->model->transmitPressed();
    while (k < SLOT0 + 8 && (a->qso.count() == 0 || b->qso.count() == 0)) endSlot(k++, {a, b});
    // The closing message reaches its partner, and A's CQ resumes in its own parity.
    endSlot(k++, {a, b});
    endSlot(k++, {a, b});
    for (const Ether::Transmission& t : ether_->transmissions) {
      const bool byA = t.station == a->id;
      QCOMPARE(parity(t.slot), byA ? parity(SLOT0) : 1 - parity(SLOT0));
      QVERIFY(t.endMs() <= startOf(t.slot + 1));
      Station* other = byA ? b : a;
      const auto& starts = other->input->startTimes;
      QVERIFY2(std::find(starts.begin(), starts.end(), startOf(t.slot)) != starts.end(),
               qPrintable(QStringLiteral("slot %1 not received").arg(t.slot - SLOT0)));
      const auto sent = decode(slotRecording(t));
      QVERIFY(sent);
      // A hashed call reads "<H22:…>" here and by name at the receiver.
      const QRegularExpression hashed(QStringLiteral("<[^>]*>"));
      const QString text = QString::fromStdString(sent->message).replace(hashed, "<>");
      const auto& heard = other->log.decodes();
      QVERIFY2(std::any_of(heard.begin(), heard.end(),
                           [&](const auto& d) { return QString(d.message).replace(hashed, "<>") == text; }),
               qPrintable(text));
    }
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
    workQso(a.get(), b.get(), "AA1AA BB2BB EM10");
    if (QTest::currentTestFailed()) return;
    QCOMPARE(b->log.decodes().back().message, QStringLiteral("CQ AA1AA FN42"));
    QCOMPARE(a->qso.count(), 1);
    QCOMPARE(b->qso.count(), 1);
    const QsoEntry& atA = a->qso.entries().front();
    const QsoEntry& atB = b->qso.entries().front();
    QCOMPARE(atA.callsign, QStringLiteral("BB2BB"));
    QCOMPARE(atB.callsign, QStringLiteral("AA1AA"));
    // Each heard the other's locator: with the answer, and in the CQ.
    QCOMPARE(atA.grid, QStringLiteral("EM10"));
    QCOMPARE(atB.grid, QStringLiteral("FN42"));
    QCOMPARE(b->model->makeQso("BB2BB AA1AA -10")["grid"].toString(), QStringLiteral("FN42"));
    QVERIFY(atA.isComplete && atB.isComplete);
    QCOMPARE(atA.reportSent, atB.reportReceived);
    QCOMPARE(atA.reportReceived, atB.reportSent);
    QVERIFY2(atA.reportSent.size() == 3 && atA.reportSent != "-05", qPrintable(atA.reportSent));
    QCOMPARE(atA.freqHz, 14074000);
    QCOMPARE(atA.operatorCallsign, QStringLiteral("AA1AA"));
    QCOMPARE(atA.myGrid, QStringLiteral("FN42"));

    // Every transmission's signal started 0.5 s into its slot.
    for (const Ether::Transmission& t : ether_->transmissions) QCOMPARE(t.offsetMs, 500);
    QCOMPARE(ether_->transmissions[1].slot, SLOT0 + 1);
    // CQ, report, RR73 from A; the answer, R+report, 73 from B; then A's CQ again.
    QCOMPARE(int(ether_->transmissions.size()), 7);
    QCOMPARE(ether_->transmissions.back().station, a->id);
    QCOMPARE(a->model->sequencer().stage(), Ft8Sequencer::Stage::Idle);
    QCOMPARE(b->model->sequencer().stage(), Ft8Sequencer::Stage::Idle);
    QCOMPARE(a->qso.count(), 1);
  }

  // A compound call goes out whole only in its CQ and as a 22-bit hash after that; the
  // receivers name it from the table of calls heard and sent.
  void aCompoundCallIsWorkedThroughItsHash() {
    auto a = station("PJ4/W9XYZ", "FK52");
    auto b = station("K1ABC", "FN42");
    workQso(a.get(), b.get(), "PJ4/W9XYZ K1ABC FN42");
    if (QTest::currentTestFailed()) return;
    QCOMPARE(b->log.decodes().back().message, QStringLiteral("CQ PJ4/W9XYZ"));
    QCOMPARE(a->qso.count(), 1);
    QCOMPARE(b->qso.count(), 1);
    QCOMPARE(a->qso.entries().front().callsign, QStringLiteral("K1ABC"));
    QCOMPARE(a->qso.entries().front().grid, QStringLiteral("FN42"));
    QCOMPARE(b->qso.entries().front().callsign, QStringLiteral("PJ4/W9XYZ"));
    QVERIFY(a->qso.entries().front().isComplete && b->qso.entries().front().isComplete);
    // What A heard names it by the hash of its own call.
    QCOMPARE(a->log.decodes().back().message, QStringLiteral("<PJ4/W9XYZ> K1ABC FN42"));
    for (const Ft8LogEntry& d : a->log.decodes() + b->log.decodes())
      QVERIFY2(!d.message.contains("<H"), qPrintable(d.message));
  }

  // Our signal in a recording that starts at the boundary: its tones at 0.5 s, as jt9 expects
  // them (tools/ft8/make_fixtures.py air: the same recording, read by jt9 at DT 0.0).
  void theSignalStartsHalfASecondIntoTheSlot() {
    auto s = station("BH4XYZ", "OM44");
    s->model->setMessage("CQ BH4XYZ OM44");
    s->model->transmitPressed();
    clock_->advanceTo(startOf(SLOT0) + 600);
    QCOMPARE(int(ether_->transmissions.size()), 1);
    const QByteArray rec = slotRecording(ether_->transmissions.front());
    const auto d = decode(rec);
    QVERIFY(d);
    QCOMPARE(QString::fromStdString(d->message), QStringLiteral("CQ BH4XYZ OM44"));
    QVERIFY2(std::abs(d->dtSeconds - 0.5) <= 0.1, qPrintable(QString::number(d->dtSeconds)));
    QFile wav(VELKOR_FIXTURES_DIR "/ft8/air/cq_bh4xyz_om44.wav");
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    QCOMPARE(bytes.mid(bytes.indexOf("data") + 8), rec);
    QFile jt9(VELKOR_FIXTURES_DIR "/ft8/air/jt9.tsv");
    QVERIFY(jt9.open(QIODevice::ReadOnly));
    const QStringList row = QString::fromUtf8(jt9.readAll()).trimmed().split(u'\t');
    QCOMPARE(row.value(1), QStringLiteral("CQ BH4XYZ OM44"));
    QVERIFY2(std::abs(row.value(2).toDouble()) <= 0.2, qPrintable(row.value(2)));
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

  // A message to a station heard in an even slot goes in an odd one: in the current slot when
  // pressed up to 1.5 s in (starting late), else in the next odd one.
  void aMessageToAHeardStationGoesInTheOppositeParity_data() {
    QTest::addColumn<qint64>("pressedAtMs");  // from the start of the odd slot after theirs
    QTest::addColumn<qint64>("slot");         // after theirs
    QTest::addColumn<qint64>("offsetMs");
    QTest::newRow("0.2 s into ours") << qint64(200) << qint64(1) << qint64(500);
    QTest::newRow("1.2 s into ours: starts late") << qint64(1200) << qint64(1) << qint64(1200);
    QTest::newRow("2 s into ours") << qint64(2000) << qint64(3) << qint64(500);
    QTest::newRow("0.2 s into theirs") << qint64(15200) << qint64(3) << qint64(500);
    QTest::newRow("3 s into theirs") << qint64(18000) << qint64(3) << qint64(500);
  }
  void aMessageToAHeardStationGoesInTheOppositeParity() {
    QFETCH(qint64, pressedAtMs);
    QFETCH(qint64, slot);
    QFETCH(qint64, offsetMs);
    auto s = station("BH4XYZ", "OM44");
    auto caller = station("BA1ABC", "OM89");
    caller->model->setMessage("CQ BA1ABC OM89");
    caller->model->transmitPressed();
    s->model->receivePressed();
    clock_->advanceTo(startOf(SLOT0));
    endSlot(SLOT0, {s.get(), caller.get()});
    QCOMPARE(s->log.decodes().front().message, QStringLiteral("CQ BA1ABC OM89"));
    clock_->advanceTo(startOf(SLOT0 + 1) + pressedAtMs);
    s->model->setMessage("BA1ABC BH4XYZ OM44");
    s->model->transmitPressed();
    clock_->advanceTo(startOf(SLOT0 + 4));
    QCOMPARE(int(ether_->transmissions.size()), 2);
    QCOMPARE(ether_->transmissions.back().slot, SLOT0 + slot);
    QCOMPARE(ether_->transmissions.back().offsetMs, offsetMs);
    QVERIFY(ether_->transmissions.back().endMs() <= startOf(SLOT0 + slot + 1));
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
    QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 1, DECODE_TIMEOUT_MS);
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
    s->model->transmitPressed();  // still in time for this slot
    clock_->advanceTo(startOf(SLOT0 + 2) + 600);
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
    for (int i = 0; i < 3; ++i) {
      const Ether::Transmission& t = ether_->transmissions[size_t(i)];
      QCOMPARE(t.slot, SLOT0 + 2 * i);
      QVERIFY(t.endMs() <= startOf(t.slot + 1));
    }
    // The slots between are received from their boundaries, although the output reported
    // the end of each CQ only after them (the fifth has just begun).
    QCOMPARE(s->input->startTimes, (std::vector<qint64>{startOf(SLOT0 + 1), startOf(SLOT0 + 3), startOf(SLOT0 + 5)}));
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
    QTest::newRow("CQ") << "CQ BA1ABC OM89"
                        << "BA1ABC"
                        << "OM89";
    QTest::newRow("to us with report") << "BH4XYZ BA1ABC -12"
                                       << "BA1ABC"
                                       << "";
    QTest::newRow("RR73 is no grid") << "BH4XYZ BA1ABC RR73"
                                     << "BA1ABC"
                                     << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("CQ DX") << "CQ DX W9XYZ"
                           << "W9XYZ"
                           << "";
    QTest::newRow("CQ POTA") << "CQ POTA K1ABC FN42"
                             << "K1ABC"
                             << "FN42";
    QTest::newRow("numbered CQ") << "CQ 005 K1ABC FN42"
                                 << "K1ABC"
                                 << "FN42";
    QTest::newRow("CQ TEST with a suffix") << "CQ TEST K1ABC/R FN42"
                                           << "K1ABC/R"
                                           << "FN42";
    QTest::newRow("CQ of a compound call") << "CQ PJ4/W9XYZ"
                                           << "PJ4/W9XYZ"
                                           << "";
    QTest::newRow("a hashed call named") << "BH4XYZ <PJ4/W9XYZ> -10"
                                         << "PJ4/W9XYZ"
                                         << "";
    QTest::newRow("R and a locator") << "BH4XYZ BA1ABC R OM89"
                                     << "BA1ABC"
                                     << "OM89";
    QTest::newRow("our own message: our locator is not theirs") << "BA1ABC BH4XYZ OM44"
                                                                << "BA1ABC"
                                                                << "";
    QTest::newRow("free text") << "TNX BOB 73 GL"
                               << "TNX"
                               << "";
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
