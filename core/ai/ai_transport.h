#pragma once
// The engine's boundary to the app: one HTTP request record, the streaming transport that
// sends it, the handle that stops it, the listener that hears one response, and the chat
// listener that hears one turn. The app implements the transport, the handle and the chat
// listener; every call runs on one thread (the app's main thread).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ai/ai_event.h"
#include "core/ai/ai_message.h"

namespace velkor::ai {

struct AiHttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  std::string body;                                          // JSON, sent as UTF-8
  std::int32_t timeoutSeconds = 120;
  bool stream = true;
  bool operator==(const AiHttpRequest&) const = default;
};

// Header names that carry secrets (API keys, bearer tokens, cookies), case-insensitive.
bool isCredentialHeader(std::string_view name);

// Text form for debugging: secret header values show as "***" and the body only as its
// size, so that neither a key nor a conversation ends up in a log.
std::string toString(const AiHttpRequest& request);

class AiRequestHandle {
 public:
  virtual ~AiRequestHandle() = default;
  // Stops the request; the transport may still report its end, which the engine ignores.
  virtual void cancel() = 0;
};

class AiStreamListener {
 public:
  virtual ~AiStreamListener() = default;
  virtual void onChunk(const std::string& text) = 0;  // decoded text, any cut
  virtual void onCompleted() = 0;
  virtual void onFailed(const AiError& error) = 0;  // already classified
};

class AiStreamTransport {
 public:
  virtual ~AiStreamTransport() = default;
  // POSTs the request and returns at once; reports to `listener` only after returning:
  // chunks then onCompleted for a 2xx status, otherwise one onFailed (fromHttp, network,
  // cancelled). At most one of onCompleted and onFailed, and nothing after it.
  virtual std::shared_ptr<AiRequestHandle> start(const AiHttpRequest& request,
                                                 std::shared_ptr<AiStreamListener> listener) = 0;
};

class AiChatListener {
 public:
  virtual ~AiChatListener() = default;
  virtual void onAssistantDelta(const std::string& text) = 0;
  virtual void onReasoningDelta(const std::string& text) = 0;
  virtual void onToolStarted(const std::string& callId, const std::string& name, const std::string& title) = 0;
  virtual void onToolFinished(const std::string& callId, const std::string& name, const std::string& title,
                              const std::string& summary, bool isError, const std::string& cardJson) = 0;
  virtual void onUsage(std::int32_t inputTokens, std::int32_t outputTokens) = 0;
  virtual void onTurnCompleted(const std::vector<AiMessage>& messages, AiStopReason stop) = 0;
  virtual void onFailed(const AiError& error) = 0;
};

// Plain HTTP carries the API key in the clear: it is accepted only when the user allowed
// it and the host is this machine or a private network. The reason for refusal, or nothing
// when the URL may be used (any scheme but "http" is left to the transport).
std::optional<std::string> cleartextRefusal(std::string_view url, bool allowCleartext);

// "localhost", "*.localhost", "*.local", and literal loopback, private (RFC 1918),
// link-local and unique-local addresses.
bool isLocalOrPrivateHost(std::string_view host);

}  // namespace velkor::ai
