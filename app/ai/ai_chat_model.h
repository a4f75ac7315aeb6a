#pragma once
// The one object behind the assistant: turns a question into a turn of the chat engine,
// turns the engine's events into the rows the chat screen draws, asks the user before a
// tool with side effects runs, and files finished conversations in the history.
//
// Two views of one conversation: the engine's messages (what is sent and stored) and the
// screen's rows (questions, streaming answers, tool rows with progress, summary and card).
// Rows are built from events while a turn runs, and rebuilt from the stored messages only
// when a session is opened. Text that arrives while no answer row is open (after a tool
// round) opens a new one. Stopping, a new session and opening a session end the running
// turn at once: its conversation is stored (history on), a waiting confirmation is answered
// as skipped, and the turn's late events are dropped. GUI thread only.

#include <memory>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "app/ai/chat_message_vm.h"
#include "app/ai/engine_adapters.h"
#include "core/ai/ai_message.h"

class QJSEngine;
class QQmlEngine;

namespace velkor::ai {
class AiAppFacade;
class AiChatEngine;
class AiToolbox;
struct AiError;
enum class AiStopReason;
}  // namespace velkor::ai

namespace velkor::app {

class AiHistoryStore;
class AiSettingsStore;

// The rows as a list model for the screen.
class ChatMessagesModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles {
    IdRole = Qt::UserRole + 1,
    RoleRole,
    TextRole,
    ToolNameRole,
    ToolSummaryRole,
    IsErrorRole,
    CardRole,
    HasCardRole,
    IsStreamingRole,
    HasTextRole
  };
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  ChatMessagesModel();
  const QList<ChatMessageVM>& rows() const { return rows_; }
  // Index of the first row with `id`, -1 for none.
  int indexOf(const QString& id) const;
  void append(ChatMessageVM row);
  void appendText(int row, const QString& text);
  void update(int row, const ChatMessageVM& value);
  void removeAt(int row);
  void reset(QList<ChatMessageVM> rows);

  // Streamed text reaches the rows at once; the screen hears of it at most every
  // TEXT_NOTIFY_MS, so a fast stream never floods the GUI thread with redraws.
  static constexpr int TEXT_NOTIFY_MS = 33;
  void flushText();

 private:
  QList<ChatMessageVM> rows_;
  QTimer textNotify_;
  int dirtyRow_ = -1;
};

class AiChatModel : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(AiChat)
  QML_SINGLETON
  Q_PROPERTY(QAbstractListModel* messages READ messagesModel CONSTANT)
  Q_PROPERTY(int messageCount READ messageCount NOTIFY messageCountChanged)
  Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
  Q_PROPERTY(QString errorText READ errorText WRITE setErrorText NOTIFY errorTextChanged)
  Q_PROPERTY(
      QString permissionWarning READ permissionWarning WRITE setPermissionWarning NOTIFY permissionWarningChanged)
  Q_PROPERTY(bool hasPendingConfirmation READ hasPendingConfirmation NOTIFY pendingConfirmationChanged)
  Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY pendingConfirmationChanged)
  Q_PROPERTY(QString sessionId READ sessionId NOTIFY sessionIdChanged)

 public:
  static inline const QString NEEDS_PROVIDER = QStringLiteral("请先在「AI 设置」里填写服务商与模型");
  static inline const QString NEEDS_KEY = QStringLiteral("请先在「AI 设置」里填写 API Key");
  static inline const QString RUNNING = QStringLiteral("执行中…");

  // `transport` carries the requests (wrapped so that every response is heard later).
  AiChatModel(AiSettingsStore& settings, AiHistoryStore& history, velkor::ai::AiAppFacade& facade,
              std::shared_ptr<velkor::ai::AiStreamTransport> transport, QObject* parent = nullptr);
  ~AiChatModel() override;
  // Over the shared stores, the app facade and the network; created on first use.
  static AiChatModel& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static AiChatModel* create(QQmlEngine*, QJSEngine*);

  QAbstractListModel* messagesModel() { return &rows_; }
  const QList<ChatMessageVM>& messages() const { return rows_.rows(); }
  int messageCount() const { return rows_.rowCount(); }
  const std::vector<velkor::ai::AiMessage>& conversation() const { return conversation_; }
  bool isStreaming() const { return isStreaming_; }
  QString errorText() const { return errorText_; }
  void setErrorText(const QString& text);
  QString permissionWarning() const { return permissionWarning_; }
  void setPermissionWarning(const QString& text);
  bool hasPendingConfirmation() const { return pending_.has_value(); }
  const std::optional<PendingToolConfirmation>& pendingConfirmation() const { return pending_; }
  QString pendingTitle() const { return pending_ ? pending_->title : QString(); }
  QString sessionId() const { return sessionId_; }
  // Moves on whenever a turn starts or ends early; events of an older turn are dropped.
  int turn() const { return turn_; }

  // The screens' operations. `send` reads the key from the secret store and answers
  // later: `sent` when the question went out, otherwise the error text says why.
  Q_INVOKABLE void send(const QString& text);
  Q_INVOKABLE void stop();
  Q_INVOKABLE void newSession();
  Q_INVOKABLE void loadSession(const QString& id);
  // The user's answer to the waiting confirmation (nothing happens when none waits).
  Q_INVOKABLE void resolveConfirmation(bool proceed);
  // The built-in tools for the settings screen: [{name, title, risk}] in the toolbox's
  // order, read from the engine's tool catalogue; no tool runs.
  Q_INVOKABLE QVariantList toolRows() const;

  // The engine's events (through EngineListener) and the tool host's request.
  void handleDelta(const QString& text);
  void handleToolStarted(const QString& callId, const QString& name, const QString& title);
  void handleToolFinished(const QString& callId, const QString& name, const QString& summary, bool isError,
                          const QString& cardJson);
  void handleCompleted(const std::vector<velkor::ai::AiMessage>& messages, velkor::ai::AiStopReason stop);
  void handleFailed(const velkor::ai::AiError& error);
  void requestConfirmation(PendingToolConfirmation pending);

 signals:
  void sent();
  void messageCountChanged();
  void isStreamingChanged();
  void errorTextChanged();
  void permissionWarningChanged();
  void pendingConfirmationChanged();
  void sessionIdChanged();

 private:
  void startTurn(const QString& apiKey);
  void openAnswerRow();
  void finishStreamingMessage();
  void persistIfNeeded();
  void skipPending();
  void setStreaming(bool on);
  void setSessionId(const QString& id);

  AiSettingsStore& settings_;
  AiHistoryStore& history_;
  ChatMessagesModel rows_;
  std::unique_ptr<velkor::ai::AiToolbox> tools_;
  std::shared_ptr<ConfirmingToolHost> toolHost_;
  std::shared_ptr<EngineListener> listener_;
  std::unique_ptr<velkor::ai::AiChatEngine> engine_;
  std::vector<velkor::ai::AiMessage> conversation_;
  std::optional<QString> streamingMessageId_;
  QHash<QString, QString> toolRowByCall_;  // the current call ids' rows
  std::optional<PendingToolConfirmation> pending_;
  bool isStreaming_ = false;
  bool readingKey_ = false;
  QString errorText_;
  QString permissionWarning_;
  QString sessionId_;
  int turn_ = 0;
};

}  // namespace velkor::app
