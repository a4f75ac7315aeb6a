// The chat model over a provider on 127.0.0.1 speaking the OpenAI stream: the checks before
// sending, the rows a turn leaves (text around tool rounds, ids that providers repeat),
// stopping, new and opened sessions, confirmations and switched-off tools.
#include <QSignalSpy>
#include <QtTest>

#include "chat_fixture.h"
#include "core/ai/ai_app_facade.h"
#include "core/ai/ai_chat_engine.h"

using namespace velkor::app;
using namespace velkor::test;
namespace ai = velkor::ai;

namespace {

// One satellite with a pass an hour ahead; records the actions asked of it.
class FakeFacade : public ai::AiAppFacade {
 public:
  QStringList actions;
  std::int64_t now = 1'800'000'000'000;
  std::optional<std::string> amsatStatus(std::int32_t) override { return std::nullopt; }
  std::optional<ai::AiAprsSnapshot> aprsSnapshot() override { return ai::AiAprsSnapshot{}; }
  std::optional<ai::AiFt8Snapshot> ft8Snapshot() override { return ai::AiFt8Snapshot{}; }
  std::optional<ai::AiLocationInfo> location() override { return ai::AiLocationInfo{39.9, 116.4, 50}; }
  std::int64_t nowMs() override { return now; }
  std::string performAction(const std::string& action, std::int32_t norad, const std::string& screen) override {
    actions << QString::fromStdString(action + ":" + std::to_string(norad) + ":" + screen);
    return "已为这颗卫星开启过境提醒（AOS 前 5 分钟）";
  }
  std::vector<ai::AiQsoSummary> qsoRecords() override { return {}; }
  std::vector<ai::AiRadioInfo> radios(std::int32_t) override { return {}; }
  std::vector<ai::AiSatelliteInfo> satellites() override {
    ai::AiSatelliteInfo iss;
    iss.norad = 25544;
    iss.name = "ISS (ZARYA)";
    iss.modesCsv = "FM";
    iss.hasPass = true;
    iss.aosMs = now + 3'600'000;
    iss.losMs = now + 4'200'000;
    iss.maxElevationDeg = 45;
    return {iss};
  }
  std::optional<ai::AiTleInfo> tle(std::int32_t) override { return std::nullopt; }
};

QByteArray reminderCall(int index, const QString& id) {
  return oaCall(index, id, "add_pass_reminder", "{\"satellite\":\"25544\"}");
}

}  // namespace

class AiChatModelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { enterTestMode(); }

  void questionsThatAreNotSent() {
    FakeFacade facade;
    ChatFixture f(facade, "OPENAI_CHAT", /*withKey=*/false);
    QSignalSpy sent(f.model.get(), &AiChatModel::sent);
    f.model->setErrorText("旧错误");
    f.model->send(" \n\t ");
    QCOMPARE(f.model->errorText(), QString("旧错误"));

    // Provider and model come first, even without a key.
    AiSettings v = f.settings->settings();
    v.baseUrl = " ";
    f.settings->setSettings(v);
    f.model->send("你好");
    QCOMPARE(f.model->errorText(), AiChatModel::NEEDS_PROVIDER);

    v.baseUrl = f.server.baseUrl() + "/v1";
    f.settings->setSettings(v);
    f.model->send("你好");
    QTRY_COMPARE(f.model->errorText(), AiChatModel::NEEDS_KEY);

    f.secrets.setAvailable(false);
    f.model->send("你好");
    QTRY_VERIFY(f.model->errorText().contains("Secret Service"));
    QCOMPARE(f.model->messageCount(), 0);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(f.server.requests.size(), 0);
  }

  // Text before a tool call stays above it; text after a tool round gets a row of its own.
  void rowsAroundToolRounds() {
    FakeFacade facade;
    ChatFixture f(facade);
    f.server.enqueue(streamed(oaText("我查一下") + oaCall(0, "call_a", "get_utc_time", "{}") + oaFinish("tool_calls")));
    f.server.enqueue(streamed(oaCall(0, "call_b", "get_utc_time", "{}") + oaFinish("tool_calls")));
    f.server.enqueue(streamed(oaText("现在是 **UTC** 时间。") + oaFinish("stop")));
    QSignalSpy sent(f.model.get(), &AiChatModel::sent);
    QVERIFY(f.ask("  现在几点？\n"));
    QCOMPARE(sent.count(), 1);
    QVERIFY(f.waitIdle());
    QCOMPARE(f.rowSummary(),
             QStringList(
                 {"user:现在几点？", "assistant:我查一下", "tool:当前 UTC 时间|get_utc_time|UTC 2027-01-15T08:00:00Z",
                  "tool:当前 UTC 时间|get_utc_time|UTC 2027-01-15T08:00:00Z", "assistant:现在是 **UTC** 时间。"}));
    QCOMPARE(f.model->conversation().size(), size_t(6));
    QCOMPARE(f.history->count(), 1);
    QCOMPARE(f.history->sessions().first().id, f.model->sessionId());
    QCOMPARE(f.server.requests.size(), 3);
  }

  // Providers without call ids make the engine repeat its stand-in ids from round to round:
  // every tool row keeps an id of its own and its own result.
  void repeatedCallIdsKeepTheirOwnRows() {
    FakeFacade facade;
    ChatFixture f(facade);
    f.server.enqueue(streamed(oaCall(0, QString(), "get_utc_time", "{}") + oaFinish("tool_calls")));
    f.server.enqueue(streamed(oaCall(0, QString(), "get_zone_info", "{}") + oaFinish("tool_calls")));
    f.server.enqueue(streamed(oaText("好") + oaFinish("stop")));
    QVERIFY(f.ask("时间和分区"));
    QVERIFY(f.waitIdle());
    const auto& rows = f.model->messages();
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows[1].id != rows[2].id);
    QCOMPARE(rows[1].toolSummary, QString("UTC 2027-01-15T08:00:00Z"));
    QVERIFY2(rows[2].toolSummary != AiChatModel::RUNNING, qPrintable(rows[2].toolSummary));
  }

  // A completion that stops for tools it could not run ends the turn: nothing spins.
  void toolUseCompletionEndsTheTurn() {
    FakeFacade facade;
    ChatFixture f(facade);
    f.server.enqueue(streamed(oaText("嗯") + oaFinish("tool_calls")));
    QVERIFY(f.ask("随便"));
    QVERIFY(f.waitIdle());
    QCOMPARE(f.rowSummary(), QStringList({"user:随便", "assistant:嗯"}));
  }

  void failureKeepsThePartialTextAndShowsTheError() {
    FakeFacade facade;
    ChatFixture f(facade);
    f.server.enqueue(streamed(ProviderServer::fixture("openai_stream_error.sse")));
    QVERIFY(f.ask("问题"));
    QVERIFY(f.waitIdle());
    QCOMPARE(f.rowSummary(), QStringList({"user:问题", "assistant:部分"}));
    QVERIFY2(f.model->errorText().contains("The server had an error"), qPrintable(f.model->errorText()));
    // Only the question reached the stored conversation.
    QCOMPARE(f.history->messages(f.model->sessionId()).size(), size_t(1));
  }

  // Stop ends the turn at once; the engine's later cancellation report changes nothing,
  // and the conversation so far is stored under the session's id.
  void stopEndsTheTurnAtOnce() {
    FakeFacade facade;
    ChatFixture f(facade);
    ScriptedReply stall = streamed(oaText("一半"));
    stall.end = ScriptedReply::End::Stall;
    f.server.enqueue(stall);
    QVERIFY(f.ask("长问题"));
    QTRY_COMPARE(f.model->messages().value(1).text, QString("一半"));
    f.model->stop();
    QVERIFY(!f.model->isStreaming());
    QCOMPARE(f.rowSummary(), QStringList({"user:长问题", "assistant:一半"}));
    QTest::qWait(50);
    QCOMPARE(f.model->errorText(), QString());
    QCOMPARE(f.rowSummary(), QStringList({"user:长问题", "assistant:一半"}));
    QCOMPARE(f.history->messages(f.model->sessionId()).size(), size_t(1));
  }

  // A confirmation still waiting when the turn ends is answered as skipped: the reminder of
  // a stopped turn is never set, however the user answers later.
  void pendingConfirmationIsSkippedWithItsTurn_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("stop") << "stop";
    QTest::newRow("new session") << "new";
    QTest::newRow("open session") << "load";
  }
  void pendingConfirmationIsSkippedWithItsTurn() {
    QFETCH(QString, how);
    FakeFacade facade;
    ChatFixture f(facade);
    f.server.enqueue(streamed(reminderCall(0, "call_r") + oaFinish("tool_calls")));
    QVERIFY(f.ask("提醒我 ISS"));
    QTRY_VERIFY(f.model->hasPendingConfirmation());
    QCOMPARE(f.model->pendingTitle(), QString("设置过境提醒"));
    const QString oldId = f.model->sessionId();
    if (how == "stop") f.model->stop();
    if (how == "new") f.model->newSession();
    if (how == "load") f.model->loadSession(oldId);
    QVERIFY(!f.model->hasPendingConfirmation());
    f.model->resolveConfirmation(true);
    QTest::qWait(50);
    QVERIFY(facade.actions.isEmpty());
    QVERIFY(!f.model->isStreaming());
    QCOMPARE(f.server.requests.size(), 1);
    // The stopped turn's question is kept under its own session either way.
    QCOMPARE(f.history->messages(oldId).size(), size_t(1));
    if (how == "new") {
      QVERIFY(f.model->sessionId() != oldId);
      QCOMPARE(f.model->messageCount(), 0);
    }
  }

  void confirmedSideEffectRunsOnce() {
    FakeFacade facade;
    ChatFixture f(facade);
    f.server.enqueue(streamed(reminderCall(0, "call_r") + oaFinish("tool_calls")));
    f.server.enqueue(streamed(oaText("已设置。") + oaFinish("stop")));
    QVERIFY(f.ask("提醒我 ISS"));
    QTRY_VERIFY(f.model->hasPendingConfirmation());
    QCOMPARE(f.rowSummary().value(1), QString("tool:设置过境提醒|add_pass_reminder|执行中…"));
    f.model->resolveConfirmation(true);
    f.model->resolveConfirmation(true);
    QVERIFY(f.waitIdle());
    QCOMPARE(facade.actions, QStringList{"add_pass_reminder:25544:"});
    QCOMPARE(f.rowSummary().value(1),
             QString("tool:设置过境提醒|add_pass_reminder|已为这颗卫星开启过境提醒（AOS 前 5 分钟）"));
  }

  void skippedSideEffectTellsTheModel() {
    FakeFacade facade;
    ChatFixture f(facade);
    f.server.enqueue(streamed(reminderCall(0, "call_r") + oaFinish("tool_calls")));
    f.server.enqueue(streamed(oaText("好的，不设置。") + oaFinish("stop")));
    QVERIFY(f.ask("提醒我 ISS"));
    QTRY_VERIFY(f.model->hasPendingConfirmation());
    f.model->resolveConfirmation(false);
    QVERIFY(f.waitIdle());
    QVERIFY(facade.actions.isEmpty());
    const ChatMessageVM tool = f.model->messages().value(1);
    QCOMPARE(tool.toolSummary, QString("已取消"));
    QVERIFY(tool.isError);
    QVERIFY(!tool.card);
    QVERIFY(f.server.requests.value(1).body.contains("用户拒绝执行该操作"));
  }

  // Without confirmation the tool runs at once; a tool switched off is refused by the host
  // even when the model names it.
  void settingsDecideWhatRuns() {
    FakeFacade facade;
    ChatFixture f(facade);
    AiSettings v = f.settings->settings();
    v.confirmSideEffects = false;
    v.disabledTools = {"get_utc_time"};
    f.settings->setSettings(v);
    f.server.enqueue(
        streamed(reminderCall(0, "call_r") + oaCall(1, "call_t", "get_utc_time", "{}") + oaFinish("tool_calls")));
    f.server.enqueue(streamed(oaText("完成") + oaFinish("stop")));
    QVERIFY(f.ask("提醒我 ISS，再告诉我时间"));
    QVERIFY(f.waitIdle());
    QCOMPARE(facade.actions.size(), 1);
    QCOMPARE(f.model->messages().value(2).toolSummary, QString("已关闭"));
    QVERIFY(!f.server.requests.first().body.contains("\"get_utc_time\""));
  }

  // Opening a stored session rebuilds the rows from its messages; a damaged file is set
  // aside and said so.
  void openedSessionsAndDamagedFiles() {
    FakeFacade facade;
    ChatFixture f(facade);
    const QString id = AiHistoryStore::newSessionId();
    std::vector<ai::AiMessage> stored = {ai::AiMessage::user("Q"), ai::AiMessage::assistant(""),
                                         ai::AiMessage::toolResult("c", "get_utc_time", "结果", false),
                                         ai::AiMessage::user(std::string(ai::AiChatEngine::ROUND_LIMIT_INSTRUCTION)),
                                         ai::AiMessage::assistant("A")};
    QVERIFY(f.history->save(id, stored));
    f.model->setErrorText("旧");
    f.model->loadSession(id);
    QCOMPARE(f.model->sessionId(), id);
    QCOMPARE(f.rowSummary(), QStringList({"user:Q", "assistant:", "tool:结果||",
                                          "user:" + QString::fromUtf8(ai::AiChatEngine::ROUND_LIMIT_INSTRUCTION.data()),
                                          "assistant:A"}));
    QCOMPARE(f.model->errorText(), QString());

    QFile file(f.history->directory() + "/" + id + ".json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[{\"role\":\"USER\",\"text\":\"trunc");
    file.close();
    f.model->loadSession(id);
    QCOMPARE(f.model->messageCount(), 0);
    QVERIFY(f.model->errorText().contains("已损坏"));
    QVERIFY(!QFile::exists(file.fileName()));
    QCOMPARE(QDir(f.history->directory()).entryList({id + ".json.damaged-*"}).size(), 1);
  }

  // Events that arrive after the model is gone change nothing and do not fail.
  void eventsAfterTheModelIsGone() {
    FakeFacade facade;
    ChatFixture f(facade);
    ScriptedReply slow = streamed(oaText("迟到的文字") + oaFinish("stop"), 4, 5);
    f.server.enqueue(slow);
    QVERIFY(f.ask("问"));
    f.model.reset();
    QTest::qWait(300);
    QCOMPARE(f.history->count(), 0);
  }
};

QTEST_GUILESS_MAIN(AiChatModelTest)
#include "ai_chat_model_test.moc"
