/*
 * Drives AiChatEngine through whole chat turns with scripted parts in place of the network, the UI
 * and the tools. FakeTransport records each outgoing request and keeps the engine's stream
 * listener, so a test can feed response bytes in pieces and then complete or fail the stream.
 * Recorder logs every report and counts terminal reports, because a turn must end exactly once.
 * FakeHost offers tool specs and either answers a call at once or parks its callback for the test
 * to answer later, in any order. Each test starts the engine first and then feeds the stream;
 * every tool round shows up as a further entry in the transport's request list.
 */
#include "core/ai/ai_chat_engine.h"

#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "core/ai/json.h"
#include "core/shared/text/text.h"

namespace velkor::ai {
namespace {

namespace text = velkor::shared::text;

// ---- Fakes -----------------------------------------------------------------------------

struct FakeHandle : AiRequestHandle {
  // Counts cancel calls, so tests can check that an error, a cancel or the engine's destruction
  // stops the request exactly once.
  int cancels = 0;
  void cancel() override { ++cancels; }
};

// Each start appends to three parallel vectors, so index i of requests, listeners and handles all
// belong to the i-th request; tests mostly act on the latest through back().
struct FakeTransport : AiStreamTransport {
  std::vector<AiHttpRequest> requests;
  std::vector<std::shared_ptr<AiStreamListener>> listeners;
  std::vector<std::shared_ptr<FakeHandle>> handles;

  // Returns the handle it stored, so any cancel the engine makes on it is visible through handles.
  std::shared_ptr<AiRequestHandle> start(const AiHttpRequest& request,
                                         std::shared_ptr<AiStreamListener> listener) override {
    requests.push_back(request);
    listeners.push_back(std::move(listener));
    handles.push_back(std::make_shared<FakeHandle>());
    return handles.back();
  }
  // Listener of the most recent request; calling it before any start uses back() on an empty
  // vector.
  AiStreamListener& last() { return *listeners.back(); }
  // Streams a whole body in small pieces and completes.
  void respond(const std::string& body, std::size_t step = 7) {
    // Holds its own shared_ptr, so the listener stays alive even if the engine drops it partway
    // through the stream.
    auto listener = listeners.back();
    // Cuts at fixed byte offsets: with the default step of 7, a 20-byte body arrives as pieces of
    // 7, 7 and 6 bytes (substr clamps the last one). SSE lines and multi-byte UTF-8 characters are
    // split across chunks, so the engine must buffer them.
    for (std::size_t i = 0; i < body.size(); i += step) listener->onChunk(body.substr(i, step));
    // Sent even after the engine has failed the turn, which lets tests check that late reports are
    // ignored.
    listener->onCompleted();
  }
};

// text accumulates assistant deltas; every other callback appends a tagged line to log in arrival
// order, and tests compare that log whole.
struct Recorder : AiChatListener {
  std::vector<std::string> log;
  std::vector<AiMessage> completed;
  std::optional<AiStopReason> stop;
  std::vector<AiError> errors;
  std::string text;

  void onAssistantDelta(const std::string& t) override { text += t; }
  void onReasoningDelta(const std::string& t) override { log.push_back("reasoning:" + t); }
  void onToolStarted(const std::string& id, const std::string& name, const std::string& title) override {
    log.push_back("started:" + id + "/" + name + "/" + title);
  }
  // The unnamed last parameter is ignored, so it never appears in the finished line.
  void onToolFinished(const std::string& id, const std::string& name, const std::string& title,
                      const std::string& summary, bool isError, const std::string&) override {
    log.push_back("finished:" + id + "/" + name + "/" + title + "/" + summary + (isError ? "/error" : ""));
  }
  void onUsage(std::int32_t in, std::int32_t out) override {
    log.push_back("usage:" + std::to_string(in) + "/" + std::to_string(out));
  }
  void onTurnCompleted(const std::vector<AiMessage>& messages, AiStopReason s) override {
    completed = messages;
    stop = s;
    log.push_back("completed");
  }
  void onFailed(const AiError& error) override {
    errors.push_back(error);
    log.push_back("failed");
  }
  // Completions plus failures; every turn must produce exactly one of these, so most tests expect
  // 1 here.
  int terminals() const { return static_cast<int>(std::count(log.begin(), log.end(), "completed") + errors.size()); }
};

// Offers toolSpecs through specs() and records every executed call in order.
struct FakeHost : AiToolHost {
  std::vector<AiToolSpec> toolSpecs;
  bool answerAtOnce = true;
  std::vector<AiToolCall> executed;
  std::vector<std::function<void(const AiToolResult&)>> waiting;
  std::map<std::string, std::string> answers;  // name -> model text

  std::vector<AiToolSpec> specs() override { return toolSpecs; }
  void execute(const AiToolCall& call, std::function<void(const AiToolResult&)> callback) override {
    executed.push_back(call);
    // Result text is the answer configured for the tool name, or "ok:" followed by the arguments,
    // so a call with "{}" gets "ok:{}"; the summary is fixed and the error flag is false.
    AiToolResult result{answers.count(call.name) ? answers[call.name] : "ok:" + call.argsJson, "摘要", false, ""};
    // With answerAtOnce the callback runs inside execute, re-entering the engine; otherwise the
    // callback is parked in waiting, in call order, for the test to invoke.
    if (answerAtOnce) {
      callback(result);
    } else {
      waiting.push_back(std::move(callback));
    }
  }
  void add(std::string name, AiToolRisk risk) {
    // The title is "标题" followed by the name, which is why the recorder's lines read like
    // "started:c1/a/标题a".
    toolSpecs.push_back({name, "标题" + name, "d", R"({"type":"object","properties":{}})", risk, false});
  }
};

// Smallest config the engine accepts: an https base URL and model "m", with every other field at
// its default.
AiConfig config(AiProtocol protocol = AiProtocol::OPENAI_CHAT) {
  AiConfig c;
  c.protocol = protocol;
  c.baseUrl = "https://llm.example.org/v1";
  c.model = "m";
  return c;
}

// One OpenAI-chat SSE event: a "data: " line with a single choice, ended by a blank line. finish
// defaults to the JSON literal null; callers pass a quoted string such as "\"stop\"" for a reason.
std::string chunk(const std::string& deltaJson, const std::string& finish = "null") {
  return "data: {\"choices\":[{\"index\":0,\"delta\":" + deltaJson + ",\"finish_reason\":" + finish + "}]}\n\n";
}

std::string textReply(const std::string& text) {
  // A complete one-message answer: content, finish reason stop, then [DONE]. text is pasted in
  // unescaped, so it must already be valid inside a JSON string.
  return chunk("{\"content\":\"" + text + "\"}", "\"stop\"") + "data: [DONE]\n\n";
}

// One streamed tool_calls piece. An empty name or id is left out, so later pieces can carry only
// more arguments; arguments are always present, even when empty.
std::string toolCall(int index, const std::string& id, const std::string& name, const std::string& args) {
  Json call = Json::object();
  Json fn = Json::object();
  if (!name.empty()) fn.asObj()->put("name", name);
  fn.asObj()->put("arguments", args);
  call.asObj()->put("index", index);
  if (!id.empty()) call.asObj()->put("id", id);
  call.asObj()->put("function", fn);
  Json calls = Json::array();
  calls.asArr()->add(call);
  Json delta = Json::object();
  delta.asObj()->put("tool_calls", calls);
  return chunk(delta.stringify());
}

// Empty delta whose finish reason is tool_calls: this ends the round and makes the engine run the
// collected calls.
std::string toolsFinished() { return chunk("{}", "\"tool_calls\""); }

// Each test gets a new transport, recorder and host; the engine starts without a tool router.
struct EngineTest : ::testing::Test {
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  std::unique_ptr<AiChatEngine> engine = std::make_unique<AiChatEngine>(transport, recorder);

