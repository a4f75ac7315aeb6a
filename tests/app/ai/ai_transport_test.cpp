// The assistant's streaming transport against a provider on 127.0.0.1: pieces handed on as
// they arrive, UTF-8 characters split between TCP pieces, error bodies of the three
// providers, stalls, resets, redirects, cancellation and the refusals before sending.
#include <QtTest>

#include "app/ai/ai_stream_transport.h"
#include "provider_server.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::ai::AiHttpRequest;
using velkor::test::ProviderServer;
using velkor::test::RecordingStreamListener;
using velkor::test::ScriptedReply;

namespace {

AiHttpRequest post(const QString& url, int timeoutSeconds = 10) {
  AiHttpRequest r;
  r.url = url.toStdString();
  r.headers = {{"Authorization", "Bearer sk-test"}, {"Content-Type", "application/json"}};
  r.body = R"({"model":"m","stream":true})";
  r.timeoutSeconds = timeoutSeconds;
  return r;
}

ScriptedReply ok(QList<QByteArray> pieces) {
  ScriptedReply r;
  r.pieces = std::move(pieces);
  return r;
}

struct Run {
  AiURLSessionTransport transport;
  std::shared_ptr<RecordingStreamListener> listener = std::make_shared<RecordingStreamListener>();
  std::shared_ptr<velkor::ai::AiRequestHandle> handle;
  void start(const QString& url, int timeoutSeconds = 10) {
    handle = transport.start(post(url, timeoutSeconds), listener);
  }
  bool waitEnd(int ms = 10000) {
    return QTest::qWaitFor([this] { return listener->ends() > 0; }, ms);
  }
};

}  // namespace

class AiTransportTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  void sendsOnePostWithTheEngineHeaders() {
    ProviderServer server;
    server.enqueue(ok({"data: {}\n\n"}));
    Run run;
    run.start(server.baseUrl() + "/v1/chat/completions");
    QVERIFY(run.waitEnd());
    QCOMPARE(server.requests.size(), 1);
    const auto& req = server.requests.first();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.target, QByteArray("/v1/chat/completions"));
    QCOMPARE(req.headers.value("authorization"), QByteArray("Bearer sk-test"));
    QCOMPARE(req.headers.value("accept-encoding"), QByteArray("identity"));
    QCOMPARE(req.body, QByteArray(R"({"model":"m","stream":true})"));
    QCOMPARE(run.listener->events, QStringList({"chunk:data: {}\n\n", "completed"}));
  }

  // Text is handed on as it arrives, whatever the cut; only the bytes of an unfinished
  // UTF-8 character wait for the next piece.
  void piecesHandedOnAsTheyArrive_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("line and a half, then the rest")
        << QList<QByteArray>{"data: a\n\ndata: b", "c\n\n"}
        << QStringList{"chunk:data: a\n\ndata: b", "chunk:c\n\n", "completed"};
    QTest::newRow("no final line feed") << QList<QByteArray>{"data: a\n", "tail"}
                                        << QStringList{"chunk:data: a\n", "chunk:tail", "completed"};
    QTest::newRow("empty body") << QList<QByteArray>{} << QStringList{"completed"};
    // "中" is E4 B8 AD: cut after its first byte, and "é" (C3 A9) after its first.
    QTest::newRow("UTF-8 split between pieces") << QList<QByteArray>{"data: \xE4", "\xB8\xAD\xC3", "\xA9\n"}
                                                << QStringList{"chunk:data: ", "chunk:中", "chunk:é\n", "completed"};
    // "🛰" is F0 9F 9B B0: a piece of only its middle bytes hands on nothing.
    QTest::newRow("four-byte character in three pieces")
        << QList<QByteArray>{"a\xF0", "\x9F\x9B",
                             "\xB0"
                             "b"}
        << QStringList{"chunk:a", QString("chunk:") + QString::fromUtf8("\xF0\x9F\x9B\xB0") + "b", "completed"};
    QTest::newRow("invalid bytes replaced") << QList<QByteArray>{"a\xFF" "b\n"}
                                                << QStringList{QString("chunk:a") + QChar(0xFFFD) + "b\n", "completed"};
    QTest::newRow("body cut inside a character")
        << QList<QByteArray>{"ab\xE4\xB8"}
        << QStringList{"chunk:ab", "chunk:" + QString::fromUtf8("\xE4\xB8"), "completed"};
  }
  void piecesHandedOnAsTheyArrive() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, events);
    ProviderServer server;
    ScriptedReply reply = ok(pieces);
    reply.gapMs = 40;
    server.enqueue(reply);
    Run run;
    run.start(server.baseUrl() + "/v1");
    QVERIFY(run.waitEnd());
    QCOMPARE(run.listener->events, events);
  }

  // Each provider's own error body gives its message; the status gives the kind.
  void failureStatusesCarryTheProvidersMessage_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("event");
    QTest::newRow("OpenAI 401")
        << QByteArray("401 Unauthorized")
        << QByteArray(
               R"({"error":{"message":"Incorrect API key provided: sk-t****","type":"invalid_request_error","code":"invalid_api_key"}})")
        << "failed:AUTH:Incorrect API key provided: sk-t****";
    QTest::newRow("Anthropic 429")
        << QByteArray("429 Too Many Requests")
        << QByteArray(
               R"({"type":"error","error":{"type":"rate_limit_error","message":"Number of requests has exceeded your rate limit"}})")
        << "failed:RATE_LIMIT:Number of requests has exceeded your rate limit";
    QTest::newRow("Gemini 400")
        << QByteArray("400 Bad Request")
        << QByteArray(
               R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT"}})")
        << "failed:INVALID_REQUEST:API key not valid. Please pass a valid API key.";
    QTest::newRow("500 without body") << QByteArray("500 Internal Server Error") << QByteArray()
                                      << "failed:SERVER:HTTP 500";
    QTest::newRow("HTML page") << QByteArray("503 Service Unavailable") << QByteArray("<html>down</html>")
                               << "failed:SERVER:<html>down</html>";
    // Cut at the byte cap in the middle of a character, sent in pieces that split
    // characters too: the message is whole characters.
    QTest::newRow("Chinese text past the cap") << QByteArray("502 Bad Gateway") << QString("错").repeated(3000).toUtf8()
                                               << "failed:SERVER:" + QString("错").repeated(200);
  }
  void failureStatusesCarryTheProvidersMessage() {
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, event);
    ProviderServer server;
    ScriptedReply reply;
    reply.status = status;
    reply.headers = {"Content-Type: application/json"};
    reply.pieces = ProviderServer::cut(body, 16);
    server.enqueue(reply);
    Run run;
    run.start(server.baseUrl() + "/v1");
    QVERIFY(run.waitEnd());
    QCOMPARE(run.listener->events, QStringList{event});
  }

  // Only the first 8 KiB (plus the piece that crossed it) of an error body are kept.
  void errorBodyIsCapped() {
    ProviderServer server;
    ScriptedReply reply;
    reply.status = "401 Unauthorized";
    // The message object closes only in the second piece, which is never kept.
    reply.pieces = {"{\"error\":{\"message\":\"" + QByteArray(10000, 'x'), QByteArray(5000, 'y') + "\"}}"};
    reply.gapMs = 60;
    server.enqueue(reply);
    Run run;
    run.start(server.baseUrl() + "/v1");
    QVERIFY(run.waitEnd());
    QCOMPARE(run.listener->events.size(), 1);
    QVERIFY2(run.listener->events[0].startsWith("failed:AUTH:"), qPrintable(run.listener->events[0].left(60)));
    QVERIFY(run.listener->events[0].contains("xxx"));
    QVERIFY(!run.listener->events[0].contains('y'));
  }

  // A provider that stops sending is a time-out, never a silent cancel; the text that
  // came before it stays delivered.
  void stallIsATimeout() {
    ProviderServer server;
    ScriptedReply reply = ok({"data: {\"a\":1}\n\n"});
    reply.end = ScriptedReply::End::Stall;
    server.enqueue(reply);
    Run run;
    run.start(server.baseUrl() + "/v1", 1);
    QVERIFY(run.waitEnd(8000));
    QCOMPARE(run.listener->events.size(), 2);
    QCOMPARE(run.listener->events[0], QString("chunk:data: {\"a\":1}\n\n"));
    QVERIFY2(run.listener->events[1].startsWith("failed:TIMEOUT:"), qPrintable(run.listener->events[1]));
  }

  void wholeRequestLimitIsATimeout() {
    ProviderServer server;
    ScriptedReply reply = ok(QList<QByteArray>(40, "data: x\n\n"));
    reply.gapMs = 50;  // always sending, never done within the limit
    server.enqueue(reply);
    Run run;
    run.transport.setResourceTimeoutMs(600);
    run.start(server.baseUrl() + "/v1");
    QVERIFY(run.waitEnd());
    QVERIFY2(run.listener->events.last().startsWith("failed:TIMEOUT:"), qPrintable(run.listener->events.last()));
    QVERIFY(run.listener->text().startsWith("data: x\n\n"));
  }

  void resetMidStreamKeepsTheTextAndFailsAsNetwork() {
    ProviderServer server;
    ScriptedReply reply = ok({"data: {\"t\":\"部分\"}\n\n", "data: {\"t\":\"unfinished"});
    reply.end = ScriptedReply::End::Reset;
    reply.gapMs = 40;
    server.enqueue(reply);
    Run run;
    run.start(server.baseUrl() + "/v1");
    QVERIFY(run.waitEnd());
    // The unfinished event goes on as it came; the engine never completes it.
    QCOMPARE(run.listener->events.size(), 3);
    QCOMPARE(run.listener->events[0], QString("chunk:data: {\"t\":\"部分\"}\n\n"));
    QCOMPARE(run.listener->events[1], QString("chunk:data: {\"t\":\"unfinished"));
    QVERIFY2(run.listener->events[2].startsWith("failed:NETWORK:"), qPrintable(run.listener->events[2]));
  }

  // A body cut short of its Content-Length and a chunked body closed without its last
  // chunk are damaged transfers: the text that came is handed on, and the end is a
  // network failure, never a normal completion. (Broken chunk framing Qt takes for the
  // end of the body; the engine marks such an answer, see the turn test.)
  void damagedFramingFailsAsNetwork_data() {
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("end");
    QTest::newRow("shorter than Content-Length") << false << int(ScriptedReply::End::CloseEarly);
    QTest::newRow("chunked without last chunk") << true << int(ScriptedReply::End::CloseEarly);
  }
  void damagedFramingFailsAsNetwork() {
    QFETCH(bool, chunked);
    QFETCH(int, end);
    ProviderServer server;
    ScriptedReply reply = ok({"data: {\"t\":\"部分\"}\n\n"});
    reply.chunked = chunked;
    reply.end = ScriptedReply::End(end);
    server.enqueue(reply);
    Run run;
    run.start(server.baseUrl() + "/v1");
    QVERIFY(run.waitEnd());
    QCOMPARE(run.listener->events.value(0), QString("chunk:data: {\"t\":\"部分\"}\n\n"));
    QVERIFY2(run.listener->events.last().startsWith("failed:NETWORK:"), qPrintable(run.listener->events.last()));
  }

  // A redirect is never followed: the key in the headers stays with the first host.
  void redirectIsRefused() {
    ProviderServer other(QHostAddress("127.0.0.2"));
    ProviderServer server;
    ScriptedReply reply;
    reply.status = "307 Temporary Redirect";
    reply.headers = {"Location: " + other.baseUrl().toUtf8() + "/v1"};
    reply.chunked = false;
    server.enqueue(reply);
    Run run;
    run.start(server.baseUrl() + "/v1");
    QVERIFY(run.waitEnd());
    QTest::qWait(100);
    QCOMPARE(run.listener->events.size(), 1);
    QVERIFY2(run.listener->events[0].startsWith("failed:INVALID_REQUEST:服务器把请求转到了 127.0.0.2"),
             qPrintable(run.listener->events[0]));
    QCOMPARE(other.requests.size(), 0);
  }

  void cancelReportsOnceAfterTheDeliveredPieces() {
    ProviderServer server;
    ScriptedReply reply = ok(QList<QByteArray>(20, "data: x\n\n"));
    reply.gapMs = 30;
    server.enqueue(reply);
    Run run;
    run.start(server.baseUrl() + "/v1");
    QVERIFY(QTest::qWaitFor([&] { return !run.listener->events.isEmpty(); }, 5000));
    run.handle->cancel();
    run.handle->cancel();
    QVERIFY(run.listener->events.last().startsWith("chunk:"));  // nothing yet: reported later
    QVERIFY(run.waitEnd());
    QTest::qWait(200);
    QCOMPARE(run.listener->ends(), 1);
    QCOMPARE(run.listener->events.last(), QString("failed:CANCELLED:cancelled"));
  }

  // Refused before anything is sent, synchronously; the handle's cancel does nothing.
  void refusalsBeforeSending_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("empty") << ""
                           << "failed:NETWORK:URL 无效：";
    QTest::newRow("no host") << "https:///v1"
                             << "failed:NETWORK:URL 无效：";
    QTest::newRow("other scheme") << "ftp://api.example.com/v1"
                                  << "failed:NETWORK:URL 无效：";
    QTest::newRow("plain http to a public host") << "http://api.example.com/v1"
                                                 << "failed:NETWORK:明文 HTTP";
    QTest::newRow("query never echoed") << "https://exa mple.com/v1?key=sk-secret"
                                        << "failed:NETWORK:URL 无效：";
  }
  void refusalsBeforeSending() {
    QFETCH(QString, url);
    QFETCH(QString, prefix);
    Run run;
    run.start(url);
    QCOMPARE(run.listener->events.size(), 1);
    QVERIFY2(run.listener->events[0].startsWith(prefix), qPrintable(run.listener->events[0]));
    QVERIFY(!run.listener->events[0].contains("sk-secret"));
    run.handle->cancel();
    QTest::qWait(20);
    QCOMPARE(run.listener->events.size(), 1);
  }
};

QTEST_GUILESS_MAIN(AiTransportTest)
#include "ai_transport_test.moc"
