#include "core/ai/ai_chat_engine.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/ai/ai_codecs.h"
#include "core/ai/ai_sse_parser.h"
#include "core/ai/ai_stream_decoder.h"
#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

namespace {

constexpr std::size_t MIN_MASKED_KEY_BYTES = 4;
constexpr std::int32_t REQUEST_TIMEOUT_SECONDS = 120;
constexpr std::string_view MISSING_URL_OR_MODEL = "请先在「AI 设置」里填写 Base URL 与模型";
constexpr std::string_view MISSING_KEY = "请先在「AI 设置」里填写 API Key";
constexpr std::string_view NO_RECOGNISED_REPLY = "没有收到可识别的模型回复（响应不是有效的事件流）";
constexpr std::string_view NO_TOOL_RESULT = "工具没有返回结果";
// Ends an answer whose response stopped without the provider's end signal.
constexpr std::string_view CUT_SHORT_NOTE = "\n\n（回答可能不完整：连接提前结束）";

// One tool call being assembled from the stream.
struct MutableCall {
  std::int32_t index = 0;
  std::string id;
  std::string name;
  std::string args;
};

// A host's answer function must run once; a second answer is dropped.
struct Once {
  bool used = false;
  bool take() { return !std::exchange(used, true); }
};

}  // namespace

void answerUnansweredCalls(std::vector<AiMessage>& messages, std::string_view text) {
  // First find where results are missing, so that a sound conversation is not copied.
  std::vector<std::pair<std::size_t, AiMessage>> inserts;  // (insert before, result)
  std::size_t i = 0;
  while (i < messages.size()) {
    const AiMessage& m = messages[i++];
    if (m.role != AiRole::ASSISTANT || m.calls.empty()) continue;
    std::unordered_set<std::string> answered;
    for (; i < messages.size() && messages[i].role == AiRole::TOOL; ++i) answered.insert(messages[i].toolCallId);
    for (const AiToolCall& call : m.calls) {
      if (!answered.contains(call.id)) {
        inserts.emplace_back(i, AiMessage::toolResult(call.id, call.name, std::string(text), true));
      }
    }
  }
  if (inserts.empty()) return;
  std::vector<AiMessage> out;
  out.reserve(messages.size() + inserts.size());
  std::size_t k = 0;
  for (std::size_t pos = 0; pos <= messages.size(); ++pos) {
    for (; k < inserts.size() && inserts[k].first == pos; ++k) out.push_back(std::move(inserts[k].second));
    if (pos < messages.size()) out.push_back(std::move(messages[pos]));
  }
  messages = std::move(out);
}

class AiChatEngine::Impl : public std::enable_shared_from_this<Impl> {
 public:
  Impl(std::shared_ptr<AiStreamTransport> transport, std::shared_ptr<AiChatListener> listener, AiToolRouterFn router)
      : transport_(std::move(transport)), listener_(std::move(listener)), router_(std::move(router)) {}