  void start(const AiConfig& c = config(), const std::string& key = "sk-1",
             std::vector<AiMessage> messages = {AiMessage::user("问")}, bool withHost = true) {
    // withHost false passes nullptr, so the request offers no tools.
    engine->start(c, key, std::move(messages), withHost ? host : nullptr);
  }
  // Parses the body of the latest request and dereferences the result unchecked, so a body that is
  // not JSON would crash the test.
  Json lastBody() const { return *Json::parse(transport->requests.back().body); }
};

// ---- Configuration and requests ---------------------------------------------------------

TEST_F(EngineTest, MissingSettingsAndCleartextAreRefusedBeforeSending) {
  struct Case {
    std::string base;
    std::string model;
    std::string key;
    bool allowCleartext;
    std::string message;  // empty: the request goes out
  };
  const Case cases[] = {
      {"https://h/v1", " ", "k", false, "请先在「AI 设置」里填写 Base URL 与模型"},
      {"  ", "m", "k", false, "请先在「AI 设置」里填写 Base URL 与模型"},
      {"https://h/v1", "m", "   ", false, "请先在「AI 设置」里填写 API Key"},
      {"http://api.example.com/v1", "m", "k", true, "明文 HTTP 只允许连接本机或内网地址，api.example.com 请改用 HTTPS"},
      {"http://192.168.1.5:8080/v1", "m", "k", false,
       "Base URL 使用明文 HTTP：请改用 HTTPS，或在「AI 设置」中允许 HTTP（仅限本机或内网地址）"},
      {"HTTP://8.8.8.8/v1", "m", "k", true, "明文 HTTP 只允许连接本机或内网地址，8.8.8.8 请改用 HTTPS"},
      {"http://192.168.1.5:8080/v1", "m", "k", true, ""},
      {"http://localhost:11434/v1", "m", "k", true, ""},
      {"http://[::1]:8000/v1", "m", "k", true, ""},
      {"http://user@10.0.0.2/v1", "m", "k", true, ""},
      {"https://api.example.com/v1", "m", "k", false, ""},
  };
  for (const auto& c : cases) {
    auto t = std::make_shared<FakeTransport>();
    auto r = std::make_shared<Recorder>();
    // A fresh transport, recorder and engine per case keep request and error counts from adding up
    // across cases.
    AiChatEngine e(t, r);
    AiConfig cfg = config();
    cfg.baseUrl = c.base;
    cfg.model = c.model;
    cfg.allowCleartext = c.allowCleartext;
    e.start(cfg, c.key, {AiMessage::user("q")}, nullptr);
    if (c.message.empty()) {
      EXPECT_EQ(t->requests.size(), 1u) << c.base;
      EXPECT_TRUE(r->errors.empty()) << c.base;
    } else {
      EXPECT_TRUE(t->requests.empty()) << c.base;
      ASSERT_EQ(r->errors.size(), 1u) << c.base;
      // Compared as a whole: noConfig kind with the exact message, and no request sent.
      EXPECT_EQ(r->errors[0], AiError::noConfig(c.message));
    }
  }
}

TEST_F(EngineTest, HeadersPerProtocolWithTrimmedKey) {
  // Headers are compared as ordered vectors, so their order is part of what is checked.
  const std::vector<std::pair<AiProtocol, std::vector<std::pair<std::string, std::string>>>> cases = {
      {AiProtocol::OPENAI_CHAT,
       {{"Authorization", "Bearer sk-1"}, {"Content-Type", "application/json"}, {"Accept", "text/event-stream"}}},
      {AiProtocol::ANTHROPIC_MESSAGES,
       {{"x-api-key", "sk-1"},
        {"anthropic-version", "2023-06-01"},
        {"Content-Type", "application/json"},
        {"Accept", "text/event-stream"}}},
      {AiProtocol::GEMINI,
       {{"x-goog-api-key", "sk-1"}, {"Content-Type", "application/json"}, {"Accept", "text/event-stream"}}},
  };
  for (const auto& [protocol, headers] : cases) {
    // The fixture engine is started once per protocol, adding one request each time; the key
    // padded with spaces and a newline must reach the headers as "sk-1".
    start(config(protocol), "  sk-1 \n");
    const AiHttpRequest& request = transport->requests.back();
    EXPECT_EQ(request.headers, headers);
    // The URL must equal the config's endpoint() for that protocol; the 120-second timeout and the
    // stream flag are the same for all three.
    EXPECT_EQ(request.url, config(protocol).endpoint());
    EXPECT_EQ(request.timeoutSeconds, 120);
    EXPECT_TRUE(request.stream);
    // The text form never shows the key or the conversation.
    const std::string shown = toString(request);
    EXPECT_EQ(shown.find("sk-1"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("问"), std::string::npos) << shown;
    // Secret header values are masked as "=***" rather than dropped.
    EXPECT_NE(shown.find("=***"), std::string::npos);
  }
}

TEST_F(EngineTest, ToolsOfferedFollowTheRouterAndDisabledNames) {
  host->add("a", AiToolRisk::READ_ONLY);
  host->add("b", AiToolRisk::READ_ONLY);
  host->add("c", AiToolRisk::READ_ONLY);
  std::string routedText;
  // The router gets the text of the conversation and returns the tool names it suggests.
  engine = std::make_unique<AiChatEngine>(transport, recorder, [&](const std::string& text) {
    routedText = text;
    return std::vector<std::string>{"a", "b"};
  });
  AiConfig c = config();
  c.disabledTools = "b";
  // The router sees only the last user message ("last"). The offered set is its suggestion {a, b}
  // minus disabledTools "b", which leaves only a.
  start(c, "k", {AiMessage::user("first"), AiMessage::assistant("x"), AiMessage::user("last")});
  EXPECT_EQ(routedText, "last");
  const Json body = lastBody();
  const Json::Arr* tools = body.asObj()->getArr("tools");
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->list.size(), 1u);
  EXPECT_EQ(*tools->list[0].asObj()->getObj("function")->getStr("name"), "a");
  // No router suggestion: every enabled tool; no host: no tools at all.
  engine = std::make_unique<AiChatEngine>(transport, recorder,
                                          [](const std::string&) { return std::vector<std::string>{}; });
  // An empty suggestion offers every enabled tool: a and c, since b stays disabled.
  start(c);
  EXPECT_EQ(lastBody().asObj()->getArr("tools")->list.size(), 2u);
  start(c, "k", {AiMessage::user("q")}, false);
  // Without a host the "tools" key is left out entirely, not sent empty.
  EXPECT_EQ(lastBody().asObj()->get("tools"), nullptr);
}

// ---- Streaming ---------------------------------------------------------------------------

// A response that stops with no end signal still completes the turn with END_TURN, but
// its answer says it may be incomplete, on screen and in the stored conversation; "[DONE]"
// (or a finish reason) is such a signal.
TEST_F(EngineTest, TextWithoutFinishCompletesMarkedAsPossiblyIncomplete) {
  // Expected answer when the stream ends without a signal: the text followed by a note appended
  // after a blank line.
  const std::string cutShort = "你好\n\n（回答可能不完整：连接提前结束）";
  struct Case {
    AiProtocol protocol;
    std::string body;
    std::string answer;
  };
  // OpenAI with no finish and no [DONE]; OpenAI with [DONE] only; Gemini with no finishReason;
  // Anthropic without and then with a message_delta stop_reason.
  const Case cases[] = {
      {AiProtocol::OPENAI_CHAT, chunk("{\"content\":\"你\"}") + chunk("{\"content\":\"好\"}"), cutShort},
      {AiProtocol::OPENAI_CHAT, chunk("{\"content\":\"你好\"}") + "data: [DONE]\n\n", "你好"},
      {AiProtocol::GEMINI, "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"你好\"}]}}]}\n\n", cutShort},
      {AiProtocol::ANTHROPIC_MESSAGES,
       "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
       "\"delta\":{\"type\":\"text_delta\",\"text\":\"你好\"}}\n\n",
       cutShort},
      {AiProtocol::ANTHROPIC_MESSAGES,
       "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
       "\"delta\":{\"type\":\"text_delta\",\"text\":\"你好\"}}\n\n"
       "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}\n\n",
       "你好"},
  };
  for (const Case& c : cases) {
    auto r = std::make_shared<Recorder>();
    // Every case shares the fixture transport; respond always uses the latest listener, which
    // belongs to this case's engine.
    AiChatEngine e(transport, r);
    e.start(config(c.protocol), "sk-1", {AiMessage::user("问")}, nullptr);
    transport->respond(c.body);
    EXPECT_EQ(r->text, c.answer) << c.body;
    ASSERT_EQ(r->stop, AiStopReason::END_TURN);
    ASSERT_EQ(r->completed.size(), 2u);
    AiMessage answer = AiMessage::assistant(c.answer);
    // Gemini's turn as it came, which is without the mark.
    if (c.protocol == AiProtocol::GEMINI) answer.partsJson = R"([{"text":"你好"}])";
    EXPECT_EQ(r->completed[1], answer);
    // After completion the engine's history is exactly what the listener received: the user
    // message and the answer.
    EXPECT_EQ(e.messages(), r->completed);
    EXPECT_EQ(r->terminals(), 1);
  }
}

TEST_F(EngineTest, GarbageBodiesNeverCompleteTheTurn) {
  // Malformed JSON, an empty body, comment lines only, event lines without data, a lone [DONE] and
  // an HTML page. Each must fail with PARSE; a lone [DONE] fails because no content came before
  // it.
  const std::string bodies[] = {
      "data: {not json\n\n", "",
      ":\n:\n:\n",           "event: message\n\nevent:\n\n",
      "data: [DONE]\n\n",    "<html><body>Gateway portal</body></html>",
  };
  for (const auto& body : bodies) {
    auto r = std::make_shared<Recorder>();
    AiChatEngine e(transport, r);
    e.start(config(), "k", {AiMessage::user("q")}, nullptr);
    transport->respond(body);
    ASSERT_EQ(r->errors.size(), 1u) << body;
    EXPECT_EQ(r->errors[0].kind, AiErrorKind::PARSE) << body;
    EXPECT_TRUE(r->completed.empty());
  }
}

TEST_F(EngineTest, DoneInTheMiddleDoesNotEndTheTurnEarly) {
  start();
  // A [DONE] followed by more data does not stop reading; both pieces of content are joined into
  // "ab".
  transport->respond(chunk("{\"content\":\"a\"}") + "data: [DONE]\n\n" + chunk("{\"content\":\"b\"}", "\"stop\""));
  EXPECT_EQ(recorder->completed.back().text, "ab");
}

TEST_F(EngineTest, AnOverlongLineFailsTheTurnAndStopsTheRequest) {
  start();
  // Opens a data line and never ends it. The loop then adds 1 KiB pieces, up to 17 MiB, stopping
  // at the first error, so the engine's line limit must lie below that.
  transport->last().onChunk("data: {\"choices\":[{\"delta\":{\"content\":\"");
  const std::string kb(1024, 'x');
  for (int i = 0; i < 17 * 1024 && recorder->errors.empty(); ++i) transport->last().onChunk(kb);
  ASSERT_EQ(recorder->errors.size(), 1u);
  EXPECT_EQ(recorder->errors[0].kind, AiErrorKind::PARSE);
  // The failure cancels the request exactly once.
  EXPECT_EQ(transport->handles.back()->cancels, 1);
  // A completion arriving after the failure must not add a second terminal report.
  transport->last().onCompleted();
  EXPECT_EQ(recorder->terminals(), 1);
}

TEST_F(EngineTest, ProviderErrorsFailOnceWithoutAnAnswer) {
  start();
  transport->last().onChunk(chunk("{\"content\":\"part\"}"));
  // An error event followed in the same chunk by more content.
  transport->last().onChunk("data: {\"error\":{\"message\":\"overloaded\",\"code\":503}}\n\n" +
                            chunk("{\"content\":\"late\"}"));
  ASSERT_EQ(recorder->errors.size(), 1u);
  // The error carries kind SERVER, the provider's message and its code 503.
  EXPECT_EQ(recorder->errors[0], (AiError{AiErrorKind::SERVER, "overloaded", true, 503}));
  EXPECT_EQ(transport->handles.back()->cancels, 1);
  // Content after the error is still forwarded as text, although the turn has already failed.
  EXPECT_EQ(recorder->text, "partlate");  // events after the error are still reported
  transport->last().onCompleted();
  transport->last().onFailed(AiError::cancelled());
  EXPECT_EQ(recorder->terminals(), 1);
  // A failed turn keeps only the user message; the partial text is not stored.
  EXPECT_EQ(engine->messages().size(), 1u);  // no assistant message

  auto r = std::make_shared<Recorder>();
  AiChatEngine e(transport, r);
  e.start(config(), "k", {AiMessage::user("q")}, nullptr);
  // An HTTP 401 failure whose body holds a JSON error; displayText wraps the provider's message in
  // the authentication text.
  transport->last().onFailed(AiError::fromHttp(401, R"({"error":{"message":"bad key"}})"));
  ASSERT_EQ(r->errors.size(), 1u);
  EXPECT_EQ(r->errors[0].displayText(), "认证失败：bad key（请检查 API Key）");
}

// A provider that quotes the request back must not put the key on screen, whether the
// quote comes in the error body or inside the stream, plain or percent-encoded.
TEST_F(EngineTest, ErrorTextsNeverShowTheKey) {
  // The slash in the key lets the second case check the percent-encoded form, "%2F".
  const std::string key = "sk-SECRET/42";
  const std::vector<std::function<void(AiStreamListener&)>> failures = {
      [&](AiStreamListener& l) {
        l.onFailed(AiError::fromHttp(401, R"({"error":{"message":"Incorrect API key provided: )" + key + R"("}})"));
      },
      [&](AiStreamListener& l) { l.onFailed(AiError::fromHttp(400, "bad request ?key=sk-SECRET%2F42 rejected")); },
      [&](AiStreamListener& l) {
        l.onChunk("data: {\"error\":{\"message\":\"key " + key + " revoked\",\"code\":403}}\n\n");
      },
  };
  for (const auto& fail : failures) {
    auto r = std::make_shared<Recorder>();
    AiChatEngine e(transport, r);
    // The key is given padded with spaces; the trimmed key is what must be found and hidden in
    // error texts.
    e.start(config(), "  " + key + " ", {AiMessage::user("q")}, nullptr);
    fail(transport->last());
    ASSERT_EQ(r->errors.size(), 1u);
    const std::string shown = r->errors[0].displayText();
    EXPECT_EQ(shown.find("SECRET"), std::string::npos) << shown;
    // Each hidden key is replaced with "***" rather than removed.
    EXPECT_NE(shown.find("***"), std::string::npos) << shown;
  }
}

// The provider's message is cut to its limit before the engine sees it; no piece of the key
// left at the cut, nor one the provider shortened itself, reaches the screen.
TEST_F(EngineTest, ErrorTextsNeverShowAPieceOfTheKey) {
  const std::string key = "sk-VLKTEST-a1b2c3d4e5f6g7h8";
  // Moves the key one byte at a time through lead lengths 180 to 200, so wherever the message
  // limit cuts, it can leave a different partial key at the end.
  for (std::size_t lead = 180; lead <= 200; ++lead) {
    const std::string body = R"({"error":{"message":")" + std::string(lead, 'x') + " " + key + R"( is invalid"}})";
    auto r = std::make_shared<Recorder>();
    AiChatEngine e(transport, r);
    e.start(config(), key, {AiMessage::user("q")}, nullptr);
    transport->last().onFailed(AiError::fromHttp(401, body));
    ASSERT_EQ(r->errors.size(), 1u);
    const std::string shown = r->errors[0].displayText();
    // Checks every window of SECRET_FRAGMENT_BYTES bytes in the key; none may appear in the shown
    // text.
    for (std::size_t i = 0; i + text::SECRET_FRAGMENT_BYTES <= key.size(); ++i) {
      ASSERT_EQ(shown.find(key.substr(i, text::SECRET_FRAGMENT_BYTES)), std::string::npos) << lead << ": " << shown;
    }
  }
  auto r = std::make_shared<Recorder>();
  AiChatEngine e(transport, r);
  e.start(config(), key, {AiMessage::user("q")}, nullptr);
  // The provider's own mask: the key prefix "sk-VLKT" becomes "***", which together with the
  // provider's "****" gives seven stars, and the 4-byte tail "g7h8" is kept.
  transport->last().onFailed(AiError::fromHttp(401, R"({"error":{"message":"Incorrect key sk-VLKT****g7h8"}})"));
  ASSERT_EQ(r->errors.size(), 1u);
  EXPECT_EQ(r->errors[0].message, "Incorrect key *******g7h8");
}

// ---- Tool rounds -------------------------------------------------------------------------

TEST_F(EngineTest, SequentialRoundReportsEachResultThenAsksAgain) {
  host->add("get_utc_time", AiToolRisk::READ_ONLY);
  host->add("add_pass_reminder", AiToolRisk::SIDE_EFFECT);
  // Callbacks are parked, so the test decides when each call is answered.
  host->answerAtOnce = false;
  start();
  // A read-only call followed by a side-effect call, which makes the round run its calls one after
  // another.
  transport->respond(toolCall(0, "c1", "get_utc_time", "") + toolCall(1, "c2", "add_pass_reminder", "{\"n\":1}") +
                     toolsFinished());
  ASSERT_EQ(host->executed.size(), 1u);  // one after another
  // Empty arguments are normalized to "{}" before execution.
  EXPECT_EQ(host->executed[0], (AiToolCall{"c1", "get_utc_time", "{}"}));
  // Answering the first call makes the engine issue the second right away, inside this callback.
  host->waiting[0]({"12:00", "时间", false, ""});
  ASSERT_EQ(host->executed.size(), 2u);
  host->waiting[1]({"refused", "拒绝", true, ""});
  // Only after both calls are answered does the engine send the follow-up request.
  ASSERT_EQ(transport->requests.size(), 2u);
  // Both calls are reported as started before either finishes; the finished lines then follow in
  // call order, and an error result is tagged "/error".
  const std::vector<std::string> expectedLog = {"started:c1/get_utc_time/标题get_utc_time",
                                                "started:c2/add_pass_reminder/标题add_pass_reminder",
                                                "finished:c1/get_utc_time/标题get_utc_time/时间",
                                                "finished:c2/add_pass_reminder/标题add_pass_reminder/拒绝/error"};
  EXPECT_EQ(recorder->log, expectedLog);
  const auto& m = engine->messages();
  // User, assistant with the two calls, then one result per call.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[2], AiMessage::toolResult("c1", "get_utc_time", "12:00", false));
  // An error result is stored with the "[错误] " prefix and its error flag set.
  EXPECT_EQ(m[3], AiMessage::toolResult("c2", "add_pass_reminder", "[错误] refused", true));
  transport->respond(textReply("好了"));
  EXPECT_EQ(recorder->stop, AiStopReason::END_TURN);
  // The stored four messages plus the final answer give five.
  EXPECT_EQ(recorder->completed.size(), 5u);
}

// Thinking models sign their function-call parts; the next request of the turn carries
// each such part back exactly as it came, unknown fields included, and an unsigned call is
// written as usual.
TEST_F(EngineTest, GeminiSignedCallPartsGoBackUnchanged) {
  host->add("get_utc_time", AiToolRisk::READ_ONLY);
  host->add("get_zone_info", AiToolRisk::READ_ONLY);
  start(config(AiProtocol::GEMINI));
  // Carries a signature and an unknown field "x-new"; the follow-up body must contain this part
  // byte for byte, so key order and unknown values are kept.
  const std::string signedPart =
      R"({"functionCall":{"name":"get_utc_time","args":{},"id":"fc-1"},"thoughtSignature":"c2lnbmVkLzE=","x-new":[1,{"a":null}]})";
  transport->respond(R"(data: {"candidates":[{"content":{"role":"model","parts":[{"text":"查一下"},)" + signedPart +
                     R"(,{"functionCall":{"name":"get_zone_info","args":{"lat":1.5}}}]},"finishReason":"STOP"}]})"
                     "\n\n");
  // A STOP finishReason with function calls in the parts still runs the round and sends a
  // follow-up.
  ASSERT_EQ(transport->requests.size(), 2u);
  const Json body = lastBody();
  const Json::Arr* contents = body.asObj()->getArr("contents");
  ASSERT_NE(contents, nullptr);
  // The user message, the model's turn and the function responses.
  ASSERT_EQ(contents->list.size(), 3u);
  const Json::Arr* parts = contents->list[1].asObj()->getArr("parts");
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->list.size(), 3u);
  EXPECT_EQ(parts->list[0].stringify(), R"({"text":"查一下"})");
  EXPECT_EQ(parts->list[1].stringify(), signedPart);
  // An unsigned call is rewritten in the engine's own form, which here matches what came in.
  EXPECT_EQ(parts->list[2].stringify(), R"({"functionCall":{"name":"get_zone_info","args":{"lat":1.5}}})");
}

// A thinking model signs a text part and a thought before its call: the next request of the
// turn carries the model's turn part for part as it came, streamed plain text joined into one.
TEST_F(EngineTest, GeminiThinkingTurnGoesBackPartForPart) {
  host->add("get_utc_time", AiToolRisk::READ_ONLY);
  start(config(AiProtocol::GEMINI));
  const std::string thought = R"({"text":"先想想","thought":true,"thoughtSignature":"dGhvdWdodA=="})";
  const std::string signedText = R"({"text":"我来查","thoughtSignature":"dGV4dC8x","x-new":{"k":[true]}})";
  const std::string call = R"({"functionCall":{"name":"get_utc_time","args":{}}})";
  // Wraps parts in one candidate; tail goes after the content object, which is how a finishReason
  // is added.
  const auto geminiChunk = [](const std::string& parts, const std::string& tail = "") {
    return R"(data: {"candidates":[{"content":{"role":"model","parts":[)" + parts + "]}" + tail + "}]}\n\n";
  };
  // The empty text part is dropped and the plain pieces "好的，" and "稍等。" are merged into one part.
  // The thought and the signed text stay as separate parts, as they came.
  transport->respond(geminiChunk(R"({"text":"好的，"})") + geminiChunk(R"({"text":""},{"text":"稍等。"})") +
                     geminiChunk(thought) + geminiChunk(signedText) + geminiChunk(call, R"(,"finishReason":"STOP")"));
  ASSERT_EQ(transport->requests.size(), 2u);
  // The thought's text is not shown as assistant text, but the signed text is.
  EXPECT_EQ(recorder->text, "好的，稍等。我来查");
  const Json body = lastBody();
  const Json::Arr* contents = body.asObj()->getArr("contents");
  ASSERT_NE(contents, nullptr);
  ASSERT_EQ(contents->list.size(), 3u);
  EXPECT_EQ(contents->list[1].stringify(),
            R"({"role":"model","parts":[{"text":"好的，稍等。"},)" + thought + "," + signedText + "," + call + "]}");
  // An answer with STOP and no call ends the turn after the tool round.
  transport->respond(geminiChunk(R"({"text":"现在 12:00"})", R"(,"finishReason":"STOP")"));
  EXPECT_EQ(recorder->stop, AiStopReason::END_TURN);
}

TEST_F(EngineTest, ReadOnlyCallsRunTogetherAndReportInCallOrder) {
  host->add("a", AiToolRisk::READ_ONLY);
  host->add("b", AiToolRisk::READ_ONLY);
  host->answerAtOnce = false;
  start();
  transport->respond(toolCall(0, "c1", "a", "{}") + toolCall(1, "c2", "b", "{}") + toolsFinished());
  // Two read-only calls are both issued before either one is answered.
  ASSERT_EQ(host->executed.size(), 2u);  // both issued before any answer
  // Answering the second call first sends nothing yet and stores nothing: results wait until all
  // have arrived, so they can be stored in call order.
  host->waiting[1]({"B", "sb", false, ""});
  EXPECT_EQ(transport->requests.size(), 1u);
  EXPECT_EQ(engine->messages().size(), 2u);
  host->waiting[0]({"A", "sa", false, ""});
  // A second answer through the same callback is ignored; the message count and the request count
  // stay the same.
  host->waiting[0]({"again", "x", false, ""});  // a second answer is dropped
  const auto& m = engine->messages();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[2].text, "A");
  EXPECT_EQ(m[3].text, "B");
  // Finished lines are also reported in call order, so c2 comes last even though it was answered
  // first.
  EXPECT_EQ(recorder->log.back(), "finished:c2/b/标题b/sb");
  EXPECT_EQ(transport->requests.size(), 2u);
}

