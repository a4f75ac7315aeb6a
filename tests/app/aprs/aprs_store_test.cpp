// The APRS store against the loopback APRS-IS server: login, filter, received stations and
// messages, sent messages and beacons, the stored forms, and bad input of every kind.
#include "app/aprs/aprs_store.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "app/aprs/aprs_map_fit.h"
#include "app/platform/secret_store.h"
#include "aprs/aprs_is_server.h"
#include "test_support.h"

using namespace velkor::app::aprs;
using velkor::app::InMemorySecretStore;
using velkor::test::AprsIsServer;

namespace {

// The callsign every fixture configuration logs in with. verifiedPasscode() hashes this same
// value, so a login with that passcode is one the loopback server answers as verified.
const QString CALL = QStringLiteral("BG2ABC");

// A store over a fresh settings file, data folder and in-memory secret store.
struct Fixture {
  // Fresh settings whose defaults the store reads its configuration from and writes it back to.
  // Tests read its raw text to check what was stored.
  velkor::test::FreshSettings settings;
  // Temporary folder holding APRS.json. Any file the store sets aside beside it, unreadable or
  // over the caps, lands here too.
  QTemporaryDir dir;
  // Stands in for the system keychain. setAvailable(false) makes it behave as if there were no
  // secret service.
  InMemorySecretStore secrets;
  // Rebuilt by open(), so a test can check what a new store reads back from the same settings,
  // folder and secrets.
  std::unique_ptr<AprsStore> store;

  // A ready store from the start; tests that need a file or setting in place first call
  // store.reset() and open() again later.
  Fixture() { open(); }
  QString dataPath() const { return dir.filePath("APRS.json"); }
  // Resets before building, so the old store is gone before a new one opens the same settings,
  // data path and secret store.
  void open() {
    store.reset();
    store = std::make_unique<AprsStore>(*settings.defaults, secrets, dataPath());
    // Makes the store's second 10 ms. Retry and beacon delays of tens of seconds then pass in a
    // few hundred milliseconds.
    store->setSecondMs(10);
    // Waits until the secret store has answered every request the new store made. The passcode is
    // then loaded before the test goes on. A failure returns from open() only.
    QVERIFY(velkor::test::answeredAll(secrets));
  }
  // A configuration that passes every connect check: callsign, loopback server, port and confirmed
  // licence. With the default empty passcode the login is read-only and sends "pass -1".
  AprsConfig config(quint16 port, QString passcode = {}) const {
    AprsConfig c;
    c.callsign = CALL;
    c.server = QStringLiteral("127.0.0.1");
    c.port = port;
    c.passcode = std::move(passcode);
    c.licenseConfirmed = true;
    return c;
  }
  // Substring match against every log line, in both directions: "> " marks sent lines and "< "
  // received ones.
  bool logHas(const QString& part) const {
    for (const QString& l : store->log()) {
      if (l.contains(part)) return true;
    }
    return false;
  }
};

// The passcode the loopback server counts as verified for CALL, formatted as the decimal text a
// user would type.
QString verifiedPasscode() { return QString::number(AprsIsServer::passcodeFor(CALL.toLatin1())); }

}  // namespace

