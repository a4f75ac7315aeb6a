#pragma once
// The app's side of the chat engine's interfaces, as the chat model wires them:
//   EngineListener            engine events -> the chat model, one main-loop turn later, tagged
//                             with the model's turn so that events of a stopped turn are dropped;
//   ConfirmingToolHost        the toolbox, refusing tools switched off in the settings and asking
//                             the user before a tool with side effects runs;
//   MainThreadStreamTransport any AiStreamTransport whose listener calls are re-posted, so the
//                             engine always hears the response after its own call returned.
// Every hop is a queued call on the GUI thread; events keep their order. Nothing here holds
// the chat model alive.

#include <functional>
#include <memory>

#include <QPointer>
#include <QString>

#include "core/ai/ai_transport.h"

namespace velkor::ai {
class AiToolbox;
}

namespace velkor::app {

class AiChatModel;
class AiSettingsStore;

// A side-effect tool call that waits for the user's decision.
struct PendingToolConfirmation {
  QString callId;
  QString name;
  QString title;
  std::function<void()> proceed;  // runs the tool
  std::function<void()> skip;     // refuses the call
};

class EngineListener : public velkor::ai::AiChatListener {
 public:
  void setModel(AiChatModel* model) { model_ = model; }

  void onAssistantDelta(const std::string& text) override;
  void onReasoningDelta(const std::string&) override {}
  void onToolStarted(const std::string& callId, const std::string& name, const std::string& title) override;
  void onToolFinished(const std::string& callId, const std::string& name, const std::string& title,
                      const std::string& summary, bool isError, const std::string& cardJson) override;
  void onUsage(std::int32_t, std::int32_t) override {}
  void onTurnCompleted(const std::vector<velkor::ai::AiMessage>& messages, velkor::ai::AiStopReason stop) override;
  void onFailed(const velkor::ai::AiError& error) override;

 private:
  // Runs `event` on the model later, unless the model is gone or its turn moved on.
  void post(std::function<void(AiChatModel&)> event);
  QPointer<AiChatModel> model_;
};

class ConfirmingToolHost : public velkor::ai::AiToolHost {
 public:
  ConfirmingToolHost(velkor::ai::AiToolbox& box, AiSettingsStore& settings) : box_(box), settings_(settings) {}
  void setModel(AiChatModel* model) { model_ = model; }

  std::vector<velkor::ai::AiToolSpec> specs() override;
  void execute(const velkor::ai::AiToolCall& call,
               std::function<void(const velkor::ai::AiToolResult&)> callback) override;

  // What the engine gets for a refused call, and for a tool the user switched off.
  static velkor::ai::AiToolResult skippedResult();
  static velkor::ai::AiToolResult disabledResult();

 private:
  velkor::ai::AiToolbox& box_;
  AiSettingsStore& settings_;
  QPointer<AiChatModel> model_;
};

class MainThreadStreamTransport : public velkor::ai::AiStreamTransport {
 public:
  explicit MainThreadStreamTransport(std::shared_ptr<velkor::ai::AiStreamTransport> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<velkor::ai::AiRequestHandle> start(const velkor::ai::AiHttpRequest& request,
                                                     std::shared_ptr<velkor::ai::AiStreamListener> listener) override;

 private:
  std::shared_ptr<velkor::ai::AiStreamTransport> inner_;
};

class MainThreadStreamListener : public velkor::ai::AiStreamListener {
 public:
  explicit MainThreadStreamListener(std::shared_ptr<velkor::ai::AiStreamListener> target)
      : target_(std::move(target)) {}
  void onChunk(const std::string& text) override;
  void onCompleted() override;
  void onFailed(const velkor::ai::AiError& error) override;

 private:
  std::shared_ptr<velkor::ai::AiStreamListener> target_;
};

}  // namespace velkor::app
