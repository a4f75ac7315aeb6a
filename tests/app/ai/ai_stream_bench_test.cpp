// Benchmarks of the assistant (figures in the README, never asserted on time):
//  - 20 000 streamed chunks from a provider on 127.0.0.1 through the transport, the engine
//    and the shared chat model into the assistant screen, rendered offscreen: the longest
//    frame and the longest pause of the GUI thread while it streams;
//  - opening a history of 1 000 conversations, from its index and with the index lost;
//  - converting answer paragraphs that defeat a scanning renderer (20 000 unclosed "[",
//    and the like), as the screen does every frame while such an answer streams.
// Runs under a private keyring (the shared settings read the key from it).
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "app/ai/ai_chat_model.h"
#include "app/ai/ai_history_store.h"
#include "app/ai/ai_settings_store.h"
#include "app/ai/markdown_lite.h"
#include "app/platform/location_provider.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/route_destination.h"
#include "app_fixture.h"
#include "chat_fixture.h"
#include "core/ai/ai_bridge.h"

using namespace velkor::app;
using namespace velkor::test;
namespace ai = velkor::ai;

class AiStreamBenchTest : public QObject {
  Q_OBJECT
  AppFixture app_;

 private slots:
  void initTestCase() { app_.start(); }

  void streamIntoTheScreen() {
    if (qgetenv("VELKOR_SECRET_SERVICE") != "1") QSKIP("needs the private keyring");
    constexpr int CHUNKS = 20000;
    ProviderServer server;
    QByteArray stream;
    for (int i = 0; i < CHUNKS; ++i)
      stream += oaText(i % 40 == 39 ? QStringLiteral("段落。\n\n") : QStringLiteral("卫星 "));
    stream += oaFinish("stop");
    server.enqueue(streamed(stream, 4096, 0));

    AiSettingsStore& settings = AiSettingsStore::shared();
    settings.saveApiKey("sk-bench");
    QTRY_VERIFY_WITH_TIMEOUT(settings.hasApiKey(), 20000);
    AiSettings v = settings.settings();
    v.baseUrl = server.baseUrl() + "/v1";
    v.saveHistory = false;
    settings.setSettings(v);

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(420, 760);
    const Destination d = app_.resolve(Route::plain(Route::AiAssistant));
    QQmlComponent component(&engine, d.url);
    std::unique_ptr<QObject> screen(component.create());
    QVERIFY2(screen, qPrintable(component.errorString()));
    auto* item = qobject_cast<QQuickItem*>(screen.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(420, 760));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QElapsedTimer clock;
    AiChatModel& chat = AiChatModel::shared();
    // Measured once the answer streams: the first frames also load the fonts.
    auto streaming = [&] { return chat.messageCount() == 2 && chat.messages().value(1).text.size() > 300; };
    qint64 lastFrame = -1, longestFrame = 0, frames = 0, lastTick = -1, longestPause = 0;
    QList<qint64> pauses;
    connect(&window, &QQuickWindow::frameSwapped, this, [&] {
      const qint64 now = clock.elapsed();
      if (lastFrame >= 0 && streaming()) longestFrame = std::max(longestFrame, now - lastFrame);
      lastFrame = now;
      ++frames;
    });
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&] {
      const qint64 now = clock.elapsed();
      if (lastTick >= 0 && streaming()) {
        longestPause = std::max(longestPause, now - lastTick);
        if (now - lastTick > 50) pauses << now - lastTick << chat.messages().value(1).text.size();
      }
      lastTick = now;
      window.update();  // keep frames coming, as an animation would
    });
    clock.start();
    ticker.start();
    chat.send("讲讲卫星");
    QVERIFY(QTest::qWaitFor([&] { return chat.messageCount() == 2 && !chat.isStreaming(); }, 120000));
    const qint64 total = clock.elapsed();
    ticker.stop();
    QCOMPARE(chat.messages().value(1).text.size(), qsizetype(CHUNKS / 40 * 39 * 3 + CHUNKS / 40 * 5));
    QCOMPARE(chat.errorText(), QString());
    qInfo("20000 chunks: %lld ms in all, %lld frames, longest frame interval %lld ms, longest GUI pause %lld ms", total,
          frames, longestFrame, longestPause);
    qInfo() << "pauses over 50 ms (ms, characters so far):" << pauses;
    chat.newSession();
  }

  void openHistory_data() {
    QTest::addColumn<bool>("withIndex");
    QTest::newRow("index") << true;
    QTest::newRow("index lost") << false;
  }
  void openHistory() {
    QFETCH(bool, withIndex);
    QTemporaryDir dir;
    {
      // Written directly: saving one by one rewrites the index each time.
      QVERIFY(QDir().mkpath(dir.filePath("AI")));
      std::vector<ai::AiMessage> conversation;
      for (int m = 0; m < 10; ++m) {
        conversation.push_back(ai::AiMessage::user("ISS 今晚什么时候过境？第 " + std::to_string(m) + " 问"));
        conversation.push_back(ai::AiMessage::assistant(std::string(600, 'x')));
      }
      const QByteArray text = QByteArray::fromStdString(ai::AiBridge::messagesToJson(conversation));
      QJsonArray index;
      for (int i = 0; i < 1000; ++i) {
        const QString id = AiHistoryStore::newSessionId();
        QFile f(dir.filePath("AI/" + id + ".json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        index.append(QJsonObject{
            {"id", id}, {"title", "ISS 今晚什么时候过境？第 0 问"}, {"updatedAt", 1.7e9 + i}, {"messageCount", 20}});
      }
      QFile f(dir.filePath("AI/index.json"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QJsonDocument(index).toJson(QJsonDocument::Compact));
    }
    if (!withIndex) QVERIFY(QFile::remove(dir.filePath("AI/index.json")));
    int count = 0;
    // Until the list is whole: with the index lost, the files are read on a worker.
    QBENCHMARK {
      AiHistoryStore store(dir.filePath("AI"), dir.filePath("export"));
      QVERIFY(QTest::qWaitFor([&] { return store.isReady(); }));
      count = store.count();
      if (!withIndex) QFile::remove(dir.filePath("AI/index.json"));  // each round re-lists
    }
    QCOMPARE(count, 1000);
  }

  void markdownOfHostileParagraphs_data() {
    QTest::addColumn<QString>("prose");
    QTest::newRow("20000 [") << QString(20000, QChar('['));
    QTest::newRow("20000 [a](") << QStringLiteral("[a](").repeated(5000);
    QTest::newRow("20000 _a") << QStringLiteral(" _a").repeated(7000);
    QTest::newRow("20000 `") << QStringLiteral("x`").repeated(10000);
  }
  void markdownOfHostileParagraphs() {
    QFETCH(QString, prose);
    QString html;
    QBENCHMARK { html = inlineMarkdownToHtml(prose, "#eee", "#06c"); }
    QVERIFY(!html.isEmpty());
  }
};

QTEST_MAIN(AiStreamBenchTest)
#include "ai_stream_bench_test.moc"