  void start(const AiConfig& config, std::string apiKey, std::vector<AiMessage> messages,
             std::shared_ptr<AiToolHost> toolHost) {
    auto self = shared_from_this();
    // A request still running from an earlier turn is stopped without a report.
    dropRequest();
    config_ = config.normalized();
    apiKey_ = std::move(apiKey);
    messages_ = std::move(messages);
    toolHost_ = std::move(toolHost);
    cancelled_ = false;
    finished_ = false;
    toolRounds_ = 0;
    limitRequests_ = 0;
    ++turn_;
    std::string lastUser;
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
      if (it->role == AiRole::USER) {
        lastUser = it->text;
        break;
      }
    }
    routedTools_ = router_ ? router_(lastUser) : std::vector<std::string>{};
    sendRequest(toolHost_ != nullptr);
  }

  void cancel() {
    auto self = shared_from_this();
    cancelled_ = true;
    dropRequest();
    if (!finished_) {
      finished_ = true;
      listener_->onFailed(AiError::cancelled());
    }
  }

  // The engine is gone: stop the request, report nothing more.
  void detach() {
    dead_ = true;
    dropRequest();
  }

  const std::vector<AiMessage>& messages() const { return messages_; }

  // ---- Reports of the current request's transport ----

  void onChunk(std::uint64_t request, const std::string& piece) {
    if (!isCurrentRequest(request) || cancelled_) return;
    auto self = shared_from_this();
    const std::uint64_t turn = turn_;
    for (const AiSseFrame& frame : sseParser_->feed(piece)) {
      if (!isCurrentRequest(request)) return;
      decodeFrame(frame);
    }
    if (turn == turn_ && sseParser_->overflow()) failStream(AiError::parse(*sseParser_->overflow()));
  }

  void onCompleted(std::uint64_t request) {
    if (!isCurrentRequest(request) || cancelled_ || finished_) return;
    auto self = shared_from_this();
    handle_.reset();
    requestOpen_ = false;
    for (const AiSseFrame& frame : sseParser_->flush()) {
      if (!isCurrentRequest(request)) return;
      decodeFrame(frame);
    }
    if (!isCurrentRequest(request)) return;
    // The answer stays, marked, so that neither the screen nor the history passes it off
    // as whole.
    if (eventsSeen_ && !streamFailed_ && !decoder_->endSignalSeen()) {
      handleEvents({AiEvent::textDelta(std::string(CUT_SHORT_NOTE))});
    }
    handleEvents(decoder_->finish());
    if (!isCurrentRequest(request) || cancelled_ || finished_ || streamFailed_) return;
    // A body that carried nothing a decoder could read (an HTML page, garbage, an empty
    // body) is not an empty answer.
    if (!eventsSeen_) {
      failStream(AiError::parse(std::string(NO_RECOGNISED_REPLY)));
      return;
    }
    endResponse();
  }

  void onFailed(std::uint64_t request, const AiError& error) {
    if (!isCurrentRequest(request) || cancelled_ || finished_) return;
    auto self = shared_from_this();
    handle_.reset();
    requestOpen_ = false;
    failStream(error);
  }

 private:
  class RequestListener final : public AiStreamListener {
   public:
    RequestListener(std::weak_ptr<Impl> engine, std::uint64_t request)
        : engine_(std::move(engine)), request_(request) {}
    void onChunk(const std::string& text) override {
      if (auto e = engine_.lock()) e->onChunk(request_, text);
    }
    void onCompleted() override {
      if (auto e = engine_.lock()) e->onCompleted(request_);
    }
    void onFailed(const AiError& error) override {
      if (auto e = engine_.lock()) e->onFailed(request_, error);
    }

   private:
    std::weak_ptr<Impl> engine_;
    std::uint64_t request_;
  };

  struct SequentialRound {
    std::vector<AiToolCall> calls;
    std::size_t next = 0;
    bool inLoop = false;
    std::uint64_t turn = 0;
  };

  struct ParallelRound {
    std::vector<AiToolCall> calls;
    std::vector<std::optional<AiToolResult>> slots;
    std::size_t outstanding = 0;
    std::uint64_t turn = 0;
  };

  bool isCurrentRequest(std::uint64_t request) const { return !dead_ && request == request_; }
  bool isCurrentTurn(std::uint64_t turn) const { return !dead_ && turn == turn_; }

  void dropRequest() {
    requestOpen_ = false;
    ++request_;  // later reports of the dropped request are stale
    if (auto h = std::move(handle_)) h->cancel();
  }

  void failStream(const AiError& error) {
    streamFailed_ = true;
    finishWithError(error);
  }

  void decodeFrame(const AiSseFrame& frame) {
    std::vector<AiEvent> events = decoder_->onFrame(frame);
    if (!events.empty()) eventsSeen_ = true;
    handleEvents(std::move(events));
  }

  // ---- B: one request ----

  void sendRequest(bool withTools) {
    if (cancelled_ || dead_) return;
    if (text::isBlank(config_.baseUrl) || text::isBlank(config_.model)) {
      finishWithError(AiError::noConfig(std::string(MISSING_URL_OR_MODEL)));
      return;
    }
    if (text::isBlank(apiKey_)) {
      finishWithError(AiError::noConfig(std::string(MISSING_KEY)));
      return;
    }
    const std::string url = config_.endpoint();
    if (auto refusal = cleartextRefusal(url, config_.allowCleartext)) {
      finishWithError(AiError::noConfig(std::move(*refusal)));
      return;
    }
    answerUnansweredCalls(messages_, NOT_RUN);

    answerText_.clear();
    reasoningText_.clear();
    pendingCalls_.clear();
    callSlots_.clear();
    stopReason_.reset();
    streamFailed_ = false;
    eventsSeen_ = false;

    std::vector<AiToolSpec> tools;
    if (withTools && toolHost_) {
      const std::vector<std::string> disabled = config_.disabledToolNames();
      const auto contains = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
      };
      for (AiToolSpec& toolSpec : toolHost_->specs()) {
        if (contains(disabled, toolSpec.name)) continue;
        if (!routedTools_.empty() && !contains(routedTools_, toolSpec.name)) continue;
        tools.push_back(std::move(toolSpec));
      }
    }

    AiHttpRequest request;
    request.url = url;
    request.body = AiCodecs::chatBody(config_, config_.effectiveSystemPrompt(), messages_, tools);
    request.timeoutSeconds = REQUEST_TIMEOUT_SECONDS;
    request.stream = true;
    const std::string key(text::trim(apiKey_));
    switch (config_.protocol) {
      case AiProtocol::OPENAI_CHAT: request.headers.emplace_back("Authorization", "Bearer " + key); break;
      case AiProtocol::ANTHROPIC_MESSAGES:
        request.headers.emplace_back("x-api-key", key);
        request.headers.emplace_back("anthropic-version", "2023-06-01");
        break;
      case AiProtocol::GEMINI: request.headers.emplace_back("x-goog-api-key", key); break;
    }
    request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("Accept", "text/event-stream");

    decoder_ = makeStreamDecoder(config_.protocol);
    sseParser_ = std::make_unique<AiSseParser>();
    const std::uint64_t id = ++request_;
    requestOpen_ = true;
    auto handle = transport_->start(request, std::make_shared<RequestListener>(weak_from_this(), id));
    // A transport that reported the end from within start leaves nothing to cancel.
    if (request_ == id && requestOpen_) handle_ = std::move(handle);
  }

  // ---- D: events of the current response ----

  void handleEvents(std::vector<AiEvent> events) {
    const std::uint64_t turn = turn_;
    for (AiEvent& e : events) {
      if (cancelled_ || !isCurrentTurn(turn)) return;
      switch (e.kind) {
        case AiEventKind::TEXT_DELTA:
          answerText_ += e.text;
          listener_->onAssistantDelta(e.text);
          break;
        case AiEventKind::REASONING_DELTA:
          reasoningText_ += e.text;
          listener_->onReasoningDelta(e.text);
          break;
        case AiEventKind::TOOL_CALL_STARTED: onToolCallStarted(e); break;
        case AiEventKind::TOOL_ARGS_DELTA:
          if (auto it = callSlots_.find(e.index); it != callSlots_.end()) pendingCalls_[it->second].args += e.text;
          break;
        case AiEventKind::USAGE: listener_->onUsage(e.inputTokens, e.outputTokens); break;
        case AiEventKind::FINISHED: stopReason_ = e.stop; break;
        case AiEventKind::FAILED:
          // The events after the error are still reported; they can no longer change the end.
          if (e.error) failStream(*e.error);
          break;
      }
    }
  }

  void onToolCallStarted(const AiEvent& e) {
    const auto it = callSlots_.find(e.index);
    if (it == callSlots_.end()) {
      MutableCall call;
      call.index = e.index;
      call.id = !e.callId.empty() ? e.callId : "call_" + std::to_string(e.index) + "_" + e.toolName;
      call.name = e.toolName;
      callSlots_.emplace(e.index, pendingCalls_.size());
      pendingCalls_.push_back(call);
      listener_->onToolStarted(call.id, call.name, titleOf(call.name));
      return;
    }
    MutableCall& existing = pendingCalls_[it->second];
    // The name may come after the first pieces of the arguments: those are kept.
    if (existing.name.empty() && !e.toolName.empty()) existing.name = e.toolName;
  }

  // ---- E: the response ended normally ----

  void endResponse() {
    const AiStopReason stop = stopReason_.value_or(AiStopReason::END_TURN);
    std::vector<AiToolCall> calls;
    calls.reserve(pendingCalls_.size());
    for (const MutableCall& c : pendingCalls_) {
      calls.push_back({c.id, c.name, text::isBlank(c.args) ? std::string("{}") : c.args});
    }
    AiMessage answer = AiMessage::assistant(answerText_);
    answer.calls = calls;
    answer.partsJson = decoder_->turnPartsJson();
    messages_.push_back(std::move(answer));

    if (stop == AiStopReason::TOOL_USE && toolHost_ && !calls.empty()) {
      ++toolRounds_;
      if (toolRounds_ <= config_.maxToolRounds) {
        startTools(std::move(calls));
        return;
      }
      // Round limit: these calls are not run, yet each needs a result before the model
      // may be asked again.
      for (const AiToolCall& call : calls) {
        messages_.push_back(AiMessage::toolResult(call.id, call.name, std::string(NOT_RUN_AT_LIMIT), true));
      }
      // A model that keeps asking for tools without any on offer would loop for ever.
      if (limitRequests_ < MAX_LIMIT_REQUESTS) {
        ++limitRequests_;
        messages_.push_back(AiMessage::user(std::string(ROUND_LIMIT_INSTRUCTION)));
        sendRequest(false);
        return;
      }
    }
    finished_ = true;
    listener_->onTurnCompleted(messages_, stop);
  }

  // ---- F, G, H: tool rounds ----

  void startTools(std::vector<AiToolCall> calls) {
    if (cancelled_) return;
    const std::vector<AiToolSpec> specs = toolHost_->specs();
    bool allReadOnly = calls.size() > 1;
    for (const AiToolCall& call : calls) {
      const auto toolSpec =
          std::find_if(specs.begin(), specs.end(), [&](const AiToolSpec& s) { return s.name == call.name; });
      if (toolSpec == specs.end() || toolSpec->risk != AiToolRisk::READ_ONLY) allReadOnly = false;
    }
    if (allReadOnly) {
      runTogether(std::move(calls));
    } else {
      auto round = std::make_shared<SequentialRound>();
      round->calls = std::move(calls);
      round->turn = turn_;
      runInTurn(round);
    }
  }

  void runTogether(std::vector<AiToolCall> calls) {
    auto round = std::make_shared<ParallelRound>();
    round->slots.resize(calls.size());
    round->outstanding = calls.size();
    round->calls = std::move(calls);
    round->turn = turn_;
    const std::shared_ptr<AiToolHost> host = toolHost_;
    for (std::size_t i = 0; i < round->calls.size(); ++i) {
      host->execute(round->calls[i],
                    [weak = weak_from_this(), round, i, once = std::make_shared<Once>()](const AiToolResult& result) {
                      if (!once->take()) return;
                      auto self = weak.lock();
                      if (!self || !self->isCurrentTurn(round->turn)) return;
                      round->slots[i] = result;
                      if (--round->outstanding == 0 && !self->cancelled_) self->finishTogether(*round);
                    });
    }
  }

  void finishTogether(const ParallelRound& round) {
    for (std::size_t i = 0; i < round.calls.size(); ++i) {
      if (!isCurrentTurn(round.turn)) return;
      appendToolResult(round.calls[i], round.slots[i] ? *round.slots[i]
                                                      : AiToolResult{std::string(NO_TOOL_RESULT), "无结果", true, ""});
    }
    if (isCurrentTurn(round.turn)) sendRequest(true);
  }

  // One call after another. A loop rather than recursion: a host that answers within
  // `execute` would otherwise nest one stack frame per call.
  void runInTurn(const std::shared_ptr<SequentialRound>& round) {
    round->inLoop = true;
    while (isCurrentTurn(round->turn)) {
      if (cancelled_) break;
      if (round->next >= round->calls.size()) {
        round->inLoop = false;
        sendRequest(true);
        return;
      }
      const std::size_t i = round->next;
      toolHost_->execute(round->calls[i], [weak = weak_from_this(), round, i,
                                           once = std::make_shared<Once>()](const AiToolResult& result) {
        if (!once->take()) return;
        auto self = weak.lock();
        // A result that arrives after a cancel still enters its turn; the round stops there.
        if (!self || !self->isCurrentTurn(round->turn)) return;
        self->appendToolResult(round->calls[i], result);
        round->next = i + 1;
        if (!round->inLoop) self->runInTurn(round);
      });
      if (round->next == i) break;  // the answer comes later and resumes the loop
    }
    round->inLoop = false;
  }

  void appendToolResult(const AiToolCall& call, const AiToolResult& result) {
    std::string content = truncateToolResult(result.modelText, MAX_TOOL_RESULT_CHARS);
    if (result.isError) content.insert(0, ERROR_PREFIX);
    messages_.push_back(AiMessage::toolResult(call.id, call.name, std::move(content), result.isError));
    listener_->onToolFinished(call.id, call.name, titleOf(call.name), result.summary, result.isError, result.cardJson);
  }

  // ---- J: the single failure exit ----

  void finishWithError(const AiError& error) {
    if (finished_) return;
    finished_ = true;
    if (auto h = std::move(handle_)) {
      requestOpen_ = false;
      h->cancel();
    }
    // A provider's error body may quote the request back, key included. A key of a few
    // letters is no secret, and masking it would garble the message.
    AiError shown = error;
    const std::string_view key = text::trim(apiKey_);
    // Pieces of the key are masked too (a cut upstream may have left half of one), and
    // only then is the text cut to its limit.
    if (key.size() >= MIN_MASKED_KEY_BYTES) {
      shown.message = text::truncateUtf16(text::maskSecret(std::move(shown.message), key), MAX_ERROR_MESSAGE_CHARS);
    }
    listener_->onFailed(shown);
  }

  std::string titleOf(const std::string& name) const {
    if (toolHost_) {
      for (const AiToolSpec& toolSpec : toolHost_->specs()) {
        if (toolSpec.name == name) return toolSpec.title;
      }
    }
    return name;
  }

  const std::shared_ptr<AiStreamTransport> transport_;
  const std::shared_ptr<AiChatListener> listener_;
  const AiToolRouterFn router_;

  AiConfig config_ = AiConfig::defaults();
  std::string apiKey_;
  std::shared_ptr<AiToolHost> toolHost_;
  std::vector<AiMessage> messages_;
  std::shared_ptr<AiRequestHandle> handle_;
  std::unique_ptr<AiStreamDecoder> decoder_;
  std::unique_ptr<AiSseParser> sseParser_;
  std::string answerText_;
  std::string reasoningText_;
  std::vector<MutableCall> pendingCalls_;                    // in announcement order
  std::unordered_map<std::int32_t, std::size_t> callSlots_;  // index -> position in pendingCalls_
  std::optional<AiStopReason> stopReason_;
  std::vector<std::string> routedTools_;
  int toolRounds_ = 0;
  int limitRequests_ = 0;
  bool cancelled_ = false;
  bool finished_ = false;
  bool streamFailed_ = false;
  bool eventsSeen_ = false;   // the current response carried something a decoder read
  bool requestOpen_ = false;  // the current request has not reported its end
  bool dead_ = false;
  std::uint64_t turn_ = 0;     // tells answers of an earlier turn apart
  std::uint64_t request_ = 0;  // tells reports of an earlier request apart
};

AiChatEngine::AiChatEngine(std::shared_ptr<AiStreamTransport> transport, std::shared_ptr<AiChatListener> listener,
                           AiToolRouterFn router)
    : impl_(std::make_shared<Impl>(std::move(transport), std::move(listener), std::move(router))) {}

AiChatEngine::~AiChatEngine() { impl_->detach(); }

void AiChatEngine::start(const AiConfig& config, std::string apiKey, std::vector<AiMessage> messages,
                         std::shared_ptr<AiToolHost> toolHost) {
  impl_->start(config, std::move(apiKey), std::move(messages), std::move(toolHost));
}

void AiChatEngine::cancel() { impl_->cancel(); }

const std::vector<AiMessage>& AiChatEngine::messages() const { return impl_->messages(); }

}  // namespace velkor::ai
