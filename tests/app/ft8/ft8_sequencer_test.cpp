// The automatic QSO sequence: the standard exchange from both ends, what never moves it, the
// time-out, and the reports.

#include "app/ft8/ft8_sequencer.h"

#include <QTest>

using velkor::app::Ft8Sequencer;
using Stage = Ft8Sequencer::Stage;

// Sequencer rules are driven by handle(heard, own callsign, SNR), which returns the reply to send
// or nothing. stage(), target(), noAnswer() and takeCompleted() show where the exchange stands.
class Ft8SequencerTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row: the messages heard (with their SNR) and the replies expected, "-" for none;
  // then the final stage.
  void exchanges_data() {
    // Traced through the first row: their grid at SNR -12 gets our report "-12"; their R-08 gets
    // RR73 and completes. In the report rows, our R-report carries the SNR we heard them at, for
    // example 7 gives "R+07". A repeated grid repeats the first report "-12" rather than using the
    // new SNR -20. SNR -77 is sent as "-50", and 60 as "+49".
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<QList<int>>("snr");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<Stage>("stage");
    QTest::newRow("they answer our CQ with a grid")
        << QStringList{"BH4XYZ BA1ABC OM89", "BH4XYZ BA1ABC R-08"} << QList<int>{-12, -3}
        << QStringList{"BA1ABC BH4XYZ -12", "BA1ABC BH4XYZ RR73"} << Stage::Completed;
    QTest::newRow("we answered their CQ: report, RR73")
        << QStringList{"BH4XYZ BA1ABC -15", "BH4XYZ BA1ABC RR73"} << QList<int>{7, 2}
        << QStringList{"BA1ABC BH4XYZ R+07", "BA1ABC BH4XYZ 73"} << Stage::Completed;
    QTest::newRow("we answered their CQ: report, 73")
        << QStringList{"BH4XYZ BA1ABC -15", "BH4XYZ BA1ABC 73"} << QList<int>{0, 0}
        << QStringList{"BA1ABC BH4XYZ R+00", "-"} << Stage::Completed;
    QTest::newRow("RRR ends it too") << QStringList{"BH4XYZ BA1ABC", "BH4XYZ BA1ABC RRR"} << QList<int>{-30, 0}
                                     << QStringList{"BA1ABC BH4XYZ -30", "BA1ABC BH4XYZ 73"} << Stage::Completed;
    QTest::newRow("they missed our report: it is repeated")
        << QStringList{"BH4XYZ BA1ABC OM89", "BH4XYZ BA1ABC OM89"} << QList<int>{-12, -20}
        << QStringList{"BA1ABC BH4XYZ -12", "BA1ABC BH4XYZ -12"} << Stage::ReportSent;
    QTest::newRow("a report instead of R+report")
        << QStringList{"BH4XYZ BA1ABC OM89", "BH4XYZ BA1ABC -09"} << QList<int>{-12, 0}
        << QStringList{"BA1ABC BH4XYZ -12", "BA1ABC BH4XYZ R-12"} << Stage::Rr73Sent;
    QTest::newRow("lower case, reports clamped") << QStringList{"bh4xyz ba1abc om89"} << QList<int>{-77}
                                                 << QStringList{"BA1ABC BH4XYZ -50"} << Stage::ReportSent;
    QTest::newRow("a third station cannot cut in")
        << QStringList{"BH4XYZ BA1ABC OM89", "BH4XYZ BG2DEF R-03", "BH4XYZ BG2DEF RR73"} << QList<int>{-1, 0, 0}
        << QStringList{"BA1ABC BH4XYZ -01", "-", "-"} << Stage::ReportSent;
    QTest::newRow("their R-12 answer moves on; a high SNR is clamped")
        << QStringList{"BH4XYZ BA1ABC OM89", "BH4XYZ BA1ABC R-12"} << QList<int>{60, 0}
        << QStringList{"BA1ABC BH4XYZ +49", "BA1ABC BH4XYZ RR73"} << Stage::Completed;
  }
  void exchanges() {
    QFETCH(QStringList, heard);
    QFETCH(QList<int>, snr);
    QFETCH(QStringList, replies);
    QFETCH(Stage, stage);
    Ft8Sequencer seq;
    for (int i = 0; i < heard.size(); ++i) {
      // The own callsign is passed untrimmed and in lower case, yet every reply puts the target
      // first and our call second, in upper case.
      const auto reply = seq.handle(heard[i], " bh4xyz", snr[i]);
      QCOMPARE(reply.value_or("-"), replies[i]);
    }
    QCOMPARE(seq.stage(), stage);
    // In every row the partner is BA1ABC, including the row where BG2DEF tries to cut in.
    QCOMPARE(seq.target(), QStringLiteral("BA1ABC"));
  }

  void nothingElseStartsOrMovesASequence_data() {
    QTest::addColumn<QString>("message");
    QTest::newRow("blank") << "";
    QTest::newRow("spaces") << "     ";
    QTest::newRow("a CQ") << "CQ BA1ABC OM89";
    QTest::newRow("our own CQ") << "CQ BH4XYZ OM44";
    QTest::newRow("our own reply") << "BA1ABC BH4XYZ -12";
    QTest::newRow("to someone else") << "BG2DEF BA1ABC OM89";
    QTest::newRow("a hashed sender") << "BH4XYZ <...> OM89";
    QTest::newRow("an unresolved hashed sender") << "BH4XYZ <H22:1420834> -10";
    QTest::newRow("the hash of another call") << "<H12:2851> BA1ABC RRR";
    QTest::newRow("from ourselves") << "BH4XYZ BH4XYZ OM89";
    QTest::newRow("a lone RR73") << "BH4XYZ BA1ABC RR73";
    QTest::newRow("a lone 73") << "BH4XYZ BA1ABC 73";
    QTest::newRow("a lone R+report") << "BH4XYZ BA1ABC R-10";
    QTest::newRow("free text") << "TNX FER QSO BH4XYZ";
    // 14 characters of callsigns and spaces plus 486 X make 500 characters.
    QTest::newRow("500 characters") << ("BH4XYZ BA1ABC " + QString(486, u'X'));
    QTest::newRow("not a callsign") << "BH4XYZ ABCDEF OM89";
    QTest::newRow("four words") << "BH4XYZ BA1ABC R OM89";
  }
  // Three checks per message: on an idle sequencer it gives no reply; a valid opener with a blank
  // own call gives none either; and once BA1ABC is the target, the message is ignored. Messages
  // containing BA1ABC are skipped in that last check, since from the target some of them are real
  // replies, but the target must stay BA1ABC in every case.
  void nothingElseStartsOrMovesASequence() {
    QFETCH(QString, message);
    Ft8Sequencer seq;
    QVERIFY(!seq.handle(message, "BH4XYZ", -10));
    QCOMPARE(seq.stage(), Stage::Idle);
    QCOMPARE(seq.target(), QString());
    // Nor without an own callsign.
    QVERIFY(!seq.handle("BH4XYZ BA1ABC OM89", "  ", -10));
    // And a running sequence ignores it.
    QVERIFY(seq.handle("BH4XYZ BA1ABC OM89", "BH4XYZ", -10));
    if (!message.contains("BA1ABC")) QVERIFY(!seq.handle(message, "BH4XYZ", -10));
    QCOMPARE(seq.target(), QStringLiteral("BA1ABC"));
  }

  // takeCompleted() hands out the record once and returns the sequencer to Idle. The sent report
  // comes from the first SNR (-12), the received report from their message (-08), and lastText
  // from the final message heard. Afterwards the same partner starts nothing new: their 73 is
  // ignored, and their repeated R-report is answered with RR73 without a second record.
  void aCompletedQsoIsTakenOnceAndItsPartnerCanStartNoNewOne() {
    Ft8Sequencer seq;
    seq.handle("BH4XYZ BA1ABC OM89", "BH4XYZ", -12);
    seq.handle("BH4XYZ BA1ABC R-08", "BH4XYZ", -10);
    const auto done = seq.takeCompleted();
    QVERIFY(done);
    QCOMPARE(done->target, QStringLiteral("BA1ABC"));
    QCOMPARE(done->reportSent, QStringLiteral("-12"));
    QCOMPARE(done->reportReceived, QStringLiteral("-08"));
    QCOMPARE(done->lastText, QStringLiteral("BH4XYZ BA1ABC R-08"));
    QCOMPARE(seq.stage(), Stage::Idle);
    QVERIFY(!seq.takeCompleted());
    // Their 73 starts nothing; a repeated R-report (our RR73 was missed) gets RR73 again.
    QVERIFY(!seq.handle("BH4XYZ BA1ABC 73", "BH4XYZ", -10));
    QCOMPARE(seq.handle("BH4XYZ BA1ABC R-08", "BH4XYZ", -10).value_or("-"), QStringLiteral("BA1ABC BH4XYZ RR73"));
    QCOMPARE(seq.stage(), Stage::Idle);
    QVERIFY(!seq.takeCompleted());
  }

  // A compound call travels as a hash in standard messages: both ends of such a QSO, with
  // our call as the partner sends it (brackets, 22- or 12-bit hash).
  void compoundCallsWorkFromBothEnds_data() {
    QTest::addColumn<QString>("me");
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("target");
    QTest::newRow("we are the compound call")
        << "PJ4/K1ABC" << QStringList{"<PJ4/K1ABC> W9XYZ FN42", "<H22:1420834> W9XYZ R-09"}
        << QStringList{"W9XYZ PJ4/K1ABC -10", "W9XYZ PJ4/K1ABC RR73"} << "W9XYZ";
    QTest::newRow("we answer the compound call")
        << "W9XYZ" << QStringList{"W9XYZ <PJ4/K1ABC> -11", "<H12:3889> PJ4/K1ABC RRR"}
        << QStringList{"PJ4/K1ABC W9XYZ R-10", "PJ4/K1ABC W9XYZ 73"} << "PJ4/K1ABC";
  }
  void compoundCallsWorkFromBothEnds() {
    QFETCH(QString, me);
    QFETCH(QStringList, heard);
    QFETCH(QStringList, replies);
    QFETCH(QString, target);
    Ft8Sequencer seq;
    for (int i = 0; i < heard.size(); ++i) QCOMPARE(seq.handle(heard[i], me, -10).value_or("-"), replies[i]);
    QCOMPARE(seq.stage(), Stage::Completed);
    QCOMPARE(seq.target(), target);
  }

  // noAnswer() with nothing running gives nothing. After the report exchange starts (SNR 3 gives
  // "R+03"), it resends the last reply MAX_REPEATS times, and the next miss gives up, clearing
  // stage and target. In the second half, two misses followed by a fresh answer restore the full
  // count of MAX_REPEATS resends.
  void unansweredSlotsRepeatThenGiveUp() {
    Ft8Sequencer seq;
    QVERIFY(!seq.noAnswer());
    seq.handle("BH4XYZ BA1ABC -15", "BH4XYZ", 3);
    for (int i = 0; i < Ft8Sequencer::MAX_REPEATS; ++i)
      QCOMPARE(seq.noAnswer().value_or("-"), QStringLiteral("BA1ABC BH4XYZ R+03"));
    QVERIFY(!seq.noAnswer());
    QCOMPARE(seq.stage(), Stage::Idle);
    QCOMPARE(seq.target(), QString());
    // An answer resets the count.
    seq.handle("BH4XYZ BA1ABC OM89", "BH4XYZ", 3);
    seq.noAnswer();
    seq.noAnswer();
    seq.handle("BH4XYZ BA1ABC -15", "BH4XYZ", 3);
    for (int i = 0; i < Ft8Sequencer::MAX_REPEATS; ++i) QVERIFY(seq.noAnswer());
  }

  // Two digits with a sign, zero as "+00", clamped to -50..+49 even at the int extremes.
  void reportTexts() {
    QCOMPARE(Ft8Sequencer::reportText(-5), QStringLiteral("-05"));
    QCOMPARE(Ft8Sequencer::reportText(0), QStringLiteral("+00"));
    QCOMPARE(Ft8Sequencer::reportText(12), QStringLiteral("+12"));
    QCOMPARE(Ft8Sequencer::reportText(-2147483647), QStringLiteral("-50"));
    QCOMPARE(Ft8Sequencer::reportText(2147483647), QStringLiteral("+49"));
  }
};

QTEST_GUILESS_MAIN(Ft8SequencerTest)
#include "ft8_sequencer_test.moc"
