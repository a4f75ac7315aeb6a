/*
 * Turns JSON objects into Server-Sent Events byte streams shaped like the OpenAI, Anthropic and
 * Gemini streams, and builds a chat model that talks to the local provider server. dataLine frames
 * one object as an event, and each provider's writers nest text, tool calls and stop reasons
 * inside such events. streamed() slices the joined bytes into a ScriptedReply that the server
 * sends. ChatFixture fills the secret store first, then settings, then history and the model,
 * because each later object is given references to the earlier ones. Tests then drive the model
 * through ask, waitIdle and rowSummary.
 */
#pragma once
// A chat model wired as the app wires it, over a provider on 127.0.0.1, an in-memory secret
// store, a fresh settings file and a history folder of its own; plus writers of the three
// providers' stream events.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "app/ai/ai_chat_model.h"
#include "app/ai/ai_history_store.h"
#include "app/ai/ai_settings_store.h"
#include "app/ai/ai_stream_transport.h"
#include "app/platform/secret_store.h"
#include "provider_server.h"
#include "test_support.h"

namespace velkor::test {

// Compact form keeps each object on one line, so the whole JSON sits after a single "data: "
// prefix.
inline QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
// The blank line ("\n\n") ends the event, so concatenated events stay separate.
inline QByteArray dataLine(const QJsonObject& o) { return "data: " + compact(o) + "\n\n"; }

// ---- OpenAI chat completions ----
inline QByteArray oaDelta(const QJsonObject& delta, const QJsonValue& finish = QJsonValue::Null) {
  // Uses a fixed id "c1" and choice index 0. finish defaults to JSON null, as in mid-stream
  // chunks, and oaFinish passes a reason string.
  return dataLine({{"id", "c1"},
                   {"object", "chat.completion.chunk"},
                   {"choices", QJsonArray{QJsonObject{{"index", 0}, {"delta", delta}, {"finish_reason", finish}}}}});
}
inline QByteArray oaText(const QString& text) { return oaDelta({{"content", text}}); }
inline QByteArray oaCall(int index, const QString& id, const QString& name, const QString& args) {
  QJsonObject call{
      {"index", index}, {"type", "function"}, {"function", QJsonObject{{"name", name}, {"arguments", args}}}};
  // A null QString leaves out "id", for later argument fragments that reuse an index. An empty but
  // non-null string still writes "id": "".
  if (!id.isNull()) call.insert("id", id);
  return oaDelta({{"tool_calls", QJsonArray{call}}});
}
// An empty delta carrying the finish reason, then the [DONE] line as its own event.
inline QByteArray oaFinish(const QString& reason) { return oaDelta({}, reason) + "data: [DONE]\n\n"; }

// ---- Anthropic messages ----
inline QByteArray anEvent(const char* type, const QJsonObject& data) {
  // An "event:" line naming the type, then the data line; callers repeat the type inside the JSON.
  return QByteArray("event: ") + type + "\n" + dataLine(data);
}
inline QByteArray anStart() {
  // Fixed usage of 25 input and 1 output token; the ping that follows is written as a literal
  // rather than through compact.
  return anEvent("message_start",
                 {{"type", "message_start"},
                  {"message", QJsonObject{{"id", "msg_1"},
                                          {"type", "message"},
                                          {"role", "assistant"},
                                          {"content", QJsonArray{}},
                                          {"model", "m"},
                                          {"usage", QJsonObject{{"input_tokens", 25}, {"output_tokens", 1}}}}}}) +
         "event: ping\ndata: {\"type\": \"ping\"}\n\n";
}
inline QByteArray anText(int index, const QString& text) {
  // A whole text block in three events sharing one index: a start with empty text, one delta
  // carrying all the text, and a stop.
  return anEvent("content_block_start", {{"type", "content_block_start"},
                                         {"index", index},
                                         {"content_block", QJsonObject{{"type", "text"}, {"text", ""}}}}) +
         anEvent("content_block_delta", {{"type", "content_block_delta"},
                                         {"index", index},
                                         {"delta", QJsonObject{{"type", "text_delta"}, {"text", text}}}}) +
         anEvent("content_block_stop", {{"type", "content_block_stop"}, {"index", index}});
}
inline QByteArray anTool(int index, const QString& id, const QString& name, const QString& args) {
  // The arguments go out as two partial_json fragments, so a reader must join them before parsing.
  // For example, {"a":1} (7 chars) gives half 3, which splits it into {"a and ":1}.
  const qsizetype half = args.size() / 2;
  return anEvent("content_block_start",
                 {{"type", "content_block_start"},
                  {"index", index},
                  {"content_block",
                   QJsonObject{{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", QJsonObject{}}}}}) +
         anEvent("content_block_delta",
                 {{"type", "content_block_delta"},
                  {"index", index},
                  {"delta", QJsonObject{{"type", "input_json_delta"}, {"partial_json", args.left(half)}}}}) +
         anEvent("content_block_delta",
                 {{"type", "content_block_delta"},
                  {"index", index},
                  {"delta", QJsonObject{{"type", "input_json_delta"}, {"partial_json", args.mid(half)}}}}) +
         anEvent("content_block_stop", {{"type", "content_block_stop"}, {"index", index}});
}
inline QByteArray anStop(const QString& reason) {
  // The stop reason travels in message_delta with 40 output tokens, then message_stop closes the
  // message.
  return anEvent("message_delta", {{"type", "message_delta"},
                                   {"delta", QJsonObject{{"stop_reason", reason}}},
                                   {"usage", QJsonObject{{"output_tokens", 40}}}}) +
         anEvent("message_stop", {{"type", "message_stop"}});
}

// ---- Gemini alt=sse ----
inline QByteArray geChunk(const QJsonArray& parts, const QString& finish = {}) {
  QJsonObject candidate{{"content", QJsonObject{{"parts", parts}, {"role", "model"}}}, {"index", 0}};
  // finishReason is set only when finish is non-empty; every chunk repeats the same usageMetadata
  // and modelVersion.
  if (!finish.isEmpty()) candidate.insert("finishReason", finish);
  return dataLine({{"candidates", QJsonArray{candidate}},
                   {"usageMetadata", QJsonObject{{"promptTokenCount", 31}, {"candidatesTokenCount", 12}}},
                   {"modelVersion", "gemini-2.5-flash"}});
}
inline QJsonObject geText(const QString& text) { return {{"text", text}}; }
inline QJsonObject geCall(const QString& name, const QJsonObject& args) {
  // Arguments are a JSON object here, where oaCall takes them as a string.
  return {{"functionCall", QJsonObject{{"name", name}, {"args", args}}}};
}

// A stream written in pieces of `size` bytes (cutting UTF-8 characters), ended normally.
inline ScriptedReply streamed(const QByteArray& text, int size = 7, int gapMs = 1) {
  // Chunked framing and a normal close come from ScriptedReply's defaults. For example, 20 bytes
  // at size 7 become pieces of 7, 7 and 6 bytes.
  ScriptedReply r;
  r.pieces = ProviderServer::cut(text, size);
  r.gapMs = gapMs;
  return r;
}

// Members are destroyed in reverse order, so the model goes before history, settings, server and
// secrets, all of which it references.
struct ChatFixture {
  FreshSettings s;
  QTemporaryDir dir;
  app::InMemorySecretStore secrets;
  ProviderServer server;
  std::unique_ptr<app::AiSettingsStore> settings;
  std::unique_ptr<app::AiHistoryStore> history;
  std::unique_ptr<app::AiChatModel> model;

  explicit ChatFixture(velkor::ai::AiAppFacade& facade, const QString& protocol = "OPENAI_CHAT", bool withKey = true) {
    // With withKey false, nothing is stored under KEY_ACCOUNT.
    if (withKey) secrets.write(app::AiSettingsStore::KEY_ACCOUNT, "sk-test", {});
    settings = std::make_unique<app::AiSettingsStore>(*s.defaults, secrets);
    app::AiSettings v = settings->settings();
    v.protocolName = protocol;
    // GEMINI maps to GOOGLE and ANTHROPIC_MESSAGES to ANTHROPIC; any other protocol, the default
    // OPENAI_CHAT included, maps to CUSTOM.
    v.preset = protocol == "GEMINI" ? "GOOGLE" : protocol == "ANTHROPIC_MESSAGES" ? "ANTHROPIC" : "CUSTOM";
    // The server listens on a port it picks itself; Gemini gets /v1beta and the rest get /v1.
    v.baseUrl = server.baseUrl() + (protocol == "GEMINI" ? "/v1beta" : "/v1");
    v.model = "m";
    settings->setSettings(v);
    // History and export folders live inside the temporary directory and go away with it.
    history = std::make_unique<app::AiHistoryStore>(dir.filePath("AI"), dir.filePath("export"));
    model =
        std::make_unique<app::AiChatModel>(*settings, *history, facade, std::make_shared<app::AiURLSessionTransport>());
  }
  // Sends and waits for the question row.
  bool ask(const QString& question) {
    const int before = model->messageCount();
    model->send(question);
    // Returns true as soon as a row appears or an error text is set, within 5 s, so true alone
    // does not mean the send was accepted.
    return QTest::qWaitFor([&] { return model->messageCount() > before || !model->errorText().isEmpty(); }, 5000);
  }
  bool waitIdle(int ms = 10000) {
    // A pending confirmation counts as busy, so a test that leaves one unanswered waits out the
    // whole timeout.
    return QTest::qWaitFor([&] { return !model->isStreaming() && !model->hasPendingConfirmation(); }, ms);
  }
  QStringList rowSummary() const {
    QStringList out;
    for (const app::ChatMessageVM& m : model->messages()) {
      // Each row reads "Role:text"; tool rows add "|name|summary" and rows still streaming end
      // with "|…".
      QString line = app::ChatMessageVM::roleName(m.role) + ":" + m.text;
      if (m.role == app::ChatMessageVM::Role::Tool) line += "|" + m.toolName + "|" + m.toolSummary;
      if (m.isStreaming) line += "|…";
      out << line;
    }
    return out;
  }
};

}  // namespace velkor::test