TEST_F(EngineTest, MixedRisksUnknownToolsAndSingleCallsRunOneAfterAnother) {
  struct Case {
    std::vector<std::pair<std::string, AiToolRisk>> specs;
    std::vector<std::string> calls;
  };
  // A read-only call with a navigation call, a read-only call with a name no spec has, and a
  // single call: each case runs its calls one at a time, so only one is executed before any
  // answer.
  const Case cases[] = {
      {{{"a", AiToolRisk::READ_ONLY}, {"n", AiToolRisk::NAVIGATION}}, {"a", "n"}},
      {{{"a", AiToolRisk::READ_ONLY}}, {"a", "zzz"}},
      {{{"a", AiToolRisk::READ_ONLY}}, {"a"}},
  };
  for (const auto& c : cases) {
    auto h = std::make_shared<FakeHost>();
    for (const auto& [name, risk] : c.specs) h->add(name, risk);
    h->answerAtOnce = false;
    auto t = std::make_shared<FakeTransport>();
    // Shares the fixture recorder; only the executed count is checked.
    AiChatEngine e(t, recorder);
    e.start(config(), "k", {AiMessage::user("q")}, h);
    std::string body;
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      body += toolCall(static_cast<int>(i), "c" + std::to_string(i), c.calls[i], "{}");
    }
    t->respond(body + toolsFinished());
    EXPECT_EQ(h->executed.size(), 1u) << c.calls[0];
  }
}

