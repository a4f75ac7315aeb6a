// The HTTP transport against a local server that serves recorded answers and faults.
#include "app/platform/url_session_transport.h"
#include "test_support.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

using namespace velkor::app;

namespace {

using velkor::test::LocalHttpServer;

// Recorded answers and faults, by path; "/stall" never answers.
LocalHttpServer::Reply answerFor(const QByteArray& path, const QByteArray&) {
    LocalHttpServer::Reply r;
    if (path == "/ok") r.body = "hello 北京";
    else if (path == "/html404") { r.status = "404 Not Found"; r.body = "<html><body>missing</body></html>"; }
    else if (path == "/busy503") { r.status = "503 Service Unavailable"; r.body = "busy"; }
    else if (path == "/empty204") r.status = "204 No Content";
    else if (path == "/empty200") r.body = "";
    else if (path == "/badutf8") r.body = QByteArray("ok \xff\xfe\xc3", 6);
    else if (path == "/redirect") { r.status = "302 Found"; r.headers = "Location: /ok\r\n"; }
    else if (path == "/stall") r.stall = true;
    else r.status = "404 Not Found";
    return r;
}

struct Outcome {
    int calls = 0;
    bool onMainThread = true;
    HttpAnswer answer;
};

}  // namespace

class TransportTest : public QObject {
    Q_OBJECT

    // Runs one request and waits for its answer; counts every callback.
    Outcome fetch(URLSessionTransport& t, const QString& url, int timeoutMs = 5000) {
        auto out = std::make_shared<Outcome>();
        bool returned = false;
        t.request(url, timeoutMs, [out, &returned](HttpAnswer a) {
            ++out->calls;
            out->onMainThread = out->onMainThread && QThread::currentThread() == qApp->thread();
            out->answer = std::move(a);
            // Network answers always come after `request` returned.
            if (!returned) out->onMainThread = false;
        });
        returned = true;
        static_cast<void>(QTest::qWaitFor([&] { return out->calls > 0; }, 10000));
        QTest::qWait(50);  // a second callback would arrive here
        return *out;
    }

private slots:
    void httpAnswers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QVariant>("error");
        QTest::newRow("ok") << "/ok?key=SECRET" << 200 << QVariant("hello 北京") << QVariant();
        QTest::newRow("404 keeps html") << "/html404?key=SECRET" << 404
                                        << QVariant("<html><body>missing</body></html>") << QVariant("HTTP 404");
        QTest::newRow("503") << "/busy503" << 503 << QVariant("busy") << QVariant("HTTP 503");
        QTest::newRow("204 empty body") << "/empty204" << 204 << QVariant("") << QVariant();
        QTest::newRow("200 empty body") << "/empty200" << 200 << QVariant("") << QVariant();
        QTest::newRow("invalid utf-8") << "/badutf8" << 200 << QVariant() << QVariant();
        QTest::newRow("redirect followed") << "/redirect?key=SECRET" << 200 << QVariant("hello 北京") << QVariant();
    }
    void httpAnswers() {
        QFETCH(QString, path);
        LocalHttpServer server(answerFor);
        URLSessionTransport transport;
        const Outcome o = fetch(transport, server.url(path));
        QCOMPARE(o.calls, 1);
        QVERIFY(o.onMainThread);
        QTEST(o.answer.status, "status");
        QFETCH(QVariant, body);
        QFETCH(QVariant, error);
        QCOMPARE(o.answer.body.has_value(), body.isValid());
        if (body.isValid()) QCOMPARE(*o.answer.body, body.toString());
        QCOMPARE(o.answer.error.has_value(), error.isValid());
        if (error.isValid()) QCOMPARE(*o.answer.error, error.toString());
        QVERIFY(server.lastUserAgent.startsWith("Velkor/"));
    }

    void invalidUrlAnswersBeforeReturning() {
        URLSessionTransport transport;
        int calls = 0;
        HttpAnswer got;
        transport.request("http://exa mple.org/v3?key=SECRET", 1000, [&](HttpAnswer a) { ++calls; got = a; });
        QCOMPARE(calls, 1);
        QCOMPARE(got.status, 0);
        QVERIFY(!got.body);
        QCOMPARE(*got.error, QString("URL 非法：http://exa mple.org/v3"));
        QTest::qWait(50);
        QCOMPARE(calls, 1);
    }

    void failuresWithoutAnswer_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("error");
        QTest::newRow("slower than the time-out") << "stall" << "请求超时";
        QTest::newRow("connection refused") << "refused" << "连接被拒绝";
    }
    void failuresWithoutAnswer() {
        QFETCH(QString, which);
        LocalHttpServer server(answerFor);
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString refusedUrl = QStringLiteral("http://127.0.0.1:%1/x?key=SECRET").arg(closed.serverPort());
        closed.close();
        URLSessionTransport transport;
        const Outcome o = fetch(transport, which == "stall" ? server.url("/stall?key=SECRET") : refusedUrl, 300);
        QCOMPARE(o.calls, 1);
        QVERIFY(o.onMainThread);
        QCOMPARE(o.answer.status, 0);
        QVERIFY(!o.answer.body);
        QTEST(*o.answer.error, "error");
        QVERIFY(!o.answer.error->contains("SECRET"));
    }

    void requestsFromAWorkerThreadAnswerOnTheMainThread() {
        LocalHttpServer server(answerFor);
        URLSessionTransport transport;
        auto out = std::make_shared<Outcome>();
        const QString url = server.url("/ok");
        QFuture<void> f = QtConcurrent::run([&transport, out, url] {
            transport.request(url, 5000, [out](HttpAnswer a) {
                ++out->calls;
                out->onMainThread = QThread::currentThread() == qApp->thread();
                out->answer = a;
            });
        });
        f.waitForFinished();
        QTRY_COMPARE(out->calls, 1);
        QVERIFY(out->onMainThread);
        QCOMPARE(out->answer.status, 200);
    }

    void pendingRequestsAnswerWhenTheTransportGoes() {
        LocalHttpServer server(answerFor);
        int calls = 0;
        HttpAnswer got;
        {
            URLSessionTransport transport;
            transport.request(server.url("/stall"), 60000, [&](HttpAnswer a) { ++calls; got = a; });
            QTest::qWait(100);
        }
        QTRY_COMPARE(calls, 1);
        QCOMPARE(got.status, 0);
        QCOMPARE(*got.error, QString("请求已取消"));
    }

    void redactUrl() {
        QCOMPARE(URLSessionTransport::redactUrl("https://u:p@h.example/a/b?key=1#f"), QString("https://h.example/a/b"));
        QCOMPARE(URLSessionTransport::redactUrl("not a url?x"), QString("not a url"));
        QCOMPARE(URLSessionTransport::redactUrl("https://h/a@b"), QString("https://h/a@b"));
    }
};

QTEST_GUILESS_MAIN(TransportTest)
#include "transport_test.moc"