// Each slot builds its own Fixture and, where it needs one, its own loopback server. No store or
// connection is shared between tests.
class AprsStoreTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every test. QStandardPaths then points at test locations rather than the user's
  // own.
  void init() { QStandardPaths::setTestModeEnabled(true); }

  // The rows show fullCallsign joins callsign and SSID with '-' exactly as typed, for example
  // "bg2abc- 7". effectivePasscode drops blanks and control characters and falls back to "-1" when
  // nothing is left.
  void derivedValues_data() {
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("passcode");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("effective");
    QTest::newRow("no ssid, empty passcode") << "BG2ABC"
                                             << ""
                                             << ""
                                             << "BG2ABC"
                                             << "-1";
    QTest::newRow("ssid 7, space") << "BG2ABC"
                                   << "7"
                                   << " "
                                   << "BG2ABC-7"
                                   << "-1";
    QTest::newRow("ssid with blank, tab") << "bg2abc"
                                          << " 7"
                                          << "\t"
                                          << "bg2abc- 7"
                                          << "-1";
    QTest::newRow("padded digits") << "BG2ABC"
                                   << ""
                                   << "  12345 \t"
                                   << "BG2ABC"
                                   << "12345";
    QTest::newRow("control characters only: read-only") << "BG2ABC"
                                                        << "" << QString::fromLatin1("\x01\x1f\x7f\r\n") << "BG2ABC"
                                                        << "-1";
    QTest::newRow("control characters around digits") << "BG2ABC"
                                                      << "" << QString::fromLatin1("\x02 12345\r\n") << "BG2ABC"
                                                      << "12345";
  }
  // hasPasscode() must agree with effectivePasscode() in every row: true exactly when the login
  // would not send "-1".
  void derivedValues() {
    QFETCH(QString, callsign);
    QFETCH(QString, ssid);
    QFETCH(QString, passcode);
    AprsConfig c;
    c.callsign = callsign;
    c.ssid = ssid;
    c.passcode = passcode;
    QTEST(c.fullCallsign(), "full");
    QTEST(c.effectivePasscode(), "effective");
    QCOMPARE(c.hasPasscode(), c.effectivePasscode() != "-1");
  }

  // Every record survives its stored form; a record missing one key fails as a whole.
  void storedForms() {
    // A configuration survives toJson then fromJson unchanged. fromJson gives an empty result when
    // a key is missing, and also when a key has the wrong type, as with the port written as text.
    AprsConfig c;
    c.callsign = "BG2ABC";
    c.port = 1234;
    c.licenseConfirmed = true;
    QCOMPARE(AprsConfig::fromJson(c.toJson()), c);
    QJsonObject partial = c.toJson();
    partial.remove("licenseConfirmed");
    QVERIFY(!AprsConfig::fromJson(partial));
    QJsonObject wrongType = c.toJson();
    wrongType.insert("port", "14580");
    QVERIFY(!AprsConfig::fromJson(wrongType));

    // A station with every field set, including non-ASCII text in its comment, and a message.
    // Together they check the data file's round trip field by field.
    AprsData data;
    AprsStation s;
    s.callsign = "DL1AB-9";
    s.latitude = 48.1;
    s.longitude = 11.5;
    s.symbolTable = "/";
    s.symbolCode = ">";
    s.comment = "mobile 你好";
    s.altitudeMeters = 12.6;
    s.course = 88;
    s.speedKnots = 36;
    s.lastHeard = QDateTime::fromMSecsSinceEpoch(1765740000123, Qt::UTC);
    data.stations = {s};
    AprsChatMessage m;
    m.source = "DL1AB";
    m.destination = "BG2ABC";
    m.body = "hi";
    m.timestamp = QDateTime::fromMSecsSinceEpoch(1765740000999, Qt::UTC);
    data.messages = {m};
    const QByteArray json = data.toJson();
    const auto back = AprsData::fromJson(json);
    QVERIFY(back);
    QCOMPARE(back->stations, data.stations);
    QCOMPARE(back->messages, data.messages);
    // The stored station id is the UUID in upper case without braces. lastHeard is stored in
    // seconds as a double, offset by the constant subtracted here. Example: 1765740000123 ms
    // becomes 1765740000.123 s minus 978307200 s, the fractional milliseconds kept.
    const QJsonObject station = QJsonDocument::fromJson(json).object()["stations"].toArray()[0].toObject();
    QCOMPARE(station["id"].toString(), s.id.toString(QUuid::WithoutBraces).toUpper());
    QCOMPARE(station["lastHeard"].toDouble(), 1765740000.123 - 978307200.0);

    // Removes one required key from the only message. The whole data file must then fail to read,
    // not just that record.
    QJsonObject doc = QJsonDocument::fromJson(json).object();
    QJsonArray messages = doc["messages"].toArray();
    QJsonObject bad = messages[0].toObject();
    bad.remove("isAcknowledged");
    messages[0] = bad;
    doc["messages"] = messages;
    QVERIFY(!AprsData::fromJson(QJsonDocument(doc).toJson()));
  }

  // Refused connects change nothing but the status line; nothing is logged.
  void connectRefusals_data() {
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<bool>("licensed");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("status");
    // The first row lacks both callsign and licence yet expects the callsign refusal, so the
    // callsign is checked before the licence. Ports 0, -1 and 70000 are each refused with the
    // value quoted.
    QTest::newRow("no callsign, no licence") << ""
                                             << "" << false << 14580 << "请先填写呼号";
    QTest::newRow("no licence") << CALL << "" << false << 14580 << "请先在设置中确认持照与责任声明";
    QTest::newRow("port 0") << CALL << "" << true << 0 << "端口无效：0";
    QTest::newRow("port -1") << CALL << "" << true << -1 << "端口无效：-1";
    QTest::newRow("port 70000") << CALL << "" << true << 70000 << "端口无效：70000";
    // A CR LF in the callsign would put a second line into the login. The callsign and SSID are
    // refused unless they are letters and digits only.
    QTest::newRow("line break in callsign") << "BG2ABC\r\nuser X"
                                            << "" << true << 14580 << "呼号无效：呼号和 SSID 只能包含字母和数字";
    QTest::newRow("header character in ssid")
        << CALL << "7>X" << true << 14580 << "呼号无效：呼号和 SSID 只能包含字母和数字";
  }
  void connectRefusals() {
    QFETCH(QString, callsign);
    QFETCH(QString, ssid);
    QFETCH(bool, licensed);
    QFETCH(int, port);
    Fixture f;
    AprsConfig c = f.config(static_cast<quint16>(14580));
    c.callsign = callsign;
    c.ssid = ssid;
    c.licenseConfirmed = licensed;
    c.port = port;
    f.store->setConfig(c);
    // The refusal is decided at once, before any socket is opened. The status text says why, the
    // log stays empty and the client is not asked to connect.
    f.store->connect();
    QTEST(f.store->statusText(), "status");
    QVERIFY(f.store->log().isEmpty());
    QVERIFY(!f.store->client().wantsConnection());
  }

  // A refusal is about the settings it refused: saving settings says "未连接" again. A
  // connection that cannot be made keeps being retried, and is active (the main screen's
  // button then stops it) until disconnect.
  void refusalsAndRetriesAsTheScreenShowsThem() {
    Fixture f;
    // Counts changes of the active flag. The refused connect must not change it; the real connect
    // and the disconnect each change it once.
    QSignalSpy active(f.store.get(), &AprsStore::isActiveChanged);
    f.store->connect();
    QCOMPARE(f.store->statusText(), QString("请先填写呼号"));
    QVERIFY(!f.store->isActive());
    QCOMPARE(active.count(), 0);
    // Listens and closes again, giving a loopback port that was free a moment ago and that nobody
    // now listens on.
    QTcpServer closed;  // a port that was free a moment ago: nobody listens there
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // A new configuration replaces the refusal message with the plain not-connected status, since
    // the refusal was about the old settings.
    f.store->setConfig(f.config(port));
    QCOMPARE(f.store->statusText(), QString("未连接"));

    // A connect that passes the checks is active at once, although the connection itself then
    // keeps failing.
    f.store->connect();
    QVERIFY(f.store->isActive());
    QCOMPARE(active.count(), 1);
    // With the 10 ms second, repeated failures reach the second retry well inside the wait.
    // isActive stays true the whole time.
    QVERIFY(QTest::qWaitFor([&] { return f.store->client().retryAttempt() >= 2; }));
    QVERIFY(!f.store->isConnected());
    QVERIFY(f.store->isActive());
    // Settings saved meanwhile do not hide that it is still trying.
    f.store->setSymbol("/", "_");
    QVERIFY(f.store->statusText() != "未连接");
    // Only disconnect ends the retries. It clears the flag, which is the second change the spy
    // sees, and sets the not-connected status.
    f.store->disconnect();
    QVERIFY(!f.store->isActive());
    QCOMPARE(active.count(), 2);
    QCOMPARE(f.store->statusText(), QString("未连接"));
  }

  // The whole path: login with the normalised callsign and a verified passcode, the range
  // filter, received stations and messages, a sent message and a beacon; then the data
  // file read back by a new store.
  void sessionAgainstServer() {
    AprsIsServer server;
    Fixture f;
    // The passcode comes wrapped in blanks and the callsign in lower case with a leading blank and
    // a tab. The login line at 803 shows both normalised to "BG2ABC-9" and the bare digits.
    AprsConfig c = f.config(server.port(), " " + verifiedPasscode() + " ");
    c.callsign = " bg2abc\t";
    c.ssid = "9";
    c.enableTransmit = true;
    c.transmitInterval = 10;  // never faster than 30 "s" (here 300 ms)
    c.useCompression = false;
    f.store->setConfig(c);
    // The position drives the default range filter, rounded to three decimals: 39.9042 becomes
    // 39.904 and 116.4074 becomes 116.407, with a radius of 1000.
    f.store->setCurrentLatitude(39.9042);
    f.store->setCurrentLongitude(116.4074);
    f.store->connect();
    QVERIFY(QTest::qWaitFor([&] { return f.store->statusText() == "已连接并验证"; }));
    QVERIFY(f.store->isConnected());
    QCOMPARE(server.received().value(0), "user BG2ABC-9 pass " + verifiedPasscode().toLatin1() + " vers Velkor 0.1.0");
    QCOMPARE(server.received().value(1), QByteArray("# filter r/39.904/116.407/1000"));
    // The log keeps the login but shows the passcode as "***". The digits appear in no log line.
    QVERIFY(f.logHas("> user BG2ABC-9 pass *** vers Velkor 0.1.0"));
    QVERIFY(!f.logHas(verifiedPasscode()));

    // Expected outcome of this batch. The two DL1AB lines merge into one station, updated by the
    // second. "dl1ab" is a separate station, since case counts. Latitude 99, no colon, an empty
    // payload and no source are all dropped. Two messages are kept.
    server.sendLines({
        "DL1AB>APRS,TCPIP*,qAC,T2TEST:!4903.50N/07201.75W-first",
        "DL1AB>APRS,TCPIP*,qAC,T2TEST:!4904.00N/07202.00W>again/A=001234 088/036",
        "dl1ab>APRS,TCPIP*:!4903.50N/07201.75W-lower case is another station",
        "OE1XY>APRS,TCPIP*:!9903.50N/07201.75W-latitude out of range",
        "OE1XY>APRS,TCPIP*:no colon here",
        "OE1XY>APRS,TCPIP*:",
        ">APRS,TCPIP*::BG2ABC-9 :no source",
        "DL2CD>APRS,TCPIP*::BG2ABC-9 :hello there{12",
        "DL2CD>APRS,TCPIP*::OTHER    :ack7",
    });
    // The messages are the last lines of the batch. Once two have arrived, every station line
    // before them has already been handled.
    QVERIFY(QTest::qWaitFor([&] { return f.store->messages().size() == 2; }));
    QCOMPARE(f.store->stations().size(), 2);
    const AprsStation first = f.store->stations()[0];
    QCOMPARE(first.callsign, QString("DL1AB"));
    QVERIFY(first.comment.startsWith("again"));
    QCOMPARE(first.course, 88);
    QCOMPARE(first.speedKnots, 36);
    // "/A=001234" is in feet: 1234 × 0.3048 gives 376.1 m, rounded to 376. "088/036" gives course
    // 88 and speed 36 knots.
    QCOMPARE(qRound(first.altitudeMeters), 376);
    QCOMPARE(f.store->stations()[1].callsign, QString("dl1ab"));
    // "{12" at the end of the body is the message number. It is removed from the stored body.
    QCOMPARE(f.store->messages()[0].body, QString("hello there"));
    // A message addressed to another station is still kept, and "ack7" from the server stays as an
    // ordinary body.
    QCOMPARE(f.store->messages()[1].destination, QString("OTHER"));
    QCOMPARE(f.store->messages()[1].body, QString("ack7"));

    // Sending succeeds only while connected. The message is appended at once as outgoing, with the
    // full callsign as its source.
    QVERIFY(f.store->sendMessage("DL2CD", "73 and thanks"));
    const AprsChatMessage& sent = f.store->messages().last();
    QCOMPARE(sent.source, QString("BG2ABC-9"));
    QVERIFY(sent.isOutgoing);
    QVERIFY(
        QTest::qWaitFor([&] { return server.received().contains("BG2ABC-9>APRS,TCPIP*::DL2CD    :73 and thanks"); }));
    // The beacon is in degrees and minutes with two decimals: 39.9042° is 39° plus 0.9042 × 60 =
    // 54.25', written "3954.25N". 116.4074° is 116° plus 24.44', written "11624.44E".
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (const QByteArray& l : server.received()) {
            if (l.startsWith("BG2ABC-9>APRS,TCPIP*:!3954.25N/11624.44E>")) return true;
          }
          return false;
        },
        3000));
    QVERIFY(f.logHas("> BG2ABC-9>APRS,TCPIP*:!3954.25N/11624.44E>Velkor"));

    f.store->disconnect();
    QCOMPARE(f.store->statusText(), QString("未连接"));
    QVERIFY(!f.store->isConnected());
    // A new store reads APRS.json back: both stations and all three messages, the sent one
    // included.
    f.open();
    QCOMPARE(f.store->stations().size(), 2);
    QCOMPARE(f.store->messages().size(), 3);
    QCOMPARE(f.store->stations()[0].comment, first.comment);
  }

  // Lines the server would take as a second line, or messages outside the APRS rules,
  // never leave the store.
  void messageRules_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("problem");
    // The limit counts characters, not bytes: 67 CJK characters pass, although they take 201 bytes
    // in UTF-8.
    QTest::newRow("67 characters") << "DL2CD" << QString(67, u'好') << "";
    QTest::newRow("68 characters") << "DL2CD" << QString(68, u'a') << "消息过长（最多 67 个字符）";
    QTest::newRow("brace") << "DL2CD"
                           << "a{1"
                           << "消息不能包含 {、| 或 ~";
    QTest::newRow("bar") << "DL2CD"
                         << "a|b"
                         << "消息不能包含 {、| 或 ~";
    QTest::newRow("tilde") << "DL2CD"
                           << "a~b"
                           << "消息不能包含 {、| 或 ~";
    // "DL2CD-1234" has ten characters, one more than an addressee may have.
    QTest::newRow("addressee too long") << "DL2CD-1234"
                                        << "x"
                                        << "目标呼号最多 9 个字符";
    QTest::newRow("colon in addressee") << "DL2:D"
                                        << "x"
                                        << "目标呼号只能包含字母、数字和 -";
    // A body of only CR LF counts as empty, so the checks look at the text after trimming.
    QTest::newRow("blank body") << "DL2CD"
                                << "\r\n"
                                << "请填写消息内容";
    // These rows bound the ack/rej rule. It refuses "ack" or "rej" in any case, padded or not,
    // followed by a short run such as "12", "AB}1" or "oice". It accepts the word alone, the word
    // followed by a space, or a longer run as in "acknowledged".
    const QString ackRej = "以 ack 或 rej 加编号开头的消息会被对方当作确认或拒绝，请改写";
    QTest::newRow("ack with number") << "DL2CD"
                                     << "ack12" << ackRej;
    QTest::newRow("rej with number") << "DL2CD"
                                     << "rej1" << ackRej;
    QTest::newRow("upper-case ack") << "DL2CD"
                                    << "ACK7" << ackRej;
    QTest::newRow("ack with reply-ack") << "DL2CD"
                                        << "ackAB}1" << ackRej;
    QTest::newRow("ack padded") << "DL2CD"
                                << " ack5 " << ackRej;
    QTest::newRow("a word after rej") << "DL2CD"
                                      << "rejoice" << ackRej;
    QTest::newRow("ack alone") << "DL2CD"
                               << "ack"
                               << "";
    QTest::newRow("ack, then a word") << "DL2CD"
                                      << "ack thanks"
                                      << "";
    QTest::newRow("longer than a number") << "DL2CD"
                                          << "acknowledged"
                                          << "";
  }
  void messageRules() {
    QFETCH(QString, destination);
    QFETCH(QString, body);
    QFETCH(QString, problem);
    Fixture f;
    // An empty problem means the message may be sent.
    QCOMPARE(f.store->messageProblem(destination, body), problem);
  }

  void sendingNeedsConnection() {
    Fixture f;
    // Without a connection, sendMessage refuses, sets a status saying it cannot send and stores no
    // message. sendPosition just does nothing, not even a log line.
    QVERIFY(!f.store->sendMessage("DL2CD", "hi"));
    QCOMPARE(f.store->statusText(), QString("未连接，无法发送"));
    QVERIFY(f.store->messages().isEmpty());
    f.store->sendPosition(39.9, 116.4);
    QVERIFY(f.store->log().isEmpty());
  }

  // Control characters in the comment and message are stripped, so nothing reaches the
  // server but the one packet line.
  void controlCharactersStripped() {
    AprsIsServer server;
    Fixture f;
    AprsConfig c = f.config(server.port(), verifiedPasscode());
    c.enableTransmit = true;
    c.useCompression = false;
    // A comment and a filter carrying CR LF or a tab, which could otherwise start a new login or
    // filter line on the server.
    c.comment = "hi\r\nuser EVIL pass 1";
    c.filter = " r/1/2/3\n# filter p/ \t";
    f.store->setConfig(c);
    f.store->connect();
    QVERIFY(QTest::qWaitFor([&] { return f.store->statusText() == "已连接并验证"; }));
    // Control characters are removed, not replaced, and the ends are trimmed. The filter therefore
    // becomes one line, "r/1/2/3# filter p/".
    QCOMPARE(server.received().value(1), QByteArray("# filter r/1/2/3# filter p/"));
    // 1.5° and 2.5° become "0130.00N" and "00230.00E". The comment follows the symbol with its
    // line break removed.
    f.store->sendPosition(1.5, 2.5);
    QVERIFY(f.store->sendMessage("DL2CD", "one\r\nBG2ABC>APRS::X        :two"));
    // Login, filter, beacon and message make four lines. The extra 50 ms wait shows no fifth line
    // came out of the text that was smuggled in.
    QVERIFY(QTest::qWaitFor([&] { return server.received().size() == 4; }));
    QTest::qWait(50);
    QCOMPARE(server.received().size(), 4);
    QCOMPARE(server.received()[2], QByteArray("BG2ABC>APRS,TCPIP*:!0130.00N/00230.00E>hiuser EVIL pass 1"));
    QCOMPARE(server.received()[3], QByteArray("BG2ABC>APRS,TCPIP*::DL2CD    :oneBG2ABC>APRS::X        :two"));
    f.store->disconnect();
  }

  // Server answers and drops: read-only status, error lines, and a dropped connection
  // that leaves no "connected" behind.
  void serverAnswers() {
    AprsIsServer server;
    Fixture f;
    f.store->setConfig(f.config(server.port()));
    f.store->connect();
    // With no passcode the login sends "-1", and the status says the connection is read-only for
    // want of a passcode.
    QVERIFY(QTest::qWaitFor([&] { return f.store->statusText() == "已连接（只读：未填写 passcode）"; }));
    QVERIFY(f.logHas("pass *** vers"));
    QCOMPARE(server.received().value(0), QByteArray("user BG2ABC pass -1 vers Velkor 0.1.0"));
    // Without a position the filter uses the default range, r/35/105/1000.
    QCOMPARE(server.received().value(1), QByteArray("# filter r/35/105/1000"));
    // A server comment that is no login reply becomes the status, prefixed with the server label.
    server.sendLines({"# Login by user not allowed"});
    QVERIFY(QTest::qWaitFor([&] { return f.store->statusText() == "服务器：# Login by user not allowed"; }));
    // A keep-alive line is logged, but the status keeps the earlier server comment.
    server.sendLines({"# aprsc 2.1.14 keep-alive"});
    QVERIFY(QTest::qWaitFor([&] { return f.logHas("< # aprsc 2.1.14 keep-alive"); }));
    QCOMPARE(f.store->statusText(), QString("服务器：# Login by user not allowed"));

    // When the server drops the connection, the status reports the close and the first retry. The
    // store then reconnects on its own.
    server.dropClients();
    QVERIFY(QTest::qWaitFor([&] { return !f.store->isConnected(); }));
    QVERIFY(f.store->statusText().startsWith("服务器关闭连接（本次收到 "));
    QVERIFY(f.store->statusText().endsWith("秒后自动重连（第 1 次）"));
    QVERIFY(QTest::qWaitFor([&] { return f.store->isConnected(); }));
    f.store->disconnect();

    // A passcode that is not the callsign's hash gets "unverified", shown as read-only with a
    // failed check.
    AprsConfig wrong = f.config(server.port(), "12345");
    f.store->setConfig(wrong);
    f.store->connect();
    QVERIFY(QTest::qWaitFor([&] { return f.store->statusText() == "已连接（只读：passcode 未通过验证）"; }));
    f.store->disconnect();
  }

  // A server that quotes the login back: the passcode shows in no log line and no status,
  // in the quoted login or anywhere else in a received line.
  void passcodeMaskedInReceivedLines() {
    AprsIsServer server(AprsIsServer::Fault::EchoLogin);
    Fixture f;
    const QString passcode = verifiedPasscode();
    f.store->setConfig(f.config(server.port(), " " + passcode + " "));
    f.store->connect();
    // The server quotes the login whole, and the status shows it with the passcode replaced by
    // "***".
    QVERIFY(QTest::qWaitFor([&] { return f.store->statusText().startsWith("服务器：# Invalid login"); }));
    QCOMPARE(f.store->statusText(), QString("服务器：# Invalid login: user BG2ABC pass *** vers Velkor 0.1.0"));
    // The server still received the real digits. Only what the store shows and logs is masked.
    QCOMPARE(server.received().value(0), QByteArray("user BG2ABC pass " + passcode.toLatin1() + " vers Velkor 0.1.0"));
    // The passcode is masked where it stands as a word, followed by a blank or comma. "code " +
    // passcode + "0" is a longer number and, as 993 shows, is left as it is.
    server.sendLines({"# passcode=" + passcode.toLatin1() + " rejected",
                      "DL1AB>APRS,TCPIP*:>heard pass:" + passcode.toLatin1() + ", code " + passcode.toLatin1() + "0"});
    QVERIFY(QTest::qWaitFor([&] { return f.logHas("< DL1AB>"); }));
    QCOMPARE(f.store->statusText(), QString("服务器：# passcode=*** rejected"));
    QVERIFY(f.logHas("< DL1AB>APRS,TCPIP*:>heard pass:***, code " + passcode + "0"));
    for (const QString& line : f.store->log()) {
      QVERIFY2(!line.contains(passcode + " ") && !line.contains(passcode + ","), qPrintable(line));
    }
    f.store->disconnect();
  }

  // A passcode of control characters only is no passcode: the login is read-only.
  void controlCharacterPasscodeIsReadOnly() {
    AprsIsServer server;
    Fixture f;
    // A passcode of control characters only has nothing left after stripping. The login is
    // read-only, as with an empty one.
    AprsConfig c = f.config(server.port(), QString::fromLatin1("\x01\x7f"));
    c.enableTransmit = true;
    f.store->setConfig(c);
    f.store->connect();
    QVERIFY(QTest::qWaitFor([&] { return f.store->statusText() == "已连接（只读：未填写 passcode）"; }));
    QCOMPARE(server.received().value(0), QByteArray("user BG2ABC pass -1 vers Velkor 0.1.0"));
    QVERIFY(!f.store->hasPasscode());
    f.store->disconnect();
  }

  // The port is stored as typed; what is not a port is refused by name at connect.
  void portAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("status");
    // Only plain digits within the port range are accepted. A comma grouping, letters, an empty
    // text, a negative number or one too large is each refused, quoting the text as typed.
    QTest::newRow("a port") << "14581"
                            << "14581"
                            << "";
    QTest::newRow("not a number") << "abc"
                                  << "abc"
                                  << "端口无效：abc";
    QTest::newRow("too large for an integer") << "99999999999"
                                              << "99999999999"
                                              << "端口无效：99999999999";
    QTest::newRow("grouped digits") << "14,580"
                                    << "14,580"
                                    << "端口无效：14,580";
    QTest::newRow("empty") << ""
                           << ""
                           << "端口无效：";
    QTest::newRow("out of range") << "70000"
                                  << "70000"
                                  << "端口无效：70000";
    QTest::newRow("negative") << "-1"
                              << "-1"
                              << "端口无效：-1";
  }
  void portAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, status);
    Fixture f;
    AprsConfig c = f.config(14580);
    c.server = "127.0.0.2";  // nothing listens: a proceeding connect fails quietly
    f.store->setConfig(c);
    // A form-style map sets the port as text together with the callsign. The text is kept as
    // typed, even when it is no port.
    f.store->setConfigMap({{"port", typed}, {"callsign", "BG2XYZ"}});
    QCOMPARE(f.store->config().callsign, QString("BG2XYZ"));
    QTEST(f.store->portText(), "shown");
    f.open();  // read back from the stored settings
    QTEST(f.store->portText(), "shown");
    f.store->setConfigMap(f.store->configMap());  // an unchanged form keeps it
    QTEST(f.store->portText(), "shown");
    // With a valid port the numeric port matches the text and the client wants a connection, which
    // is then stopped. Otherwise the refusal leaves the log empty and no connection wanted.
    f.store->connect();
    if (status.isEmpty()) {
      QCOMPARE(f.store->config().port, typed.toInt());
      QVERIFY(f.store->client().wantsConnection());
      f.store->disconnect();
    } else {
      QCOMPARE(f.store->statusText(), status);
      QVERIFY(f.store->log().isEmpty());
      QVERIFY(!f.store->client().wantsConnection());
    }
  }

  // Each server fault ends in a status line with a retry, never a stuck "connected", and
  // bad bytes lose only their own line.
  void serverFaults_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("stations");
    using F = AprsIsServer::Fault;
    // These faults never give a usable session, so no station is expected and each must end in
    // retries.
    QTest::newRow("close at accept") << int(F::CloseAtAccept) << QStringList{};
    QTest::newRow("close after login") << int(F::CloseAfterLogin) << QStringList{};
    QTest::newRow("half a line then close") << int(F::HalfLineThenClose) << QStringList{};
    QTest::newRow("stall") << int(F::Stall) << QStringList{};
    // The bad bytes lose only their own line. The 70 000 bytes without CR LF are dropped, and so
    // is the line with invalid UTF-8 from DL1XX. The DL1AB line after each still makes a station.
    QTest::newRow("70 000 bytes without CR LF") << int(F::Flood) << QStringList{"DL1AB"};
    QTest::newRow("invalid UTF-8") << int(F::InvalidUtf8) << QStringList{"DL1AB"};
  }
  void serverFaults() {
    QFETCH(int, fault);
    QFETCH(QStringList, stations);
    AprsIsServer server(static_cast<AprsIsServer::Fault>(fault));
    Fixture f;
    f.store->setConfig(f.config(server.port()));
    f.store->connect();
    if (stations.isEmpty()) {
      // Reaching the second retry shows the store gave up at least twice. For Stall, where the
      // server accepts but never speaks, the store ends the wait itself. The longer timeout leaves
      // room for two rounds.
      QVERIFY(QTest::qWaitFor([&] { return f.store->statusText().contains("秒后自动重连（第 2 次）"); }, 10000));
      QVERIFY(!f.store->isConnected());
    } else {
      QVERIFY(QTest::qWaitFor([&] { return !f.store->stations().isEmpty(); }));
    }
    const auto heard = [&] {
      QStringList calls;
      for (const AprsStation& s : f.store->stations()) calls << s.callsign;
      return calls;
    };
    // Retries for the time QTRY allows until the stations match. A line arriving after the first
    // one would still show up here.
    QTRY_COMPARE(heard(), stations);
    f.store->disconnect();
    QCOMPARE(f.store->statusText(), QString("未连接"));
  }

  // Back from the background: a long absence replaces a connection the client still
  // believes in; a short one only reopens a connection that is down; after the operator
  // disconnected, nothing opens.
  void becomingActive() {
    AprsIsServer server;
    Fixture f;
    f.store->setConfig(f.config(server.port()));
    // Becoming active before the operator ever connected opens nothing.
    f.store->appDidBecomeActive();
    QTest::qWait(30);
    QCOMPARE(server.connections(), 0);
    f.store->connect();
    QVERIFY(QTest::qWaitFor([&] { return f.store->isConnected(); }));
    // Ten seconds away with the connection still up leaves it alone: the count stays at one.
    f.store->setBackgroundedAt(QDateTime::currentDateTime().addSecs(-10));
    f.store->appDidBecomeActive();
    QTest::qWait(50);
    QCOMPARE(server.connections(), 1);
    // Thirty-one seconds away replaces the connection the client still believes in, so the server
    // sees a second connection.
    f.store->setBackgroundedAt(QDateTime::currentDateTime().addSecs(-31));
    f.store->appDidBecomeActive();
    QVERIFY(QTest::qWaitFor([&] { return server.connections() == 2; }));
    f.store->disconnect();
    // After the operator disconnects, even a long absence opens nothing.
    f.store->setBackgroundedAt(QDateTime::currentDateTime().addSecs(-100));
    f.store->appDidBecomeActive();
    QTest::qWait(50);
    QCOMPARE(server.connections(), 2);
  }

  void logLimit() {
    AprsIsServer server;
    Fixture f;
    f.store->setConfig(f.config(server.port()));
    f.store->connect();
    QVERIFY(QTest::qWaitFor([&] { return f.store->isConnected(); }));
    QList<QByteArray> lines;
    // The oldest line kept being "# comment 50" means this holds when LOG_LIMIT is 200. The 250
    // comments push out every earlier line and comments 0 to 49.
    for (int i = 0; i < 250; ++i) lines << "# comment " + QByteArray::number(i);
    server.sendLines(lines);
    QVERIFY(QTest::qWaitFor([&] { return f.logHas("# comment 249"); }));
    QCOMPARE(f.store->log().size(), AprsStore::LOG_LIMIT);
    QVERIFY(f.store->log().first().endsWith("< # comment 50"));
    // The tail the main screen shows is the last LOG_TAIL lines of the same log.
    QCOMPARE(f.store->logTail().size(), AprsStore::LOG_TAIL);
    f.store->clearLog();
    QVERIFY(f.store->log().isEmpty());
    f.store->disconnect();
  }

  // The passcode lives in the secret store: never in the settings file, read back at the
  // next start, and left in memory for this run when there is no secret service.
  void passcodeInSecretStore() {
    Fixture f;
    AprsConfig c = f.config(14580, "24680");
    f.store->setConfig(c);
    // Writing the secret is answered asynchronously, so the test waits before looking in the
    // secret store.
    QVERIFY(velkor::test::answeredAll(f.secrets));
    QCOMPARE(f.secrets.secrets().value(AprsStore::PASSCODE_SECRET_KEY), QString("24680"));
    // The settings file holds the rest of the configuration, but not the passcode.
    QVERIFY(!f.settings.defaults->rawText(AprsStore::CONFIG_KEY).contains("24680"));
    f.open();
    QCOMPARE(f.store->config().passcode, QString("24680"));
    QCOMPARE(f.store->config().callsign, CALL);

    // Clearing the passcode removes its key from the secret store rather than storing an empty
    // value.
    c.passcode.clear();
    f.store->setConfig(c);
    QVERIFY(velkor::test::answeredAll(f.secrets));
    QVERIFY(!f.secrets.secrets().contains(AprsStore::PASSCODE_SECRET_KEY));

    // With no secret service the passcode stays in memory, and the notice says it lasts only for
    // this run. Neither the settings nor a new store have it afterwards.
    f.secrets.setAvailable(false);
    c.passcode = "13579";
    f.store->setConfig(c);
    QVERIFY(QTest::qWaitFor([&] { return !f.store->secretNotice().isEmpty(); }));
    QVERIFY(f.store->secretNotice().contains("只保存在本次运行中"));
    QCOMPARE(f.store->config().passcode, QString("13579"));
    QVERIFY(!f.settings.defaults->rawText(AprsStore::CONFIG_KEY).contains("13579"));
    f.open();
    QCOMPARE(f.store->config().passcode, QString());
    QVERIFY(f.store->secretNotice().startsWith("没有可用的系统钥匙串"));
  }

  // A passcode left in the clear by an earlier version moves into the secret store.
  void clearTextPasscodeMoves() {
    Fixture f;
    QJsonObject o = f.config(14580, "11223").toJson();
    // Writes the configuration, passcode included, straight into the settings, as a file left by
    // an earlier version would hold it.
    f.settings.defaults->setValue(AprsStore::CONFIG_KEY, o);
    f.open();
    QVERIFY(velkor::test::answeredAll(f.secrets));
    QCOMPARE(f.store->config().passcode, QString("11223"));
    QCOMPARE(f.secrets.secrets().value(AprsStore::PASSCODE_SECRET_KEY), QString("11223"));
    QVERIFY(!f.settings.defaults->rawText(AprsStore::CONFIG_KEY).contains("11223"));
  }

  // Unreadable stored data: defaults in memory, the data set aside, never overwritten.
  void unreadableStoredData() {
    Fixture f;
    f.store.reset();
    // A station record with only an id lacks required keys, so the whole file fails to read.
    const QByteArray broken = R"({"stations":[{"id":"x"}],"messages":[]})";
    QFile file(f.dataPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();
    // Configuration text that is not JSON at all.
    f.settings.defaults->setRawText(AprsStore::CONFIG_KEY, "{not json");
    f.open();
    QVERIFY(f.store->stations().isEmpty());
    // Both fall back to defaults. The configuration text is kept under UNREADABLE_CONFIG_KEY, and
    // the data file is renamed to APRS.unreadable-*.json with its bytes unchanged.
    QCOMPARE(f.store->config(), AprsConfig{});
    QCOMPARE(f.settings.defaults->rawText(AprsStore::UNREADABLE_CONFIG_KEY), QString("{not json"));
    const QStringList aside = QDir(f.dir.path()).entryList({"APRS.unreadable-*.json"});
    QCOMPARE(aside.size(), 1);
    QFile kept(f.dir.filePath(aside[0]));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), broken);
  }

  // A configuration the settings read as a list (no text at all) is kept as that list.
  void configOfAnotherFormKeptAside() {
    Fixture f;
    f.store.reset();
    const QString file = f.settings.dir.filePath("settings.ini");
    {
      QSettings raw(file, QSettings::IniFormat);
      // QSettings stores a QStringList as a list value, so the configuration key holds no text to
      // read.
      raw.setValue(AprsStore::CONFIG_KEY, QStringList{"BG2ABC", "14580"});
    }
    // Makes the defaults read the file just written under them.
    f.settings.defaults->reopen(file);
    f.open();
    QCOMPARE(f.store->config(), AprsConfig{});
    QVERIFY(f.logHas(AprsStore::UNREADABLE_CONFIG_KEY));
    // Flushes the defaults to disk so that a second QSettings on the same file sees the list kept
    // under the unreadable key.
    f.settings.defaults->sync();
    QSettings raw(file, QSettings::IniFormat);
    QCOMPARE(raw.value(AprsStore::UNREADABLE_CONFIG_KEY).toStringList(), (QStringList{"BG2ABC", "14580"}));
  }

  // A data file over the caps is kept as it is beside the new one, and the log says why:
  // too large to read at all, or more stations than the store keeps (the latest load).
  void dataFileOverCap() {
    Fixture f;
    f.store.reset();
    QByteArray huge = R"({"stations":[],"messages":[]})";
    // The valid JSON is padded with MAX_DATA_FILE_BYTES blanks, so the file is a few bytes over
    // the cap. It is refused unread, and the log states its size and the 16 MB cap.
    huge.append(QByteArray(AprsStore::MAX_DATA_FILE_BYTES, ' '));
    QFile file(f.dataPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(huge);
    file.close();
    f.open();
    QVERIFY(f.store->stations().isEmpty());
    QVERIFY(f.logHas("APRS.json 有 16.0 MB，超过 16 MB 的读取上限，未读取，原文件已另存为 APRS.over-cap-"));
    // The original is moved, not copied: nothing is left at the data path.
    QVERIFY(!QFile::exists(f.dataPath()));
    QStringList aside = QDir(f.dir.path()).entryList({"APRS.over-cap-*.json"});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(QFileInfo(f.dir.filePath(aside[0])).size(), huge.size());
    // Removed so that the second half finds exactly one set-aside file, its own.
    QVERIFY(QFile::remove(f.dir.filePath(aside[0])));

    AprsData data;
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1765740000000, Qt::UTC);
    // The log text puts the cap at 10000 stations, so the file holds 10050. The store keeps the
    // 10000 most recently heard.
    const int stored = AprsStationModel::MAX_STATIONS + 50;
    for (int i = 0; i < stored; ++i) {
      AprsStation s;
      s.callsign = "BG" + QString::number(i);
      // The first 50 were heard last; 50 in the middle longest ago.
      const int age = i < 50 ? 0 : (i >= 5000 && i < 5050 ? 1000000 : i);
      s.lastHeard = t0.addSecs(-age);
      data.stations << s;
    }
    const QByteArray json = data.toJson();
    f.store.reset();
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();
    f.open();
    // Ages run 0 for BG0 to BG49, i for the rest, and 1 000 000 s for BG5000 to BG5049. The oldest
    // others are about 10 049 s, so exactly those 50 fall out. The file's order is kept: BG4999 at
    // index 4999, then BG5050.
    QCOMPARE(f.store->stations().size(), AprsStationModel::MAX_STATIONS);
    QCOMPARE(f.store->stations().first().callsign, QString("BG0"));
    QCOMPARE(f.store->stations()[4999].callsign, QString("BG4999"));
    QCOMPARE(f.store->stations()[5000].callsign, QString("BG5050"));
    // The log states the counts found and the cap. The original is kept beside the new file, byte
    // for byte.
    QVERIFY(f.logHas(QString("APRS.json 有 %1 个站点、0 条消息，超过各 10000 的上限，原文件已另存为 ").arg(stored)));
    QVERIFY(f.logHas("只载入最近的 10000 个站点和 0 条消息"));
    aside = QDir(f.dir.path()).entryList({"APRS.over-cap-*.json"});
    QCOMPARE(aside.size(), 1);
    QFile kept(f.dir.filePath(aside[0]));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() == json);
  }

  // The packets we send, each read by direwolf's decode_aprs into the committed fixture
  // (tools/gen_aprs_sent_fixture.py); with VELKOR_APRS_SENT_OUT set, the test writes the
  // cases for that script instead of comparing.
  void sentPacketsReadByDirewolf() {
    // For a message, a is the addressee and b the body. For a position, a and b are latitude and
    // longitude, c the symbol table followed by the code, and d the comment.
    struct Case {
      QString kind, a, b, c, d;
      bool compressed = false;
    };
    const QList<Case> cases = {
        {"message", "DL2CD", "73 and thanks", {}, {}},
        {"message", "BLN1", "你好 73 from Beijing", {}, {}},
        {"message", "bg5zz-15", "one\\r\\ntwo", {}, {}},
        {"position", "39.9042", "116.4074", "/>", "Velkor"},
        {"position", "-33.8688", "151.2093", "\\#", "digi", true},
        {"position", "-0.5", "-0.5", "/-", "QTH 家"},
        {"position", "64.1466", "-21.9426", "/r", "", true},
    };
    AprsIsServer server;
    Fixture f;
    AprsConfig c = f.config(server.port(), verifiedPasscode());
    c.callsign = " bg2abc\t";
    c.ssid = "9";
    c.enableTransmit = true;
    f.store->setConfig(c);
    f.store->connect();
    QVERIFY(QTest::qWaitFor([&] { return f.store->statusText() == "已连接并验证"; }));
    for (const Case& k : cases) {
      if (k.kind == "message") {
        QString body = k.b;
        body.replace("\\r", "\r").replace("\\n", "\n");
        QVERIFY(f.store->sendMessage(k.a, body));
      } else {
        // The first character of c is the table and the rest the code, so "\\#" becomes table "\"
        // and code "#".
        c.symbolTable = k.c.left(1);
        c.symbolCode = k.c.mid(1);
        c.comment = k.d;
        c.useCompression = k.compressed;
        f.store->setConfig(c);
        f.store->sendPosition(k.a.toDouble(), k.b.toDouble());
      }
    }
    // The server received the login and the filter before the packets, so two lines come before
    // the cases.
    QVERIFY(QTest::qWaitFor([&] { return server.received().size() == 2 + cases.size(); }));
    const QList<QByteArray> sent = server.received().mid(2);
    f.store->disconnect();

    // When the variable names a file, each case is written as six tab-separated fields followed by
    // the packet the server received. The test is then skipped instead of compared.
    if (const QByteArray out = qgetenv("VELKOR_APRS_SENT_OUT"); !out.isEmpty()) {
      QFile file(QString::fromLocal8Bit(out));
      QVERIFY(file.open(QIODevice::WriteOnly));
      for (int i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        file.write(QStringList{k.kind, k.a, k.b, k.c, k.d, QString::number(k.compressed)}.join('\t').toUtf8() + '\t' +
                   sent[i] + '\n');
      }
      QSKIP("cases written for the fixture script");
    }
    QFile fixture(VELKOR_FIXTURES_DIR "/aprs/sent_direwolf.tsv");
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QList<QByteArray> packets;
    // Blank and '#' rows are skipped. Column 6 is where the written rows put the sent packet, so
    // it is compared in the same order as the cases.
    for (const QByteArray& row : fixture.readAll().split('\n')) {
      if (row.isEmpty() || row.startsWith('#')) continue;
      packets << row.split('\t').value(6);
    }
    QCOMPARE(sent, packets);
  }

  void mapFit_data() {
    QTest::addColumn<QList<QPointF>>("points");  // (latitude, longitude)
    QTest::addColumn<QList<double>>("region");   // centre lat, lon, spans; empty: none
    QTest::newRow("none") << QList<QPointF>{} << QList<double>{};
    // A single station gets a fixed half-degree span on both axes, centred on it.
    QTest::newRow("one station: half a degree") << QList<QPointF>{{48.1, 11.5}} << QList<double>{48.1, 11.5, 0.5, 0.5};
    // The extent of 1° by 2° times 1.4 gives spans of 1.4 and 2.8, centred on the midpoint 30.5,
    // 121.
    QTest::newRow("two stations: 1.4 times the extent")
        << QList<QPointF>{{30.0, 120.0}, {31.0, 122.0}} << QList<double>{30.5, 121.0, 1.4, 2.8};
    // Midpoints of -80..80 and 179..-179 are both 0, with no wrap. The spans of 160 × 1.4 = 224
    // and 358 × 1.4 = 501.2 are cut to 180 and 360.
    QTest::newRow("across the antimeridian: no wrap, spans within the world")
        << QList<QPointF>{{-80, 179}, {80, -179}} << QList<double>{0, 0, 180, 360};
  }
  void mapFit() {
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<double>, region);
    QList<AprsStation> stations;
    for (QPointF p : points) {
      AprsStation s;
      s.latitude = p.x();
      s.longitude = p.y();
      stations << s;
    }
    // No stations give no region, and the "none" row expects exactly that.
    const auto r = fitStations(stations);
    QCOMPARE(r.has_value(), !region.isEmpty());
    if (!r) return;
    // The centres are compared exactly and the spans only fuzzily, since the spans come out of a
    // multiplication.
    QCOMPARE(r->center.latitude, region[0]);
    QCOMPARE(r->center.longitude, region[1]);
    QVERIFY(qFuzzyCompare(r->latitudeSpan, region[2]));
    QVERIFY(qFuzzyCompare(r->longitudeSpan, region[3]));
  }

  void filters() {
    Fixture f;
    // With no position and no filter set, the filter is the default range around 35, 105.
    QCOMPARE(f.store->effectiveFilter(), QString("r/35/105/1000"));
    f.store->setCurrentLatitude(-33.86884);
    f.store->setCurrentLongitude(151.20929);
    // Coordinates are rounded to three decimals: -33.86884 becomes -33.869 and 151.20929 becomes
    // 151.209.
    QCOMPARE(f.store->effectiveFilter(), QString("r/-33.869/151.209/1000"));
    AprsConfig c = f.store->config();
    // A filter of blanks and tabs counts as none, so the range filter stays.
    c.filter = " \t ";
    f.store->setConfig(c);
    QCOMPARE(f.store->effectiveFilter(), QString("r/-33.869/151.209/1000"));
    // A filter with text replaces the range filter, with its blanks trimmed.
    c.filter = " p/BG ";
    f.store->setConfig(c);
    QCOMPARE(f.store->effectiveFilter(), QString("p/BG"));
  }
};

// Runs the tests under a QCoreApplication, since the store tests create no windows.
QTEST_GUILESS_MAIN(AprsStoreTest)
#include "aprs_store_test.moc"
