// The APRS-IS connection: line framing, the handshake on every connection, reconnects with
// back-off, and the faults of a real server, against the loopback APRS-IS server.
#include "app/aprs/aprs_client.h"

#include <QTest>
#include <QTimer>

#include "aprs/aprs_is_server.h"

using velkor::app::aprs::AprsClient;
using velkor::app::aprs::LineFramer;
using velkor::test::AprsIsServer;
using Fault = velkor::test::AprsIsServer::Fault;

namespace {

// All chunks go through one framer in order, so a partial line carries over into the next read.
QStringList feedAll(LineFramer& f, const QList<QByteArray>& chunks) {
  QStringList out;
  for (const QByteArray& c : chunks) f.feed(c.constData(), c.size(), [&](const QString& l) { out << l; });
  return out;
}

// A client with short delays, recording what it reports.
struct Harness {
  AprsClient client;
  QStringList states;
  QStringList lines;
  QList<bool> changes;
  Harness() {
    // Each of the client's "seconds" lasts 10 ms, so a "2 秒" retry waits 20 ms and a 90-second
    // idle limit is 900 ms.
    client.setSecondMs(10);
    client.onState = [this](const QString& s) { states << s; };
    client.onLine = [this](const QString& l) { lines << l; };
    client.onConnectedChange = [this](bool v) { changes << v; };
  }
  // Matches any state recorded so far, not just the latest one.
  bool waitState(const QString& prefix, int timeout = 5000) {
    return QTest::qWaitFor(
        [&] {
          for (const QString& s : states) {
            if (s.startsWith(prefix)) return true;
          }
          return false;
        },
        timeout);
  }
  QStringList statesStarting(const QString& prefix) const {
    QStringList out;
    for (const QString& s : states) {
      if (s.startsWith(prefix)) out << s;
    }
    return out;
  }
};

}  // namespace

