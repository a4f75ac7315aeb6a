// The HTTP transport against a local server that serves recorded answers and faults.
#include <atomic>

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <zlib.h>

#include "app/platform/network_thread.h"
#include "app/platform/url_session_transport.h"
#include "test_support.h"

using namespace velkor::app;

namespace {

using velkor::test::LocalHttpServer;

// Compresses `data` as one complete gzip member in a single pass. Window bits of 16 + MAX_WBITS
// make zlib write the gzip wrapper rather than a zlib one. The buffer is sized by deflateBound so
// that one Z_FINISH call fits everything, and is then cut to total_out.
QByteArray gzip(const QByteArray& data) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  zs.avail_in = uInt(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(qsizetype(zs.total_out));
  deflateEnd(&zs);
  return out;
}

// Declares Content-Encoding: gzip for a body the caller has already compressed; the status can be
// set so that a compressed error page can be served too.
LocalHttpServer::Reply gzipped(QByteArray body, QByteArray status = "200 OK") {
  LocalHttpServer::Reply r;
  r.status = std::move(status);
  r.body = std::move(body);
  r.headers = "Content-Encoding: gzip\r\n";
  return r;
}

// Answers that go wrong on the way: compression, framing, size, speed.
LocalHttpServer::Reply faultFor(const QByteArray& path, const QByteArray&) {
  // One text shared by the rows, so every decoded row expects the same body as the plain /ok
  // answer.
  const QByteArray text = "hello 北京";
  LocalHttpServer::Reply r;
  if (path == "/gzip") return gzipped(gzip(text));
  // Two gzip members sent back to back; the row expects both to be unpacked and joined.
  if (path == "/gzip-two-members") return gzipped(gzip("hello ") + gzip("北京"));
  if (path == "/gzip-corrupt") return gzipped("this is not gzip at all");
  // The compressed stream is cut in half, but Content-Length matches the shortened body, so HTTP
  // framing is intact and only the decompressor can see that data is missing.
  if (path == "/gzip-cut") {
    const QByteArray whole = gzip(QByteArray(4000, 'x') + text);
    return gzipped(whole.left(whole.size() / 2));
  }
  // Forty MiB of zeros compress to a small body, so only the unpacked size can go over the limit
  // named in the expected error.
  if (path == "/gzip-bomb") return gzipped(gzip(QByteArray(40 * 1024 * 1024, '\0')));
  if (path == "/404-gzip-corrupt") return gzipped("broken", "404 Not Found");
  // There is no return here: r falls through the remaining checks, none of which match this path,
  // and is sent with its br header.
  if (path == "/brotli") {
    r.body = "xx";
    r.headers = "Content-Encoding: br\r\n";
  }
  // A UTF-8 byte-order mark in front of the text; the row expects it to be stripped from the body.
  if (path == "/bom") r.body = "\xEF\xBB\xBF" + text;
  // The explicit length 6 keeps all three bad bytes after "ok ". 0xFF and 0xFE never occur in
  // UTF-8, and 0xC3 is a lead byte with no continuation byte after it.
  if (path == "/badutf8") r.body = QByteArray("ok \xff\xfe\xc3", 6);
  // A lead byte of 0xC0 can only begin an overlong two-byte form, so a strict decoder must reject
  // it even though its continuation byte is well formed.
  if (path == "/overlong") r.body = QByteArray("\xc0\xaf", 2);
  // The raw reply promises 100 bytes, sends only the 9 of "only this", then closes the connection.
  if (path == "/cut-short") r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly this";
  // The declared length alone is over the limit, so the transfer can be refused before the body
  // arrives; only "start" follows the header.
  if (path == "/declared-huge") {
    r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 40000000\r\nConnection: close\r\n\r\nstart";
  }
  // There is no Content-Length, and 33 MiB run until the connection closes, so only a count of the
  // bytes received can trip the limit.
  if (path == "/streamed-huge") {
    r.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(33 * 1024 * 1024, 'a');
  }
  // At one byte per 40 ms the 1000-byte body would take about 40 s, far past the 300 ms time limit
  // the test gives this row.
  if (path == "/trickle") {
    r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + QByteArray(1000, 'a');
    r.trickleMs = 40;
  }
  return r;
}

// Recorded answers and faults, by path; "/stall" never answers.
LocalHttpServer::Reply answerFor(const QByteArray& path, const QByteArray&) {
  // Any path not listed below falls through to a plain 404 with an empty body.
  LocalHttpServer::Reply r;
  if (path == "/ok")
    r.body = "hello 北京";
  else if (path == "/html404") {
    r.status = "404 Not Found";
    r.body = "<html><body>missing</body></html>";
  } else if (path == "/busy503") {
    r.status = "503 Service Unavailable";
    r.body = "busy";
  } else if (path == "/empty204")
    r.status = "204 No Content";
  else if (path == "/empty200")
    r.body = "";
  else if (path == "/badutf8")
    r.body = QByteArray("ok \xff\xfe\xc3", 6);
  else if (path == "/redirect") {
    // A relative Location; the row expects the transport to follow it to /ok and return that body
    // with status 200.
    r.status = "302 Found";
    r.headers = "Location: /ok\r\n";
  } else if (path == "/stall")
    r.stall = true;
  else
    r.status = "404 Not Found";
  return r;
}

// `calls` counts every callback so that a duplicate answer shows up. `onMainThread` starts true
// and is ANDed on each call, so a single callback off the main thread clears it.
struct Outcome {
  int calls = 0;
  bool onMainThread = true;
  HttpAnswer answer;
};

}  // namespace

