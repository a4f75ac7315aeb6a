#pragma once
// Which provider the assistant talks to: the three wire protocols, the built-in provider
// presets and the configuration of one chat turn. The API key is not part of it: the app
// keeps the key in its secret store and hands it to the engine per turn.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::ai {

enum class AiProtocol { OPENAI_CHAT, ANTHROPIC_MESSAGES, GEMINI };

inline constexpr std::array<AiProtocol, 3> AI_PROTOCOLS = {AiProtocol::OPENAI_CHAT, AiProtocol::ANTHROPIC_MESSAGES,
                                                           AiProtocol::GEMINI};

std::string_view enumName(AiProtocol protocol);
std::string_view label(AiProtocol protocol);
// Exact, case-sensitive enum name; anything else (or nothing) is OPENAI_CHAT.
AiProtocol protocolFromName(std::optional<std::string_view> name);

enum class AiPreset { DEEPSEEK, OPENAI, ANTHROPIC, GOOGLE, KIMI, GLM, QWEN, OPENROUTER, CUSTOM };

inline constexpr std::array<AiPreset, 9> AI_PRESETS = {AiPreset::DEEPSEEK, AiPreset::OPENAI,     AiPreset::ANTHROPIC,
                                                       AiPreset::GOOGLE,   AiPreset::KIMI,       AiPreset::GLM,
                                                       AiPreset::QWEN,     AiPreset::OPENROUTER, AiPreset::CUSTOM};

struct AiPresetInfo {
  std::string_view label;
  AiProtocol protocol;
  std::string_view baseUrl;       // "" for none
  std::string_view defaultModel;  // "" for none
  std::string_view models;        // comma-joined suggestions, "" for none
};

std::string_view enumName(AiPreset preset);
const AiPresetInfo& presetInfo(AiPreset preset);
// Exact, case-sensitive enum name; anything else (or nothing) is DEEPSEEK.
AiPreset presetFromName(std::optional<std::string_view> name);
// The suggested models, trimmed, empty pieces dropped.
std::vector<std::string> modelList(AiPreset preset);

// Public API hosts of the presets, in one place so that they can be changed.
namespace preset_hosts {
inline constexpr std::string_view DEEPSEEK = "api.deepseek.com";
inline constexpr std::string_view OPENAI = "api.openai.com";
inline constexpr std::string_view ANTHROPIC = "api.anthropic.com";
inline constexpr std::string_view GEMINI = "generativelanguage.googleapis.com";
inline constexpr std::string_view KIMI = "api.moonshot.cn";
inline constexpr std::string_view GLM = "open.bigmodel.cn";
inline constexpr std::string_view QWEN = "dashscope.aliyuncs.com";
inline constexpr std::string_view OPENROUTER = "openrouter.ai";
}  // namespace preset_hosts

// The system prompt sent when the user has written none.
extern const std::string_view BUILTIN_SYSTEM_PROMPT;

struct AiConfig {
  AiProtocol protocol = AiProtocol::OPENAI_CHAT;
  AiPreset preset = AiPreset::DEEPSEEK;
  std::string baseUrl = std::string(presetInfo(AiPreset::DEEPSEEK).baseUrl);
  std::string model = "deepseek-chat";
  double temperature = 0.6;
  std::int32_t maxOutputTokens = 2048;  // 64 to 8192
  bool saveHistory = true;
  std::int32_t historyLimit = 200;
  bool allowCleartext = false;  // plain HTTP, and then only to loopback or private addresses
  std::string systemPrompt;     // blank means the built-in prompt
  std::string disabledTools;    // comma-joined tool names
  bool confirmSideEffects = true;
  std::int32_t maxToolRounds = 4;  // 1 to 8

  static AiConfig defaults() { return AiConfig{}; }

  // Trimmed base URL (no trailing "/") and model, numbers clamped to their ranges.
  AiConfig normalized() const;
  std::string effectiveSystemPrompt() const;
  // The names in `disabledTools`, trimmed, without empties or repeats, first-seen order.
  std::vector<std::string> disabledToolNames() const;
  // URL of a streaming chat request, and of a one-shot request to the same model.
  std::string endpoint() const;
  std::string probeEndpoint() const;

  bool operator==(const AiConfig&) const = default;
};

std::string toString(const AiConfig& config);

}  // namespace velkor::ai
