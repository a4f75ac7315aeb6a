/*
 * Carries the AI engine's callbacks over to the chat model on the GUI thread. EngineListener turns
 * each engine event into a queued call on the model, and that call runs only if the model still
 * exists and is on the same turn as when the event was posted. ConfirmingToolHost wraps a toolbox:
 * it refuses tools switched off in the settings, and for side-effect tools it can hand the model a
 * pending confirmation whose run or skip answers the engine. The stream adapters post every
 * listener callback to the main thread.
 */
#include "app/ai/engine_adapters.h"

#include <QCoreApplication>

#include "app/ai/ai_chat_model.h"
#include "app/ai/ai_settings_store.h"
#include "core/ai/ai_toolbox.h"

namespace velkor::app {

namespace ai = velkor::ai;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

void postToMain(std::function<void()> work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

}  // namespace

// ---- EngineListener -------------------------------------------------------------------------

void EngineListener::post(std::function<void(AiChatModel&)> event) {
  if (!model_) return;
  // The turn is captured now; if the model is destroyed (QPointer turns null) or its turn has
  // changed by the time the queued call runs, the event is dropped.
  const int turn = model_->turn();
  QPointer<AiChatModel> model = model_;
  QMetaObject::invokeMethod(
      model.data(),
      [model, turn, event = std::move(event)] {
        if (model && model->turn() == turn) event(*model);
      },
      Qt::QueuedConnection);
}

void EngineListener::onAssistantDelta(const std::string& text) {
  // The text is converted into the lambda's own QString now, because the referenced string need
  // not live until the queued call runs.
  post([text = qs(text)](AiChatModel& m) { m.handleDelta(text); });
}

void EngineListener::onToolStarted(const std::string& callId, const std::string& name, const std::string& title) {
  post([callId = qs(callId), name = qs(name), title = qs(title)](AiChatModel& m) {
    m.handleToolStarted(callId, name, title);
  });
}

void EngineListener::onToolFinished(const std::string& callId, const std::string& name, const std::string&,
                                    const std::string& summary, bool isError, const std::string& cardJson) {
  // The unnamed third argument is not passed on to the model.
  post([callId = qs(callId), name = qs(name), summary = qs(summary), isError, cardJson = qs(cardJson)](AiChatModel& m) {
    m.handleToolFinished(callId, name, summary, isError, cardJson);
  });
}

void EngineListener::onTurnCompleted(const std::vector<ai::AiMessage>& messages, ai::AiStopReason stop) {
  post([messages, stop](AiChatModel& m) { m.handleCompleted(messages, stop); });
}

void EngineListener::onFailed(const ai::AiError& error) {
  post([error](AiChatModel& m) { m.handleFailed(error); });
}

// ---- ConfirmingToolHost ---------------------------------------------------------------------

std::vector<ai::AiToolSpec> ConfirmingToolHost::specs() { return box_.specs(); }

ai::AiToolResult ConfirmingToolHost::skippedResult() { return {"用户拒绝执行该操作", "已取消", true, ""}; }

ai::AiToolResult ConfirmingToolHost::disabledResult() {
  return {"该工具已被用户在 AI 设置中关闭，不能调用", "已关闭", true, ""};
}

void ConfirmingToolHost::execute(const ai::AiToolCall& call, std::function<void(const ai::AiToolResult&)> callback) {
  const AiSettings& settings = settings_.settings();
  // The engine leaves switched-off tools out of the request; a model may still name one.
  if (settings.disabledTools.contains(qs(call.name))) {
    callback(disabledResult());
    return;
  }
  const std::vector<ai::AiToolSpec> tools = box_.specs();
  const auto tool =
      std::find_if(tools.begin(), tools.end(), [&](const ai::AiToolSpec& t) { return t.name == call.name; });
  // Confirmation is asked only when the tool is found in the specs, is marked SIDE_EFFECT, the
  // setting is on and a model is attached; an unknown name goes straight to the toolbox.
  const bool asks =
      tool != tools.end() && tool->risk == ai::AiToolRisk::SIDE_EFFECT && settings.confirmSideEffects && model_;
  if (!asks) {
    box_.execute(call, std::move(callback));
    return;
  }
  QPointer<AiChatModel> model = model_;
  const int turn = model->turn();
  ai::AiToolbox* box = &box_;
  // The callback is shared so that both the run path and the skip path of the pending confirmation
  // can answer the same engine callback.
  auto answer = std::make_shared<std::function<void(const ai::AiToolResult&)>>(std::move(callback));
  const QString title = qs(tool->title);
  QMetaObject::invokeMethod(
      model.data(),
      [model, turn, call, title, box, answer] {
        PendingToolConfirmation pending{qs(call.id), qs(call.name), title,
                                        [box, call, answer] { box->execute(call, *answer); },
                                        [answer] { (*answer)(skippedResult()); }};
        // A request of a turn that was stopped meanwhile is refused at once.
        if (!model || model->turn() != turn) {
          pending.skip();
          return;
        }
        model->requestConfirmation(std::move(pending));
      },
      Qt::QueuedConnection);
}

// ---- Stream adapters ------------------------------------------------------------------------

std::shared_ptr<ai::AiRequestHandle> MainThreadStreamTransport::start(const ai::AiHttpRequest& request,
                                                                      std::shared_ptr<ai::AiStreamListener> listener) {
  // Each listener is wrapped before the inner transport sees it, so chunks, completion and failure
  // reach it as queued calls on the main thread, in the order posted.
  return inner_->start(request, std::make_shared<MainThreadStreamListener>(std::move(listener)));
}

void MainThreadStreamListener::onChunk(const std::string& text) {
  postToMain([target = target_, text] { target->onChunk(text); });
}

void MainThreadStreamListener::onCompleted() {
  postToMain([target = target_] { target->onCompleted(); });
}

void MainThreadStreamListener::onFailed(const ai::AiError& error) {
  postToMain([target = target_, error] { target->onFailed(error); });
}

}  // namespace velkor::app
