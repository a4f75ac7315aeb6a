/*
 * Keeps the assistant's chat in two forms: the engine's conversation, and the list model of rows
 * the screen draws. `send` first reads the API key asynchronously, then `startTurn` runs the
 * engine. Engine events arrive through the listener as the `handle*` methods, which open, extend,
 * update and close rows, keeping call ids mapped to tool rows. The `turn_` counter is captured by
 * asynchronous callbacks and bumped whenever a turn starts or is abandoned, so stale callbacks can
 * tell they are out of date. Completion, failure and stop all close the streaming row, skip a
 * waiting confirmation and save the conversation when history is on.
 */
#include "app/ai/ai_chat_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/ai/ai_app_facade_impl.h"
#include "app/ai/ai_history_store.h"
#include "app/ai/ai_settings_store.h"
#include "app/ai/ai_stream_transport.h"
#include "app/platform/qml_shared.h"
#include "core/ai/ai_bridge.h"
#include "core/ai/ai_chat_engine.h"
#include "core/ai/ai_toolbox.h"

namespace velkor::app {

namespace ai = velkor::ai;

// ---- ChatMessagesModel ----------------------------------------------------------------------

ChatMessagesModel::ChatMessagesModel() {
  // Single-shot timer: the first streamed piece starts it, and later pieces within
  // `TEXT_NOTIFY_MS` share its one notification.
  textNotify_.setSingleShot(true);
  textNotify_.setInterval(TEXT_NOTIFY_MS);
  connect(&textNotify_, &QTimer::timeout, this, &ChatMessagesModel::flushText);
}

// Sends the one held-back `dataChanged`. Structural changes call this first, so the notification
// names the row index before rows shift.
void ChatMessagesModel::flushText() {
  textNotify_.stop();
  if (dirtyRow_ < 0) return;
  const int row = std::exchange(dirtyRow_, -1);
  // The row is bounds-checked because the list may have shrunk since the text arrived.
  if (row < rows_.size()) emit dataChanged(index(row), index(row), {TextRole, HasTextRole});
}

// A flat list, so any valid parent has no children.
int ChatMessagesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ChatMessagesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const ChatMessageVM& m = rows_[index.row()];
  switch (role) {
    case IdRole: return m.id;
    case RoleRole: return ChatMessageVM::roleName(m.role);
    case TextRole: return m.text;
    case ToolNameRole: return m.toolName;
    case ToolSummaryRole: return m.toolSummary;
    case IsErrorRole: return m.isError;
    // A row without a card gives an empty map rather than an invalid value, so QML always receives
    // a map.
    case CardRole: return m.card ? QVariant(m.card->toVariant()) : QVariant(QVariantMap());
    case HasCardRole: return m.card.has_value();
    case IsStreamingRole: return m.isStreaming;
    // Derived from the text, which is why `flushText` notifies it together with `TextRole`.
    case HasTextRole: return !m.text.isEmpty();
    default: return {};
  }
}

QHash<int, QByteArray> ChatMessagesModel::roleNames() const {
  return {{IdRole, "messageId"},
          {RoleRole, "role"},
          {TextRole, "text"},
          {ToolNameRole, "toolName"},
          {ToolSummaryRole, "toolSummary"},
          {IsErrorRole, "isError"},
          {CardRole, "card"},
          {HasCardRole, "hasCard"},
          {IsStreamingRole, "isStreaming"},
          {HasTextRole, "hasText"}};
}

// Linear scan by id, first match. Callers look rows up by id because indices move as rows are
// added and removed.
int ChatMessagesModel::indexOf(const QString& id) const {
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == id) return int(i);
  }
  return -1;
}

void ChatMessagesModel::append(ChatMessageVM row) {
  // Flushed first, so a pending text notification goes out before the insert.
  flushText();
  beginInsertRows({}, int(rows_.size()), int(rows_.size()));
  rows_.append(std::move(row));
  endInsertRows();
}

// `row` must be a valid index; it is not checked. The text is stored at once and only the
// notification waits. Only one dirty row is tracked, so switching rows flushes the old one: text
// for row 3 then row 5 within 33 ms notifies row 3 at once and row 5 when the timer fires.
void ChatMessagesModel::appendText(int row, const QString& text) {
  rows_[row].text += text;
  if (dirtyRow_ >= 0 && dirtyRow_ != row) flushText();
  dirtyRow_ = row;
  // The running timer is not restarted, so a steady stream is notified about every 33 ms rather
  // than only once it pauses.
  if (!textNotify_.isActive()) textNotify_.start();
}