TEST_F(EngineTest, RoundLimitAnswersUnrunCallsBeforeAskingWithoutTools) {
  host->add("a", AiToolRisk::READ_ONLY);
  AiConfig c = config();
  // One tool round allowed: the first round runs, and the second round's calls are not run.
  c.maxToolRounds = 1;
  start(c);
  transport->respond(toolCall(0, "c1", "a", "{}") + toolsFinished());
  ASSERT_EQ(transport->requests.size(), 2u);
  // The follow-up after the first round still offers tools.
  EXPECT_NE(lastBody().asObj()->get("tools"), nullptr);
  transport->respond(toolCall(0, "c2", "a", "{}") + toolsFinished());
  ASSERT_EQ(transport->requests.size(), 3u);
  EXPECT_EQ(host->executed.size(), 1u);
  // Once the limit is reached, c2 is not executed and the request offers no tools.
  EXPECT_EQ(lastBody().asObj()->get("tools"), nullptr);
  // The request is well formed: the assistant's calls are answered before the instruction.
  const Json body = lastBody();
  const auto& messages = body.asObj()->getArr("messages")->list;
  const auto role = [&](std::size_t i) { return *messages[i].asObj()->getStr("role"); };
  // For OPENAI_CHAT the engine puts a system message first.
  ASSERT_EQ(messages.size(), 7u);  // system, user, assistant, tool, assistant, tool, user
  EXPECT_EQ(role(4), "assistant");
  EXPECT_EQ(role(5), "tool");
  EXPECT_EQ(*messages[5].asObj()->getStr("tool_call_id"), "c2");
  // The unrun call gets an error result saying it was not run, so no call is left without an
  // answer.
  EXPECT_EQ(*messages[5].asObj()->getStr("content"), "[错误] 未执行：已达到工具调用次数上限");
  EXPECT_EQ(role(6), "user");
  // The instruction is added as a user message after the results.
  EXPECT_EQ(*messages[6].asObj()->getStr("content"), AiChatEngine::ROUND_LIMIT_INSTRUCTION);
  transport->respond(textReply("done"));
  EXPECT_EQ(recorder->stop, AiStopReason::END_TURN);
  EXPECT_EQ(recorder->completed.back().text, "done");
  // The unrun call is never reported to the listener as finished.
  EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "finished:c2/a/标题a/摘要"), 0);
}