class TransportTest : public QObject {
  Q_OBJECT

  // A request's time limit where the row is not about time: long enough for a busy machine
  // to unpack a large answer on its worker.
  static constexpr int UNTIMED_MS = 60000;

  // Runs one request and waits for its answer; counts every callback.
  Outcome fetch(URLSessionTransport& t, const QString& url, int timeoutMs = UNTIMED_MS) {
    // The Outcome lives in a shared_ptr so that the callback's copy stays valid after the lambda
    // is stored by the transport.
    auto out = std::make_shared<Outcome>();
    bool returned = false;
    t.request(url, timeoutMs, [out, &returned](HttpAnswer a) {
      ++out->calls;
      out->onMainThread = out->onMainThread && QThread::currentThread() == qApp->thread();
      out->answer = std::move(a);
      // Network answers always come after `request` returned.
      if (!returned) out->onMainThread = false;
    });
    // Set only after request() returns. A callback run inside request() still sees false and
    // clears onMainThread, so a synchronous answer fails the thread check.
    returned = true;
    // The wait outlasts the transport's own limit by 30 s, so the transport's time-out always ends
    // the request first. The result is dropped because callers check `calls` themselves.
    static_cast<void>(QTest::qWaitFor([&] { return out->calls > 0; }, timeoutMs + 30000));
    QTest::qWait(50);  // a second callback would arrive here
    return *out;
  }