void ChatMessagesModel::update(int row, const ChatMessageVM& value) {
  flushText();
  rows_[row] = value;
  // An empty role list tells views that every role of the row may have changed.
  emit dataChanged(index(row), index(row));
}

void ChatMessagesModel::removeAt(int row) {
  flushText();
  beginRemoveRows({}, row, row);
  rows_.removeAt(row);
  endRemoveRows();
}

// The pending notification is dropped rather than sent, because the reset covers every row.
void ChatMessagesModel::reset(QList<ChatMessageVM> rows) {
  textNotify_.stop();
  dirtyRow_ = -1;
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// ---- AiChatModel ----------------------------------------------------------------------------

AiChatModel::AiChatModel(AiSettingsStore& settings, AiHistoryStore& history, ai::AiAppFacade& facade,
                         std::shared_ptr<ai::AiStreamTransport> transport, QObject* parent)
    : QObject(parent),
      settings_(settings),
      history_(history),

      tools_(std::make_unique<ai::AiToolbox>(facade)),
      toolHost_(std::make_shared<ConfirmingToolHost>(*tools_, settings)),
      listener_(std::make_shared<EngineListener>()),
      engine_(std::make_unique<ai::AiChatEngine>(std::make_shared<MainThreadStreamTransport>(std::move(transport)),
                                                 listener_, ai::AiToolRouter::asFunction())),
      sessionId_(AiHistoryStore::newSessionId()) {
  // The tool host and listener keep a back-pointer to this model; the destructor clears both.
  toolHost_->setModel(this);
  listener_->setModel(this);
  // Only inserts, removals and resets change the count, so `dataChanged` is not forwarded.
  connect(&rows_, &QAbstractItemModel::rowsInserted, this, &AiChatModel::messageCountChanged);
  connect(&rows_, &QAbstractItemModel::rowsRemoved, this, &AiChatModel::messageCountChanged);
  connect(&rows_, &QAbstractItemModel::modelReset, this, &AiChatModel::messageCountChanged);
}

AiChatModel::~AiChatModel() {
  // Late events find no model; the engine stops its request as it goes.
  ++turn_;
  listener_->setModel(nullptr);
  toolHost_->setModel(nullptr);
  // A confirmation still waiting is answered as skipped before the model goes.
  skipPending();
}

AiChatModel& AiChatModel::shared() {
  // Created once and never deleted. The facade's permission warnings are wired straight into this
  // model's warning property.
  static AiChatModel* instance = [] {
    auto* model = new AiChatModel(AiSettingsStore::shared(), AiHistoryStore::shared(), AiAppFacadeImpl::shared(),
                                  std::make_shared<AiURLSessionTransport>());
    QObject::connect(&AiAppFacadeImpl::shared(), &AiAppFacadeImpl::permissionWarning, model,
                     &AiChatModel::setPermissionWarning);
    return model;
  }();
  return *instance;
}

AiChatModel* AiChatModel::create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

// Like the other setters here, it emits the change signal only when the value actually differs.
void AiChatModel::setErrorText(const QString& text) {
  if (text == errorText_) return;
  errorText_ = text;
  emit errorTextChanged();
}

void AiChatModel::setPermissionWarning(const QString& text) {
  if (text == permissionWarning_) return;
  permissionWarning_ = text;
  emit permissionWarningChanged();
}

void AiChatModel::setStreaming(bool on) {
  if (on == isStreaming_) return;
  isStreaming_ = on;
  emit isStreamingChanged();
}

void AiChatModel::setSessionId(const QString& id) {
  if (id == sessionId_) return;
  sessionId_ = id;
  emit sessionIdChanged();
}

void AiChatModel::send(const QString& text) {
  const QString question = text.trimmed();
  // Empty or whitespace-only questions are ignored, as are sends while a turn streams or a key
  // read is still outstanding.
  if (question.isEmpty() || isStreaming_ || readingKey_) return;
  const AiSettings& settings = settings_.settings();
  if (settings.baseUrl.trimmed().isEmpty() || settings.model.trimmed().isEmpty()) {
    setErrorText(NEEDS_PROVIDER);
    return;
  }
  // `readingKey_` blocks a second send until the callback runs. The captured turn lets the
  // callback recognise that `stop` or a session change came in between.
  readingKey_ = true;
  const int turn = turn_;
  QPointer<AiChatModel> self(this);
  settings_.readKey([self, turn, question](std::optional<QString> key, QString problem) {
    // A stop or another session while the key was read drops the question.
    if (!self || self->turn_ != turn) return;
    // Cleared only by a callback of the current turn; `stop` clears it itself when it abandons the
    // read.
    self->readingKey_ = false;
    // A problem reported by the key store takes precedence over checking the key.
    if (!problem.isEmpty()) {
      self->setErrorText(problem);
      return;
    }
    if (!key || key->trimmed().isEmpty()) {
      self->setErrorText(NEEDS_KEY);
      return;
    }
    self->setErrorText(QString());
    // The question row is appended and added to the conversation before `sent` is emitted, so
    // listeners already see it. `newSessionId` serves here only as a unique row id.
    self->rows_.append(
        {AiHistoryStore::newSessionId(), ChatMessageVM::Role::User, question, {}, {}, false, std::nullopt, false});
    self->conversation_.push_back(ai::AiBridge::userMessage(question.toStdString()));
    emit self->sent();
    self->startTurn(*key);
  });
}

void AiChatModel::startTurn(const QString& apiKey) {
  // Bumping the turn drops callbacks from earlier turns. The call-id map is cleared because
  // providers may reuse ids across turns. The answer row is opened before the engine starts, so
  // the first delta has somewhere to go. The config is re-read from the settings JSON each turn,
  // so edits apply from the next question.
  ++turn_;
  toolRowByCall_.clear();
  setStreaming(true);
  openAnswerRow();
  const ai::AiConfig config = ai::AiBridge::configFromJson(settings_.settings().json().toStdString());
  engine_->start(config, apiKey.toStdString(), conversation_, toolHost_);
}

void AiChatModel::openAnswerRow() {
  const QString id = AiHistoryStore::newSessionId();
  rows_.append({id, ChatMessageVM::Role::Assistant, {}, {}, {}, false, std::nullopt, true});
  streamingMessageId_ = id;
}

void AiChatModel::finishStreamingMessage() {
  // An answer row that received no text, e.g. when the model went straight to a tool, is removed.
  // Otherwise it is marked as no longer streaming.
  if (streamingMessageId_) {
    const int row = rows_.indexOf(*streamingMessageId_);
    if (row >= 0) {
      ChatMessageVM value = rows_.rows()[row];
      if (value.text.isEmpty()) {
        rows_.removeAt(row);
      } else {
        value.isStreaming = false;
        rows_.update(row, value);
      }
    }
  }
  streamingMessageId_.reset();
}

void AiChatModel::handleDelta(const QString& text) {
  // After a tool round the answer goes on below the tool rows.
  if (!streamingMessageId_ || rows_.indexOf(*streamingMessageId_) < 0) openAnswerRow();
  // Looked up again, because the answer row may have just been opened.
  rows_.appendText(rows_.indexOf(*streamingMessageId_), text);
}

void AiChatModel::handleToolStarted(const QString& callId, const QString& name, const QString& title) {
  // Closing the current answer first keeps the text before a tool round and the text after it in
  // separate rows.
  finishStreamingMessage();
  // Providers without call ids repeat the engine's stand-in ids from round to round.
  QString id = QStringLiteral("tool-") + callId;
  // For example, if "tool-call_0" already exists from an earlier round, the new row becomes
  // "tool-call_0-2", then "tool-call_0-3".
  for (int n = 2; rows_.indexOf(id) >= 0; ++n) id = QStringLiteral("tool-%1-%2").arg(callId).arg(n);
  // A repeated call id overwrites its mapping, so the finish event updates the newest row for that
  // id.
  toolRowByCall_.insert(callId, id);
  rows_.append({id, ChatMessageVM::Role::Tool, title, name, RUNNING, false, std::nullopt, false});
  setStreaming(true);
}

void AiChatModel::handleToolFinished(const QString& callId, const QString&, const QString& summary, bool isError,
                                     const QString& cardJson) {
  const auto it = toolRowByCall_.constFind(callId);
  // Finish events for a call id no longer mapped, or whose row has gone, are ignored.
  if (it == toolRowByCall_.constEnd()) return;
  const int row = rows_.indexOf(*it);
  if (row < 0) return;
  ChatMessageVM value = rows_.rows()[row];
  value.toolSummary = summary;
  value.isError = isError;
  value.card = SatelliteCardVM::parse(cardJson);
  rows_.update(row, value);
}

void AiChatModel::handleCompleted(const std::vector<ai::AiMessage>& messages, ai::AiStopReason) {
  // Also a turn that stopped for tools it could not run has ended: nothing more arrives.
  conversation_ = messages;
  setStreaming(false);
  finishStreamingMessage();
  skipPending();
  persistIfNeeded();
}

void AiChatModel::handleFailed(const ai::AiError& error) {
  setStreaming(false);
  finishStreamingMessage();
  skipPending();
  // A cancellation sets no error text, since it follows the user's own stop.
  if (error.kind != ai::AiErrorKind::CANCELLED) {
    setErrorText(QString::fromStdString(ai::AiBridge::errorText(error)));
  }
  persistIfNeeded();
}

void AiChatModel::persistIfNeeded() {
  // Nothing is written when history is off or the conversation is empty. A failed save shows its
  // problem as the error text.
  if (!settings_.settings().saveHistory || conversation_.empty()) return;
  QString problem;
  if (!history_.save(sessionId_, conversation_, &problem)) {
    setErrorText(QStringLiteral("对话没能保存：") + problem);
  }
}

void AiChatModel::stop() {
  // A key read in progress is abandoned by bumping the turn, even when no turn is streaming yet.
  if (readingKey_) {
    readingKey_ = false;
    ++turn_;
  }
  if (!isStreaming_) return;
  engine_->cancel();
  // The cancellation report and every other late event of this turn are dropped.
  ++turn_;
  setStreaming(false);
  finishStreamingMessage();
  skipPending();
  persistIfNeeded();
}

void AiChatModel::newSession() {
  // `stop` runs before the id changes, so a running turn is saved under the session it belongs to.
  stop();
  setSessionId(AiHistoryStore::newSessionId());
  rows_.reset({});
  conversation_.clear();
  toolRowByCall_.clear();
  setErrorText(QString());
}

void AiChatModel::loadSession(const QString& id) {
  stop();
  setSessionId(id);
  QString problem;
  // Any load problem becomes the error text; an empty problem clears an earlier error.
  conversation_ = history_.messages(id, &problem);
  QList<ChatMessageVM> rows;
  rows.reserve(qsizetype(conversation_.size()));
  for (const ai::AiMessage& m : conversation_) {
    // Every role other than user and tool is shown as an assistant row. Rebuilt tool rows carry
    // only text: no tool name, summary or card.
    const ChatMessageVM::Role role = m.role == ai::AiRole::USER   ? ChatMessageVM::Role::User
                                     : m.role == ai::AiRole::TOOL ? ChatMessageVM::Role::Tool
                                                                  : ChatMessageVM::Role::Assistant;
    rows.append(
        {AiHistoryStore::newSessionId(), role, QString::fromStdString(m.text), {}, {}, false, std::nullopt, false});
  }
  rows_.reset(std::move(rows));
  toolRowByCall_.clear();
  setErrorText(problem);
}

void AiChatModel::requestConfirmation(PendingToolConfirmation pending) {
  // Only one confirmation waits at a time; an earlier one is answered as skipped before the new
  // one is stored.
  skipPending();
  pending_ = std::move(pending);
  emit pendingConfirmationChanged();
}

void AiChatModel::resolveConfirmation(bool proceed) {
  if (!pending_) return;
  PendingToolConfirmation taken = std::move(*pending_);
  // Cleared and announced before `proceed` or `skip` runs, so a new confirmation requested from
  // inside those callbacks is kept rather than wiped afterwards.
  pending_.reset();
  emit pendingConfirmationChanged();
  if (proceed) {
    taken.proceed();
  } else {
    taken.skip();
  }
}

void AiChatModel::skipPending() { resolveConfirmation(false); }

QVariantList AiChatModel::toolRows() const {
  // The catalogue is re-parsed on every call. Anything other than a JSON array gives an empty
  // list.
  const QByteArray json = QByteArray::fromStdString(ai::AiBridge::toolCatalogJson(*tools_));
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  QVariantList rows;
  if (!doc.isArray()) return rows;
  const QJsonArray list = doc.array();
  for (const QJsonValue& v : list) {
    // One non-object entry empties the whole result rather than skipping that entry.
    if (!v.isObject()) return {};
    const QJsonObject o = v.toObject();
    rows.append(
        QVariantMap{{"name", o.value("name").toString()},
                    {"title", o.value("title").toString()},
                    {"risk", o.value("risk").isString() ? o.value("risk").toString() : QStringLiteral("READ_ONLY")}});
  }
  return rows;
}

}  // namespace velkor::app