TEST_F(EngineTest, AModelThatNeverStopsCallingToolsEndsTheTurn) {
  host->add("a", AiToolRisk::READ_ONLY);
  AiConfig c = config();
  c.maxToolRounds = 1;
  start(c);
  // The model keeps asking for tools after the limit; at most 10 rounds are fed, stopping as soon
  // as the turn ends.
  for (int i = 0; i < 10 && recorder->terminals() == 0; ++i) {
    transport->respond(toolCall(0, "c" + std::to_string(i), "a", "{}") + toolsFinished());
  }
  // The first request, one tool round, then MAX_LIMIT_REQUESTS requests without tools, after which
  // the engine gives up.
  EXPECT_EQ(transport->requests.size(), 1u + 1u + AiChatEngine::MAX_LIMIT_REQUESTS);
  // The turn completes with TOOL_USE, not as a failure.
  EXPECT_EQ(recorder->stop, AiStopReason::TOOL_USE);
  // Every call in the completed conversation has its result.
  std::vector<AiMessage> copy = recorder->completed;
  // answerUnansweredCalls adds an "x" result for each call that lacks one; an unchanged copy shows
  // that every call in the completed conversation was already answered.
  answerUnansweredCalls(copy, "x");
  EXPECT_EQ(copy, recorder->completed);
}