 private slots:
  // An invalid QVariant in the body or error column means the field must be absent. An empty
  // string means it must be present and empty.
  void httpAnswers_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("body");
    QTest::addColumn<QVariant>("error");
    // The query holds a key; the server's handler receives only the path, so the key does not
    // affect which answer is sent.
    QTest::newRow("ok") << "/ok?key=SECRET" << 200 << QVariant("hello 北京") << QVariant();
    QTest::newRow("404 keeps html") << "/html404?key=SECRET" << 404 << QVariant("<html><body>missing</body></html>")
                                    << QVariant("HTTP 404");
    QTest::newRow("503") << "/busy503" << 503 << QVariant("busy") << QVariant("HTTP 503");
    QTest::newRow("204 empty body") << "/empty204" << 204 << QVariant("") << QVariant();
    QTest::newRow("200 empty body") << "/empty200" << 200 << QVariant("") << QVariant();
    QTest::newRow("redirect followed") << "/redirect?key=SECRET" << 200 << QVariant("hello 北京") << QVariant();
  }
  void httpAnswers() {
    QFETCH(QString, path);
    LocalHttpServer server(answerFor);
    URLSessionTransport transport;
    const Outcome o = fetch(transport, server.url(path));
    QCOMPARE(o.calls, 1);
    QVERIFY(o.onMainThread);
    // QTEST compares the value with the current row's "status" column.
    QTEST(o.answer.status, "status");
    QFETCH(QVariant, body);
    QFETCH(QVariant, error);
    QCOMPARE(o.answer.body.has_value(), body.isValid());
    if (body.isValid()) QCOMPARE(*o.answer.body, body.toString());
    QCOMPARE(o.answer.error.has_value(), error.isValid());
    if (error.isValid()) QCOMPARE(*o.answer.error, error.toString());
    // The server keeps the User-Agent of the most recent request it parsed, here the only one, or
    // the followed redirect.
    QVERIFY(server.lastUserAgent.startsWith("Velkor/"));
  }

  // Nothing that arrived broken, cut short, too large or too slowly passes for an answer.
  void faultyTransfersFail_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("body");
    QTest::addColumn<QString>("error");
    // One expected message for the three size rows: unpacked, declared and streamed.
    const QString tooLarge = "响应过大（超过 32 MB），已中止";
    QTest::newRow("gzip") << "/gzip" << 200 << QVariant("hello 北京") << "";
    QTest::newRow("gzip in two members") << "/gzip-two-members" << 200 << QVariant("hello 北京") << "";
    QTest::newRow("byte-order mark dropped") << "/bom" << 200 << QVariant("hello 北京") << "";
    // Rows with status 0 expect no usable HTTP answer at all. The 404 row keeps its status and
    // gets "HTTP 404" even though its body could not be unpacked.
    QTest::newRow("corrupt gzip") << "/gzip-corrupt" << 0 << QVariant() << "响应数据损坏，无法解压";
    QTest::newRow("gzip cut off, framing intact") << "/gzip-cut" << 0 << QVariant() << "响应不完整：压缩数据被截断";
    QTest::newRow("gzip bomb") << "/gzip-bomb" << 0 << QVariant() << tooLarge;
    QTest::newRow("unknown compression") << "/brotli" << 0 << QVariant() << "响应使用了无法识别的压缩方式";
    QTest::newRow("404 keeps its status") << "/404-gzip-corrupt" << 404 << QVariant() << "HTTP 404";
    QTest::newRow("not utf-8") << "/badutf8" << 200 << QVariant() << "无法读取服务器的响应：内容不是 UTF-8 文本";
    QTest::newRow("overlong utf-8") << "/overlong" << 200 << QVariant() << "无法读取服务器的响应：内容不是 UTF-8 文本";
    QTest::newRow("shorter than declared") << "/cut-short" << 0 << QVariant() << "服务器提前关闭了连接";
    QTest::newRow("declared over the limit") << "/declared-huge" << 0 << QVariant() << tooLarge;
    QTest::newRow("streamed over the limit") << "/streamed-huge" << 0 << QVariant() << tooLarge;
    QTest::newRow("trickling past the deadline") << "/trickle" << 0 << QVariant() << "请求超时（服务器响应过慢）";
  }
  void faultyTransfersFail() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QVariant, body);
    QFETCH(QString, error);
    LocalHttpServer server(faultFor);
    URLSessionTransport transport;
    // The trickle never goes silent for 300 ms, so only the total deadline ends it.
    const Outcome o = fetch(transport, server.url(path + "?key=SECRET"), path == "/trickle" ? 300 : UNTIMED_MS);
    QCOMPARE(o.calls, 1);
    QVERIFY(o.onMainThread);
    QCOMPARE(o.answer.status, status);
    QCOMPARE(o.answer.body.has_value(), body.isValid());
    if (body.isValid()) QCOMPARE(*o.answer.body, body.toString());
    // value_or("") lets rows with an empty error column require that no error is set.
    QCOMPARE(o.answer.error.value_or(""), error);
  }

  // Large answers are unpacked and checked on a worker and still arrive whole, once, on
  // the main thread, through both entries.
  void largeAnswersArriveWholeOnTheMainThread() {
    QByteArray big;
    // Builds just over 3 MiB of numbered lines with non-ASCII text; the loop stops at the first
    // size of at least 3 * 1024 * 1024.
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) big += "1 25544U 北京 " + QByteArray::number(i) + "\n";
    LocalHttpServer server([&](const QByteArray& path, const QByteArray&) {
      LocalHttpServer::Reply r;
      r.body = big;
      // /gz serves the same bytes gzip-compressed, so both paths must decode to an identical body.
      return path == "/gz" ? gzipped(gzip(big)) : r;
    });
    URLSessionTransport transport;
    // Each path is fetched twice: through request(), which gives an HttpAnswer with a QString
    // body, and through get(), which gives an HttpResponse with a std::string body.
    for (const QString path : {"/plain", "/gz"}) {
      const Outcome o = fetch(transport, server.url(path));
      QCOMPARE(o.calls, 1);
      QVERIFY(o.onMainThread);
      QCOMPARE(o.answer.body.value_or("").toUtf8(), big);
      int calls = 0;
      bool onMain = false;
      velkor::shared::net::HttpResponse got;
      transport.get(server.url(path).toStdString(), 5000, [&](const velkor::shared::net::HttpResponse& r) {
        ++calls;
        onMain = QThread::currentThread() == qApp->thread();
        got = r;
      });
      // Spins the event loop for up to 10 s until the get() callback has run once.
      QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
      QVERIFY(onMain);
      QVERIFY(got.isSuccess());
      QCOMPARE(QByteArray::fromStdString(*got.body), big);
    }
  }

  void invalidUrlAnswersBeforeReturning() {
    URLSessionTransport transport;
    int calls = 0;
    HttpAnswer got;
    // The space in the host makes the URL invalid. calls is read right after request() returns, so
    // the answer must come synchronously, and its error text leaves the query out.
    transport.request("http://exa mple.org/v3?key=SECRET", 1000, [&](HttpAnswer a) {
      ++calls;
      got = a;
    });
    QCOMPARE(calls, 1);
    QCOMPARE(got.status, 0);
    QVERIFY(!got.body);
    QCOMPARE(*got.error, QString("URL 非法：http://exa mple.org/v3"));
    // Gives a second callback time to arrive, if there were one.
    QTest::qWait(50);
    QCOMPARE(calls, 1);
  }

  void failuresWithoutAnswer_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("error");
    QTest::newRow("slower than the time-out") << "stall"
                                              << "请求超时";
    QTest::newRow("connection refused") << "refused"
                                        << "连接被拒绝";
  }
  void failuresWithoutAnswer() {
    QFETCH(QString, which);
    LocalHttpServer server(answerFor);
    // Listens on a free port, notes it, then closes it, so a connection to that port is refused.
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
    // The error text must not include the query's key.
    QVERIFY(!o.answer.error->contains("SECRET"));
  }

  void requestsFromAWorkerThreadAnswerOnTheMainThread() {
    LocalHttpServer server(answerFor);
    URLSessionTransport transport;
    auto out = std::make_shared<Outcome>();
    const QString url = server.url("/ok");
    // request() is called on a pool thread and that call is waited out, yet the callback must
    // still run on the main thread.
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

  // On a thread that holds AnswerOnThisThread the core's client gets its answer where it
  // asked, large ones too, and parses it there; once that thread ends, its transfers are
  // cancelled and never answered.
  void requestsFromANetworkThreadAnswerThere() {
    QByteArray big;
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) big += "1 25544U 北京 " + QByteArray::number(i) + "\n";
    // /stall and /missing use answerFor: one never answers, the other gets a 404. Every other path
    // gets the large body.
    LocalHttpServer server([&](const QByteArray& path, const QByteArray& query) {
      if (path == "/stall" || path == "/missing") return answerFor(path, query);
      LocalHttpServer::Reply r;
      r.body = big;
      return path == "/gz" ? gzipped(gzip(big)) : r;
    });
    URLSessionTransport transport;
    NetworkThread network(QStringLiteral("test-network"));
    struct Seen {
      QThread* askedOn = nullptr;
      QThread* answeredOn = nullptr;
      bool whole = false;
    };
    // Each slot is written on the network thread and read on the main thread only after the atomic
    // counter reaches 3.
    std::array<Seen, 3> seen;
    std::atomic<int> answers{0};
    const std::array<QString, 3> paths{"/plain", "/gz", "/missing"};
    for (std::size_t i = 0; i < paths.size(); ++i) {
      // The URL is built on the main thread when captured; get() itself runs on the network
      // thread.
      network.post([&, i, url = server.url(paths[i]).toStdString()] {
        seen[i].askedOn = QThread::currentThread();
        transport.get(url, 5000, [&, i](const velkor::shared::net::HttpResponse& r) {
          seen[i].answeredOn = QThread::currentThread();
          seen[i].whole = r.isSuccess() && QByteArray::fromStdString(*r.body) == big;
          ++answers;
        });
      });
    }
    QTRY_COMPARE_WITH_TIMEOUT(answers.load(), 3, 10000);
    for (const Seen& s : seen) {
      QVERIFY(s.askedOn != qApp->thread());
      QCOMPARE(s.answeredOn, s.askedOn);
    }
    QVERIFY(seen[0].whole);
    QVERIFY(seen[1].whole);
    // /missing is answered with a 404, so its response does not count as whole.
    QVERIFY(!seen[2].whole);

    std::atomic<int> stalledAnswers{0};
    network.post([&, url = server.url("/stall").toStdString()] {
      // A 60 s limit keeps this transfer pending until stop() ends the network thread.
      transport.get(url, 60000, [&](const velkor::shared::net::HttpResponse&) { ++stalledAnswers; });
    });
    // One QNetworkReply child of the transport shows that the stalled transfer has started.
    QTRY_COMPARE(transport.findChildren<QNetworkReply*>().size(), 1);
    network.stop();
    // Stopping the thread must remove the reply; the wait and the checks after it make sure its
    // callback never ran and that the earlier count stays at 3.
    QTRY_COMPARE(transport.findChildren<QNetworkReply*>().size(), 0);
    QTest::qWait(50);
    QCOMPARE(stalledAnswers.load(), 0);
    QCOMPARE(answers.load(), 3);
  }

  // The transport is destroyed while a /stall request is pending; the callback must still run
  // exactly once, with status 0 and the cancelled error.
  void pendingRequestsAnswerWhenTheTransportGoes() {
    LocalHttpServer server(answerFor);
    int calls = 0;
    HttpAnswer got;
    {
      URLSessionTransport transport;
      transport.request(server.url("/stall"), 60000, [&](HttpAnswer a) {
        ++calls;
        got = a;
      });
      QTRY_COMPARE(server.requests.size(), 1);  // on its way when the transport goes
    }
    QTRY_COMPARE(calls, 1);
    QCOMPARE(got.status, 0);
    QCOMPARE(*got.error, QString("请求已取消"));
  }

  // User info, query and fragment are dropped. Text that is not a URL is cut at '?'. An '@' in the
  // path is kept, because only user info before the host is removed.
  void redactUrl() {
    QCOMPARE(URLSessionTransport::redactUrl("https://u:p@h.example/a/b?key=1#f"), QString("https://h.example/a/b"));
    QCOMPARE(URLSessionTransport::redactUrl("not a url?x"), QString("not a url"));
    QCOMPARE(URLSessionTransport::redactUrl("https://h/a@b"), QString("https://h/a@b"));
  }
};

// Runs the tests under a QCoreApplication, with an event loop but no GUI.
QTEST_GUILESS_MAIN(TransportTest)
#include "transport_test.moc"