class AprsClientTest : public QObject {
  Q_OBJECT
 private slots:
  void framing_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("lines");
    // Counts the bytes still held by the framer after the last chunk.
    QTest::addColumn<qsizetype>("left");
    QTest::newRow("two lines, empty one dropped, rest kept")
        << QList<QByteArray>{"A\r\n\r\nB\r\nC"} << QStringList{"A", "B"} << qsizetype(1);
    QTest::newRow("rest joins the next line")
        << QList<QByteArray>{"A\r\n\r\nB\r\nC", "D\r\n"} << QStringList{"A", "B", "CD"} << qsizetype(0);
    QTest::newRow("CR LF split over reads")
        << QList<QByteArray>{"AB\r", "\nC\r\n"} << QStringList{"AB", "C"} << qsizetype(0);
    QTest::newRow("lone LF or CR: line dropped")
        << QList<QByteArray>{"A\nB\r\nC\rD\r\nE\r\n"} << QStringList{"E"} << qsizetype(0);
    // The explicit length 8 keeps the NUL; the C-string constructor would stop at it.
    QTest::newRow("NUL: line dropped") << QList<QByteArray>{QByteArray("A\0B\r\nC\r\n", 8)} << QStringList{"C"}
                                       << qsizetype(0);
    QTest::newRow("invalid UTF-8 skipped, next delivered")
        << QList<QByteArray>{"bad \xff\r\ngood \xe4\xbd\xa0\r\n"} << QStringList{"good 你"} << qsizetype(0);
    QTest::newRow("70 000 bytes without CR LF: nothing, bounded")
        << QList<QByteArray>{QByteArray(70000, 'x')} << QStringList{} << qsizetype(0);
    QTest::newRow("after an over-long line, the next one is whole")
        << QList<QByteArray>{QByteArray(40000, 'x'), QByteArray(40000, 'y'), "tail\r\nnext\r\n"} << QStringList{"next"}
        << qsizetype(0);
    QTest::newRow("CR at the cap waits for its LF")
        << QList<QByteArray>{QByteArray(70000, 'x') + "\r", "\nnext\r\n"} << QStringList{"next"} << qsizetype(0);
  }
  void framing() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, lines);
    QFETCH(qsizetype, left);
    LineFramer f;
    QCOMPARE(feedAll(f, chunks), lines);
    QCOMPARE(f.buffered(), left);
    // Checked on every row: the buffer never grows past the cap.
    QVERIFY(f.buffered() <= LineFramer::CAP);
  }

  // Lines that are not well-formed UTF-8 (overlong, surrogate, past U+10FFFF, cut short,
  // a lone continuation byte) are dropped; the good ones around them arrive.
  void utf8Validation() {
    // A fresh framer for each bad sequence; the sequence sits between "x" and CR LF on its own
    // line.
    for (const QByteArray& bad : {QByteArray("\xc0\xaf"), QByteArray("\xe0\x80\xaf"), QByteArray("\xed\xa0\x80"),
                                  QByteArray("\xf4\x90\x80\x80"), QByteArray("\xe4\xbd"), QByteArray("\x80")}) {
      LineFramer f;
      // The first line mixes 3-byte and 4-byte characters, so valid multi-byte text must pass.
      QCOMPARE(feedAll(f, {"abc \xe4\xbd\xa0 \xf0\x9f\x93\xa1\r\nx" + bad + "\r\nend\r\n"}),
               QStringList({QStringLiteral("abc 你 📡"), QStringLiteral("end")}));
    }
  }

  // Login and filter on every connection, in order; lines arrive; the filter line only
  // when a filter is given.
  void handshakeOnEveryConnection() {
    AprsIsServer server;
    Harness h;
    h.client.connect("127.0.0.1", server.port(), "user N0CALL pass -1 vers Velkor 0.1.0", "r/35/105/1000");
    QVERIFY(QTest::qWaitFor([&] { return server.received().size() == 2; }));
    // Login first, then "# filter " followed by the filter.
    QCOMPARE(server.received(), (QList<QByteArray>{"user N0CALL pass -1 vers Velkor 0.1.0", "# filter r/35/105/1000"}));
    QVERIFY(h.client.isConnected());
    QVERIFY(h.states.contains(QStringLiteral("已连接 127.0.0.1:%1").arg(server.port())));
    QVERIFY(QTest::qWaitFor([&] { return h.lines.size() == 2; }));
    // The server's greeting comes first; its login response comes second.
    QCOMPARE(h.lines.first(), QString("# aprsc 2.1.14-g5e22b37"));
    QVERIFY(h.lines.last().startsWith("# logresp N0CALL unverified"));

    server.dropClients();
    // The close status counts the lines of that connection (2) and announces the first retry in 2
    // s.
    QVERIFY(h.waitState(QStringLiteral("服务器关闭连接（本次收到 2 行）；2 秒后自动重连（第 1 次）")));
    QVERIFY(QTest::qWaitFor([&] { return server.received().size() == 4; }));
    QCOMPARE(server.received().mid(2), server.received().mid(0, 2));
    // Up, down, then up again after the automatic reconnect.
    QCOMPARE(h.changes, (QList<bool>{true, false, true}));

    // An empty filter sends only the login line, for 5 in total; the 50 ms wait shows that no
    // filter line follows.
    h.client.connect("127.0.0.1", server.port(), "user N0CALL pass -1 vers X", QString());
    QVERIFY(QTest::qWaitFor([&] { return server.received().size() == 5; }));
    QTest::qWait(50);
    QCOMPARE(server.received().size(), 5);
  }

  // A refused port: delays 2, 5, 15, 30, 60 then 60 again, attempts counted from 1.
  void backOffSequence() {
    quint16 port;
    {
      // The server is destroyed at the end of the scope, so connections to its port are refused.
      AprsIsServer gone;
      port = gone.port();
    }
    Harness h;
    h.client.connect("127.0.0.1", port, "user N0CALL pass -1 vers X", QString());
    // Six failures take 2+5+15+30+60 = 112 "seconds", about 1.1 s of real time, well inside 20 s.
    QVERIFY(QTest::qWaitFor([&] { return h.statesStarting("连接失败").size() >= 6; }, 20000));
    const QStringList fails = h.statesStarting("连接失败");
    const char* expected[] = {"；2 秒后自动重连（第 1 次）",  "；5 秒后自动重连（第 2 次）",
                              "；15 秒后自动重连（第 3 次）", "；30 秒后自动重连（第 4 次）",
                              "；60 秒后自动重连（第 5 次）", "；60 秒后自动重连（第 6 次）"};
    for (int i = 0; i < 6; ++i) QVERIFY2(fails[i].endsWith(QString::fromUtf8(expected[i])), qPrintable(fails[i]));
    // It never connected, so no change of the flag is reported.
    QVERIFY(h.changes.isEmpty());

    // Giving up the wish cancels the pending attempt.
    h.client.disconnect();
    QCOMPARE(h.states.last(), QString("未连接"));
    const qsizetype count = h.states.size();
    // 1.5 s is 150 "seconds", longer than the largest delay, so a surviving retry would have shown
    // up.
    QTest::qWait(1500);
    QCOMPARE(h.states.size(), count);
  }

  // Servers that drop the connection at any point: each gives a status with a retry,
  // never a connected client, and the back-off grows because the connections never
  // stay up.
  void serverFaults_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("close at accept") << int(Fault::CloseAtAccept) << "服务器关闭连接（本次收到 0 行）";
    QTest::newRow("close after login") << int(Fault::CloseAfterLogin) << "服务器关闭连接（本次收到 1 行）";
    QTest::newRow("half a line then close") << int(Fault::HalfLineThenClose) << "服务器关闭连接（本次收到 1 行）";
    // A silent server ends in the idle guard's failure instead of a close.
    QTest::newRow("stall") << int(Fault::Stall) << "接收失败：90 秒未收到数据";
  }
  void serverFaults() {
    QFETCH(int, fault);
    QFETCH(QString, reason);
    AprsIsServer server(static_cast<Fault>(fault));
    Harness h;
    h.client.connect("127.0.0.1", server.port(), "user N0CALL pass -1 vers X", QString());
    // Three failures with the same reason show the delays growing 2, 5, 15.
    QVERIFY(QTest::qWaitFor([&] { return h.statesStarting(reason).size() >= 3; }, 20000));
    const QStringList fails = h.statesStarting(reason);
    QVERIFY2(fails[0].endsWith("；2 秒后自动重连（第 1 次）"), qPrintable(fails[0]));
    QVERIFY2(fails[1].endsWith("；5 秒后自动重连（第 2 次）"), qPrintable(fails[1]));
    QVERIFY2(fails[2].endsWith("；15 秒后自动重连（第 3 次）"), qPrintable(fails[2]));
    for (const QString& l : h.lines) QVERIFY2(!l.contains("N0CALL>APRS"), qPrintable(l));
    // Either disconnected, or the last reported change was true, so the flag and the reports
    // agree.
    QVERIFY(!h.client.isConnected() || h.changes.last());
    h.client.disconnect();
    QVERIFY(!h.client.isConnected());
  }

  // A connection that stays up resets the back-off: the next failure waits 2 s again.
  void stableConnectionResetsBackOff() {
    AprsIsServer server(Fault::CloseAtAccept);
    Harness h;
    h.client.connect("127.0.0.1", server.port(), "user N0CALL pass -1 vers X", QString());
    // Two failed connections at accept, then the fault is cleared so the next attempt stays up.
    QVERIFY(QTest::qWaitFor([&] { return h.client.retryAttempt() == 2; }, 30000));
    server.setFault(Fault::None);
    QVERIFY(QTest::qWaitFor([&] { return h.client.isConnected(); }, 30000));
    // 60 "seconds" of 10 ms, with keep-alives so the idle guard stays quiet.
    QTimer keepAlive;
    keepAlive.callOnTimeout([&] { server.keepAlive(); });
    // A keep-alive every 100 ms (10 "seconds") stays well under the 90-second idle limit while the
    // back-off resets.
    keepAlive.start(100);
    QTRY_COMPARE_WITH_TIMEOUT(h.client.retryAttempt(), 0, 30000);
    keepAlive.stop();
    // Counts earlier close statuses so the new one can be picked out.
    const qsizetype before = h.statesStarting("服务器关闭连接").size();
    server.dropClients();
    QVERIFY(QTest::qWaitFor([&] { return h.statesStarting("服务器关闭连接").size() > before; }));
    const QString last = h.statesStarting("服务器关闭连接").last();
    QVERIFY2(last.endsWith("；2 秒后自动重连（第 1 次）"), qPrintable(last));
    h.client.disconnect();
  }

  // Flood and invalid UTF-8 lose only the bad line.
  void badBytesLoseOnlyTheBadLine() {
    for (Fault f : {Fault::Flood, Fault::InvalidUtf8}) {
      AprsIsServer server(f);
      Harness h;
      h.client.connect("127.0.0.1", server.port(), "user N0CALL pass -1 vers X", QString());
      QVERIFY(QTest::qWaitFor([&] { return !h.lines.isEmpty(); }));
      QTest::qWait(50);
      // After a further 50 ms there is still exactly one line: the bad one was lost, the good one
      // arrived, and the connection stayed up.
      QCOMPARE(h.lines.size(), 1);
      QVERIFY(h.lines[0].startsWith("DL1AB>APRS,TCPIP*:"));
      QVERIFY(h.client.isConnected());
      h.client.disconnect();
    }
  }

  void sendRules() {
    AprsIsServer server;
    Harness h;
    // Before any connect there is no wish to connect, so no status is reported.
    h.client.send("N0CALL>APRS:>before");  // no connection yet: dropped, nothing reported
    QVERIFY(h.states.isEmpty());
    h.client.connect("127.0.0.1", server.port(), "user N0CALL pass -1 vers X", QString());
    QVERIFY(QTest::qWaitFor([&] { return h.client.isConnected(); }));
    // The embedded CR LF makes the whole send fail with "发送失败", so the injected login never
    // reaches the server; only "two" follows the login.
    h.client.send("N0CALL>APRS:>one\r\nuser EVIL pass 1");
    h.client.send("N0CALL>APRS:>two");
    QVERIFY(QTest::qWaitFor([&] { return server.received().size() == 2; }));
    QCOMPARE(server.received().last(), QByteArray("N0CALL>APRS:>two"));
    QVERIFY(h.states.last().startsWith("发送失败："));
    h.client.disconnect();
    // After disconnect, sends are dropped and the count stays at 2.
    h.client.send("N0CALL>APRS:>after");
    QTest::qWait(50);
    QCOMPARE(server.received().size(), 2);
  }

  // Replacing a ready connection reports no change of the connected flag, and its
  // events are ignored from then on.
  void forceReconnectReplaces() {
    AprsIsServer server;
    Harness h;
    h.client.reconnectIfNeeded();  // nothing wanted: nothing happens
    // With no connect wish, neither call opens a connection.
    h.client.forceReconnect();
    QTest::qWait(30);
    QCOMPARE(server.connections(), 0);
    h.client.connect("127.0.0.1", server.port(), "user N0CALL pass -1 vers X", QString());
    // No filter, so the login is the only received line.
    QVERIFY(QTest::qWaitFor([&] { return h.client.isConnected() && server.received().size() == 1; }));
    // Already connected, so no second connection is opened.
    h.client.reconnectIfNeeded();
    QTest::qWait(30);
    QCOMPARE(server.connections(), 1);
    QAbstractSocket* old = server.client();
    h.client.forceReconnect();
    QVERIFY(QTest::qWaitFor([&] { return server.received().size() == 2; }));
    // The new connection sends the login again, yet the changes list stays {true}: no false/true
    // pair.
    QCOMPARE(h.changes, QList<bool>{true});
    QCOMPARE(h.statesStarting("已连接 ").size(), 2);
    // Writes arriving on the replaced socket must not reach onLine.
    if (old) old->write("# from the old connection\r\n");
    QTest::qWait(50);
    QVERIFY(!h.lines.contains("# from the old connection"));
    h.client.disconnect();
  }

  void portZeroStops() {
    Harness h;
    h.client.connect("127.0.0.1", 0, "user N0CALL pass -1 vers X", QString());
    QVERIFY(h.waitState("端口无效：0"));
    QTest::qWait(100);
    // Port 0 stops at once: exactly two states and no retry scheduled.
    QCOMPARE(h.states, (QStringList{"连接 127.0.0.1:0…", "端口无效：0"}));
  }
};

QTEST_GUILESS_MAIN(AprsClientTest)
#include "aprs_client_test.moc"
