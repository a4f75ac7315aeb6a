// Whole turns of the assistant, one per provider, as the app runs them: the chat model, the
// streaming transport to a provider on 127.0.0.1 replaying that provider's wire format in
// small pieces, a tool round over the real tracker, satellite list and category stores (the
// tracker loaded from recorded service answers), a confirmed pass reminder, the final
// answer and the conversation file.
#include <QtTest>

#include "app/ai/ai_app_facade_impl.h"
#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_store.h"
#include "app/satellite/tracker_model.h"
#include "chat_fixture.h"
#include "satellite/tracker_fixtures.h"

using namespace velkor::app;
using namespace velkor::test;

namespace {

// The app's stores over recorded services, loaded once for every turn.
struct LiveStores {
  FreshSettings s;
  QTemporaryDir cache;
  TrackerServer services;
  NotificationManager notifications{QDBusConnection(QString()), "org.velkor.test.none"};
  ReminderSettingsStore reminders{*s.defaults};
  BackgroundReminderScheduler scheduler{*s.defaults, notifications};
  SatelliteCategoryManager categories{*s.defaults};
  SatelliteStore list{categories};
  std::unique_ptr<TrackerModel> tracker;
  std::unique_ptr<AiAppFacadeImpl> facade;

  bool load() {
    TrackerEnvironment env;
    env.hosts = services.hosts();
    env.defaults = s.defaults.get();
    env.cacheDirectory = cache.path();
    env.reminderFlags = [this] { return categories.snapshot().reminderFlags; };
    tracker = std::make_unique<TrackerModel>(reminders, notifications, scheduler, env);
    list.configure(tracker.get());
    tracker->start();
    const bool loaded =
        QTest::qWaitFor([this] { return !tracker->isLoadingSatellites() && !tracker->nearbyPasses().empty(); }, 60000);
    facade = std::make_unique<AiAppFacadeImpl>(list, categories, notifications, reminders);
    facade->setModel(tracker.get());
    return loaded && QTest::qWaitFor([this] { return !list.items().isEmpty() && !list.isRebuildPending(); }, 60000);
  }
  // A satellite whose next pass begins at least two minutes from now.
  const SatelliteListItem* upcoming() const {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const SatelliteListItem& row : list.items()) {
      if (row.pass && !row.pass->isCurrentlyVisible && row.pass->aosMs > now + 120'000) return &row;
    }
    return nullptr;
  }
};

LiveStores* stores = nullptr;

// The two rounds of one provider: text, a read-only tool and the reminder; then the answer.
QList<QByteArray> rounds(const QString& protocol, qint32 norad) {
  const QString args = QStringLiteral("{\"satellite\":\"%1\"}").arg(norad);
  const QString answer = QStringLiteral("已设置，AOS 前 5 分钟提醒你。");
  if (protocol == "ANTHROPIC_MESSAGES") {
    return {anStart() + anText(0, "我查一下。") + anTool(1, "toolu_01", "get_satellite_passes", args) +
                anTool(2, "toolu_02", "add_pass_reminder", args) + anStop("tool_use"),
            anStart() + anText(0, answer) + anStop("end_turn")};
  }
  if (protocol == "GEMINI") {
    const QJsonObject a{{"satellite", QString::number(norad)}};
    return {geChunk({geText("我查一下。")}) +
                geChunk({geCall("get_satellite_passes", a), geCall("add_pass_reminder", a)}, "STOP"),
            geChunk({geText(answer)}, "STOP")};
  }
  return {oaText("我查一下。") + oaCall(0, "call_1", "get_satellite_passes", args) +
              oaCall(1, "call_2", "add_pass_reminder", args) + oaFinish("tool_calls"),
          oaText(answer) + oaFinish("stop")};
}

}  // namespace

class AiTurnTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    enterTestMode();
    stores = new LiveStores;
    QVERIFY(stores->load());
    QVERIFY(stores->upcoming());
  }
  void cleanupTestCase() { delete stores; }

  void wholeTurn_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("keyHeader");
    QTest::addColumn<QByteArray>("keyValue");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("OpenAI") << "OPENAI_CHAT" << QByteArray("authorization") << QByteArray("Bearer sk-test")
                            << QByteArray("/v1/chat/completions");
    QTest::newRow("Anthropic") << "ANTHROPIC_MESSAGES" << QByteArray("x-api-key") << QByteArray("sk-test")
                               << QByteArray("/v1/messages");
    QTest::newRow("Gemini") << "GEMINI" << QByteArray("x-goog-api-key") << QByteArray("sk-test")
                            << QByteArray("/v1beta/models/m:streamGenerateContent?alt=sse");
  }
  void wholeTurn() {
    QFETCH(QString, protocol);
    QFETCH(QByteArray, keyHeader);
    QFETCH(QByteArray, keyValue);
    QFETCH(QByteArray, path);
    const SatelliteListItem target = *stores->upcoming();
    if (stores->categories.hasReminder(target.id())) stores->categories.toggleReminder(target.id());
    QTRY_VERIFY(!stores->categories.hasReminder(target.id()));

    ChatFixture f(*stores->facade, protocol);
    QObject::connect(stores->facade.get(), &AiAppFacadeImpl::permissionWarning, f.model.get(),
                     &AiChatModel::setPermissionWarning);
    for (const QByteArray& round : rounds(protocol, target.id())) f.server.enqueue(streamed(round, 5, 1));

    QVERIFY(f.ask(QStringLiteral("%1 下一次过境提醒我").arg(target.name)));
    QTRY_VERIFY_WITH_TIMEOUT(f.model->hasPendingConfirmation(), 10000);
    QCOMPARE(f.model->pendingTitle(), QString("设置过境提醒"));
    f.model->resolveConfirmation(true);
    QVERIFY(f.waitIdle());

    const QList<ChatMessageVM> rows = f.model->messages();
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[0].text, QStringLiteral("%1 下一次过境提醒我").arg(target.name));
    QCOMPARE(rows[1].text, QString("我查一下。"));
    QCOMPARE(rows[2].toolName, QString("get_satellite_passes"));
    QVERIFY2(!rows[2].isError, qPrintable(rows[2].toolSummary));
    QVERIFY(rows[2].card);
    QCOMPARE(rows[2].card->norad, qint64(target.id()));
    QVERIFY(rows[2].card->pass);
    QCOMPARE(rows[3].toolSummary, QString("已为这颗卫星开启过境提醒（AOS 前 5 分钟）"));
    QCOMPARE(rows[4].text, QString("已设置，AOS 前 5 分钟提醒你。"));
    QVERIFY(!rows[4].isStreaming);
    QCOMPARE(f.model->errorText(), QString());
    QTRY_VERIFY(stores->categories.hasReminder(target.id()));
    QTRY_COMPARE(f.model->permissionWarning(), QString("通知权限被拒绝，提醒不会弹出"));

    // Two requests, both with the key, the second carrying both tool results.
    QCOMPARE(f.server.requests.size(), 2);
    for (const RecordedRequest& r : f.server.requests) {
      QCOMPARE(r.target, path);
      QCOMPARE(r.headers.value(keyHeader), keyValue);
    }
    QVERIFY(f.server.requests[1].body.contains("已为这颗卫星开启过境提醒"));
    QVERIFY(f.server.requests[1].body.contains(target.name.toUtf8()));

    // The conversation file holds the whole turn.
    QCOMPARE(f.history->count(), 1);
    QCOMPARE(f.history->sessions().first().messageCount, 5);
    QCOMPARE(f.history->messages(f.model->sessionId()).size(), size_t(5));
    QVERIFY(!f.history->exportMarkdown(f.model->sessionId()).isEmpty());
  }

  // A provider's error in the middle of a stream keeps the text and shows the message.
  void streamErrors_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("message");
    QTest::newRow("OpenAI") << "OPENAI_CHAT" << ProviderServer::fixture("openai_stream_error.sse")
                            << "The server had an error while processing your request.";
    QTest::newRow("Gemini") << "GEMINI" << ProviderServer::fixture("gemini_stream_error.sse")
                            << "Resource has been exhausted";
    QTest::newRow("Anthropic") << "ANTHROPIC_MESSAGES"
                               << QByteArray(anStart() + anText(0, "部分") +
                                             anEvent("error", {{"type", "error"},
                                                               {"error", QJsonObject{{"type", "overloaded_error"},
                                                                                     {"message", "Overloaded"}}}}))
                               << "Overloaded";
  }
  void streamErrors() {
    QFETCH(QString, protocol);
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);
    ChatFixture f(*stores->facade, protocol);
    f.server.enqueue(streamed(stream, 5, 1));
    QVERIFY(f.ask("问题"));
    QVERIFY(f.waitIdle());
    QCOMPARE(f.model->messages().value(1).text, QString("部分"));
    QVERIFY2(f.model->errorText().contains(message), qPrintable(f.model->errorText()));
  }

  // Broken streams of each provider, through the real transport from a provider on
  // 127.0.0.1: a body short of its Content-Length or a chunked body without its last
  // chunk fails as a network error with the text kept; broken chunk framing, which Qt
  // takes for the end, and a stream with no end signal leave an answer shown and stored
  // as possibly incomplete, never as a whole one.
  void brokenStreams_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("fails");
    const QList<std::pair<QString, QByteArray>> providers = {
        {"OPENAI_CHAT", oaText("部分")},
        {"ANTHROPIC_MESSAGES", anStart() + anText(0, "部分")},
        {"GEMINI", geChunk({geText("部分")})},
    };
    using End = ScriptedReply::End;
    for (const auto& [protocol, stream] : providers) {
      const QByteArray name = protocol.toUtf8();
      QTest::newRow(name + " short of Content-Length") << protocol << stream << false << int(End::CloseEarly) << true;
      QTest::newRow(name + " chunked without last chunk") << protocol << stream << true << int(End::CloseEarly) << true;
      QTest::newRow(name + " corrupt chunk size") << protocol << stream << true << int(End::BadChunk) << false;
      QTest::newRow(name + " no end signal") << protocol << stream << true << int(End::Close) << false;
    }
  }
  void brokenStreams() {
    QFETCH(QString, protocol);
    QFETCH(QByteArray, stream);
    QFETCH(bool, chunked);
    QFETCH(int, end);
    QFETCH(bool, fails);
    ChatFixture f(*stores->facade, protocol);
    ScriptedReply reply = streamed(stream, 5, 1);
    reply.chunked = chunked;
    reply.end = ScriptedReply::End(end);
    f.server.enqueue(reply);
    QVERIFY(f.ask("问题"));
    QVERIFY(f.waitIdle());
    const QString shown = f.model->messages().value(1).text;
    if (fails) {
      QCOMPARE(shown, QString("部分"));
      QVERIFY2(f.model->errorText().startsWith("网络不可用："), qPrintable(f.model->errorText()));
      return;
    }
    QCOMPARE(shown, QString("部分\n\n（回答可能不完整：连接提前结束）"));
    QCOMPARE(f.model->errorText(), QString());
    const auto stored = f.history->messages(f.model->sessionId());
    QVERIFY(!stored.empty());
    QCOMPARE(QString::fromStdString(stored.back().text), shown);
  }
};

QTEST_GUILESS_MAIN(AiTurnTest)
#include "ai_turn_test.moc"