TEST_F(EngineTest, CallsThatEndedATurnUnrunAreAnsweredInTheNextRequest) {
  // A stored conversation whose last assistant message has calls without results.
  AiMessage assistant = AiMessage::assistant("");
  // Two calls, of which only x1 has a stored result.
  assistant.calls = {{"x1", "a", "{}"}, {"x2", "a", "{}"}};
  start(config(AiProtocol::ANTHROPIC_MESSAGES), "k",
        {AiMessage::user("q"), assistant, AiMessage::toolResult("x1", "a", "r", false), AiMessage::user("again")});
  const Json body = lastBody();
  const auto& messages = body.asObj()->getArr("messages")->list;
  // Anthropic has no system entry in messages: user, assistant, one user message holding the tool
  // results, and "again".
  ASSERT_EQ(messages.size(), 4u);
  const auto& results = messages[2].asObj()->getArr("content")->list;
  // x1's stored result comes first, then the result made up for x2.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(*results[1].asObj()->getStr("tool_use_id"), "x2");
  EXPECT_EQ(*results[1].asObj()->getStr("content"), AiChatEngine::NOT_RUN);
  EXPECT_EQ(*results[1].asObj()->get("is_error")->asBool(), true);
  // The made-up result also enters the engine's history, right after x1's result.
  EXPECT_EQ(engine->messages()[3], AiMessage::toolResult("x2", "a", std::string(AiChatEngine::NOT_RUN), true));
}

