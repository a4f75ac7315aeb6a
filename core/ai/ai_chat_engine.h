#pragma once
// One chat turn at a time: the conversation goes to the configured provider, the streamed
// answer comes back piece by piece to the chat listener, tool calls run through the tool
// host and their results go back to the model, up to the round limit. A turn ends with
// exactly one onTurnCompleted or one onFailed (unless the transport or a tool never answers).
//
// The engine has no threads: it runs on the caller's thread and in the transport's and the
// host's callbacks, which must all come on that same thread. Calls of one round that are all
// read-only are issued to the host together before any answer is awaited; otherwise one
// after another. Destroying the engine stops its request; later reports are dropped.
//
// Before any request is built, every tool call in the conversation that has no result gets
// an error result ("未执行：…"): providers refuse a conversation with unanswered calls.
// A plain-HTTP endpoint is refused before the key is sent unless the user allowed it and
// the host is local or private.

#include <memory>
#include <string>
#include <vector>

#include "core/ai/ai_config.h"
#include "core/ai/ai_message.h"
#include "core/ai/ai_tool_router.h"
#include "core/ai/ai_transport.h"

namespace velkor::ai {

class AiChatEngine {
 public:
  AiChatEngine(std::shared_ptr<AiStreamTransport> transport, std::shared_ptr<AiChatListener> listener,
               AiToolRouterFn router = {});
  ~AiChatEngine();
  AiChatEngine(const AiChatEngine&) = delete;
  AiChatEngine& operator=(const AiChatEngine&) = delete;

  // Starts a turn over a copy of `messages`; returns at once. `toolHost` may be null.
  void start(const AiConfig& config, std::string apiKey, std::vector<AiMessage> messages,
             std::shared_ptr<AiToolHost> toolHost);
  // Cancels the current turn: one onFailed(CANCELLED) unless the turn already ended.
  void cancel();
  // The conversation of the current turn, with everything appended so far.
  const std::vector<AiMessage>& messages() const;

  // Messages of the engine's own that go into the conversation.
  static constexpr std::string_view ROUND_LIMIT_INSTRUCTION =
      "（系统）工具调用次数已达上限，请直接根据已有结果给出最终答复，不要再调用工具。";
  static constexpr std::string_view NOT_RUN_AT_LIMIT = "[错误] 未执行：已达到工具调用次数上限";
  static constexpr std::string_view NOT_RUN = "[错误] 未执行：该工具调用没有运行";
  static constexpr std::string_view ERROR_PREFIX = "[错误] ";
  // How often the request without tools is repeated when the model still asks for tools.
  static constexpr int MAX_LIMIT_REQUESTS = 2;

 private:
  class Impl;
  std::shared_ptr<Impl> impl_;
};

// Gives every tool call that has no result in `messages` an error result with `text`,
// placed right after the results its assistant message already has.
void answerUnansweredCalls(std::vector<AiMessage>& messages, std::string_view text);

}  // namespace velkor::ai