TEST_F(EngineTest, StopOtherThanToolUseKeepsCallsUnrunAndCompletes) {
  host->add("a", AiToolRisk::READ_ONLY);
  start(config(AiProtocol::ANTHROPIC_MESSAGES));
  // A tool_use block followed by message_stop, with no stop_reason of tool_use.
  transport->respond(
      "event: content_block_start\ndata: "
      "{\"index\":0,\"content_block\":{\"type\":\"tool_use\",\"id\":\"t\",\"name\":\"a\"}}\n\n"
      "event: message_stop\ndata: {}\n\n");
  // The turn ends as END_TURN without running the call, but the call stays on the stored assistant
  // message.
  EXPECT_EQ(recorder->stop, AiStopReason::END_TURN);
  EXPECT_TRUE(host->executed.empty());
  ASSERT_EQ(recorder->completed.back().calls.size(), 1u);
  // The next turn answers the unrun call before its question.
  std::vector<AiMessage> next = recorder->completed;
  next.push_back(AiMessage::user("再问"));
  // The next turn uses OPENAI_CHAT; the unrun call "t" is answered before the new question.
  start(config(), "k", next);
  const Json body = lastBody();
  const auto& messages = body.asObj()->getArr("messages")->list;
  ASSERT_EQ(messages.size(), 5u);  // system, user, assistant, tool, user
  EXPECT_EQ(*messages[3].asObj()->getStr("tool_call_id"), "t");
}

TEST_F(EngineTest, CallIdsAndArgumentsAssembledFromPieces) {
  host->add("get_utc_time", AiToolRisk::READ_ONLY);
  start();
  // Index 2 without an id; index 0 whose name comes after the first argument pieces;
  // index 5 with arguments of white space only; pieces for an index never announced.
  transport->respond(toolCall(2, "", "get_utc_time", "") + toolCall(0, "c0", "", "{\"a\":") +
                     toolCall(0, "", "", "1,") + toolCall(0, "", "get_utc_time", "\"b\":2}") +
                     toolCall(5, "c5", "get_utc_time", " \n") + toolCall(7, "", "", "orphan") + toolsFinished());
  // Calls keep the order of their first appearance, not of their index: index 2, then 0, then 5.
  // The index 2 call gets the id "call_2_get_utc_time", the blank arguments of index 5 become
  // "{}", and index 7 is dropped.
  ASSERT_EQ(host->executed.size(), 3u);
  EXPECT_EQ(host->executed[0], (AiToolCall{"call_2_get_utc_time", "get_utc_time", "{}"}));
  EXPECT_EQ(host->executed[1], (AiToolCall{"c0", "get_utc_time", "{\"a\":1,\"b\":2}"}));
  EXPECT_EQ(host->executed[2], (AiToolCall{"c5", "get_utc_time", "{}"}));
  // c0's start was reported when its first piece arrived, before its name, so the name and title
  // are empty.
  EXPECT_EQ(recorder->log[1], "started:c0//");
  // The log so far holds three started lines and call_2's finished line, so c0's finished line is
  // the fifth entry and carries the name learned later.
  EXPECT_EQ(recorder->log[4], "finished:c0/get_utc_time/标题get_utc_time/摘要");

  // A call announced with neither id nor name gets "call_<index>_" and keeps it.
  auto t = std::make_shared<FakeTransport>();
  AiChatEngine e(t, recorder);
  // An Anthropic block starts without id or name, gets its arguments, then starts again at the
  // same index with id "z" and a name.
  e.start(config(AiProtocol::ANTHROPIC_MESSAGES), "k", {AiMessage::user("q")}, host);
  t->respond(
      "data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"tool_use\"}}\n\n"
      "data: "
      "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{"
      "\\\"x\\\":1}\"}}\n\n"
      "data: "
      "{\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"tool_use\",\"id\":\"z\",\"name\":"
      "\"get_utc_time\"}}\n\n"
      "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"tool_use\"}}\n\n"
      "data: {\"type\":\"message_stop\"}\n\n");
  ASSERT_EQ(host->executed.size(), 4u);
  // The made-up id "call_0_" is kept although "z" arrives later; the name is taken from the second
  // start.
  EXPECT_EQ(host->executed[3], (AiToolCall{"call_0_", "get_utc_time", "{\"x\":1}"}));
}

TEST_F(EngineTest, LongAndFailedResultsAreCutAndMarked) {
  host->add("a", AiToolRisk::READ_ONLY);
  // A 7000-byte answer, longer than the stored limit.
  host->answers["a"] = std::string(7000, 'r');
  start();
  transport->respond(toolCall(0, "c1", "a", "{}") + toolsFinished());
  // Cut to its first 6000 bytes, followed by a newline and a note that the result was truncated.
  EXPECT_EQ(engine->messages()[2].text, std::string(6000, 'r') + "\n…（结果已截断）");
}

TEST_F(EngineTest, ManyCallsAnsweredAtOnceDoNotNestTheStack) {
  host->add("side", AiToolRisk::SIDE_EFFECT);
  start();
  Json calls = Json::array();
  // 20000 side-effect calls, each answered inside execute; running them one after another must
  // loop rather than recurse from each callback into the next call.
  for (int i = 0; i < 20000; ++i) {
    Json fn = Json::object();
    fn.asObj()->put("name", "side").put("arguments", "{}");
    Json call = Json::object();
    call.asObj()->put("index", i).put("id", "c" + std::to_string(i)).put("function", fn);
    calls.asArr()->add(call);
  }
  Json delta = Json::object();
  delta.asObj()->put("tool_calls", calls);
  // Delivered in 1 MiB pieces to keep the huge body quick to feed.
  transport->respond(chunk(delta.stringify()) + toolsFinished(), 1 << 20);
  EXPECT_EQ(host->executed.size(), 20000u);
  EXPECT_EQ(transport->requests.size(), 2u);
}

// ---- Cancelling and late reports -----------------------------------------------------------

TEST_F(EngineTest, CancelReportsOnceAndSilencesLateReports) {
  start();
  // Cancel right after start reports CANCELLED and cancels the request once.
  engine->cancel();
  EXPECT_EQ(transport->handles.back()->cancels, 1);
  ASSERT_EQ(recorder->errors.size(), 1u);
  EXPECT_EQ(recorder->errors[0].kind, AiErrorKind::CANCELLED);
  // Events for the cancelled request, a late failure, a completion and a second cancel must add no
  // report.
  transport->last().onChunk(chunk("{\"content\":\"late\"}"));
  transport->last().onFailed(AiError::cancelled());
  transport->last().onCompleted();
  engine->cancel();
  EXPECT_EQ(recorder->terminals(), 1);
  EXPECT_EQ(recorder->text, "");

  start();
  transport->respond(textReply("ok"));
  // The turn already completed, so this cancel adds no terminal report.
  engine->cancel();  // after the end: nothing
  EXPECT_EQ(recorder->terminals(), 2);

  auto r = std::make_shared<Recorder>();
  AiChatEngine fresh(transport, r);
  // Even with no turn started, cancel reports CANCELLED once; the second cancel reports nothing.
  fresh.cancel();
  fresh.cancel();
  EXPECT_EQ(r->errors.size(), 1u);
}

TEST_F(EngineTest, AToolRunningAtCancelStillReportsButNothingFollows) {
  host->add("s", AiToolRisk::SIDE_EFFECT);
  host->answerAtOnce = false;
  start();
  transport->respond(toolCall(0, "c1", "s", "{}") + toolCall(1, "c2", "s", "{}") + toolsFinished());
  // Cancelled while c1 is running and c2 is still waiting its turn.
  engine->cancel();
  // c1's result is still reported as finished, but c2 never runs and no follow-up request is sent.
  host->waiting[0]({"done", "完成", false, ""});
  EXPECT_EQ(recorder->log.back(), "finished:c1/s/标题s/完成");
  EXPECT_EQ(host->executed.size(), 1u);
  EXPECT_EQ(transport->requests.size(), 1u);
}

TEST_F(EngineTest, ReportsOfAnEarlierTurnOrADestroyedEngineAreDropped) {
  host->add("s", AiToolRisk::SIDE_EFFECT);
  host->answerAtOnce = false;
  start();
  transport->respond(toolCall(0, "c1", "s", "{}") + toolsFinished());
  // Kept so the earlier turn's listener can be called after a new turn replaces it.
  auto oldListener = transport->listeners.back();
  // Starting a new turn while the earlier one waits on its tool.
  start(config(), "k", {AiMessage::user("new")});
  host->waiting[0]({"stale", "s", false, ""});  // the tool of the earlier turn
  oldListener->onChunk(chunk("{\"content\":\"stale\"}"));
  // Neither the late tool result nor the late chunk touches the new turn, which holds only its
  // user message.
  EXPECT_EQ(engine->messages().size(), 1u);
  EXPECT_EQ(recorder->text, "");

  auto current = transport->listeners.back();
  // Destroying the engine cancels the current request; its listener lives on in the transport, but
  // nothing it receives is reported.
  engine.reset();
  EXPECT_EQ(transport->handles.back()->cancels, 1);
  current->onChunk(textReply("late"));
  current->onCompleted();
  EXPECT_EQ(recorder->terminals(), 0);
}

// ---- The other protocols end to end ----------------------------------------------------------

std::string fixture(const std::string& name) {
  // Reads a recorded stream from the fixtures directory in binary mode; a missing file gives an
  // empty string, which makes the test fail.
  std::ifstream in(std::string(VELKOR_FIXTURES_DIR) + "/ai/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(EngineTest, RecordedStreamsRunTheirToolRounds) {
  for (const auto& [protocol, file] :
       std::vector<std::pair<AiProtocol, std::string>>{{AiProtocol::ANTHROPIC_MESSAGES, "anthropic_tool_use.sse"},
                                                       {AiProtocol::GEMINI, "gemini_function_call.sse"},
                                                       {AiProtocol::OPENAI_CHAT, "openai_tools.sse"}}) {
    auto h = std::make_shared<FakeHost>();
    h->add("get_utc_time", AiToolRisk::READ_ONLY);
    h->add("get_zone_info", AiToolRisk::READ_ONLY);
    auto t = std::make_shared<FakeTransport>();
    auto r = std::make_shared<Recorder>();
    AiChatEngine e(t, r);
    e.start(config(protocol), "k", {AiMessage::user("q")}, h);
    // Fed in 3-byte pieces so every line and character is split.
    t->respond(fixture(file), 3);
    // Each recording must make at least one tool call and exactly one follow-up request, without
    // errors.
    EXPECT_FALSE(h->executed.empty()) << file;
    ASSERT_EQ(t->requests.size(), 2u) << file;
    // The follow-up request carries every result after the assistant's calls.
    std::vector<AiMessage> copy = e.messages();
    answerUnansweredCalls(copy, "x");
    EXPECT_EQ(copy, e.messages()) << file;
    EXPECT_TRUE(r->errors.empty()) << file;
  }
}

}  // namespace
}  // namespace velkor::ai
