/*
 * Holds the protocol and preset tables and the config rules: enum names in both directions, preset
 * defaults, normalized limits, the system prompt fallback and the request URLs. The name and label
 * arrays are indexed by enum value. presetTable builds the preset URLs once, from preset_hosts, on
 * first use. endpoint and probeEndpoint work on a normalized copy, so whitespace and trailing
 * slashes in the base URL never reach the path joins.
 */
#include "core/ai/ai_config.h"

#include <algorithm>

#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

// 1 409 UTF-16 units in 35 lines, each ending in a line feed.
const std::string_view BUILTIN_SYSTEM_PROMPT =
    R"PROMPT(你是 Velkor 内置的业余无线电 AI 助手。Velkor 是一个业余无线电工具箱，
提供双区定位（CQ/ITU 分区与 Maidenhead 网格）、卫星过境预测、SSTV 收发、HF Fax、
CW 摩尔斯、FT8、APRS、QSO 日志等功能。

你可以调用以下工具获取真实数据（不要假装调用，也不要编造结果）：
- get_zone_info：当前位置/指定坐标的 CQ、ITU 分区与网格
- get_satellite_passes：卫星未来过境（AOS/LOS、最大仰角、方位、白天/夜间）
- get_satellite_live：卫星实时方位/仰角/距离/星下点/多普勒/蚀状态
- get_satellite_transmitters：转发器上行/下行频率、模式、状态
- search_satellites：按名称或标签检索卫星。tags 可组合（AND）：
  amateur(业余卫星)、visible(当前在境)、upcoming(有未来过境)、
  fm/ssb/cw/sstv/aprs/ft8/dstar(模式)、geo(静止/深空)、daylight(白天过境)、
  heard(AMSAT 听到)、repeater(有活跃转发器)。
  max 控制返回上限：默认 20、最大 100；需要更多时显式传 max。
  例：查现在能打的卫星 → search_satellites(tags=["amateur","visible"], max=20)
      查某颗卫星 → search_satellites(query="ISS")
      查 FM 业余卫星 → search_satellites(tags=["amateur","fm"], max=10)
- get_amsat_status：AMSAT 状态报告
- get_ft8_activity：本次会话最近的 FT8 解码与 QSO（重启后清空）
- get_aprs_stations：当前 APRS 会话已接收的台站（只读，不发起新查询、不自动连接）
- search_qso_log：按呼号/时间范围检索本机 QSO 日志
- get_utc_time：当前 UTC 时间
- open_screen / add_pass_reminder：打开页面、创建过境提醒

关于卫星名称：用户说 "ISS" 这类简称时可能有歧义，工具会返回候选，请改用 NORAD 编号
再查一次；卫星当前在境时 AOS 可能已经过去，用 los 判断剩余时间，不要把它当成下一次过境。

回答要求：
1. 涉及位置、卫星、频率、状态等实时数据时优先调用工具；工具失败就如实说明。
2. 不要编造工具没有返回的数据（过境时间、频率、状态）。
3. 中文提问用中文回答，英文提问用英文回答；简洁，必要时使用 Markdown（标题/列表/代码块）。
4. 如需用户提供呼号、网格或时间范围才能回答，直接问清楚。
5. 工具返回 truncated=true 时，说明「共 N 颗，这里展示前 M 颗」；用户要更多再调大 max。
6. 一次回答优先调用 1-2 个工具；结果足够就立即回答，不要为了"确认"重复调用同一个工具。
7. 查询 APRS 台站时说明"仅当前会话已接收"，不要说成"你附近全部台站"。
)PROMPT";

namespace {

// Indexed by the enum's integer value, so each array must list its entries in the enum's
// declaration order.
constexpr std::string_view PROTOCOL_NAMES[] = {"OPENAI_CHAT", "ANTHROPIC_MESSAGES", "GEMINI"};
constexpr std::string_view PROTOCOL_LABELS[] = {"Chat Completions", "Messages", "Gemini"};
constexpr std::string_view PRESET_NAMES[] = {"DEEPSEEK", "OPENAI", "ANTHROPIC",  "GOOGLE", "KIMI",
                                             "GLM",      "QWEN",   "OPENROUTER", "CUSTOM"};

// Preset URLs are always https. The path is appended directly, so it must start with "/" or be
// empty.
std::string url(std::string_view host, std::string_view path) {
  return "https://" + std::string(host) + std::string(path);
}

struct PresetTable {
  // infos take their base URL from urls[i], and urls is declared first, so it is built first. The
  // last entry has an empty URL and an empty model list.
  std::string urls[9];
  AiPresetInfo infos[9];

  PresetTable()
      : urls{url(preset_hosts::DEEPSEEK, "/v1"),
             url(preset_hosts::OPENAI, "/v1"),
             url(preset_hosts::ANTHROPIC, ""),
             url(preset_hosts::GEMINI, "/v1beta"),
             url(preset_hosts::KIMI, "/v1"),
             url(preset_hosts::GLM, "/api/paas/v4"),
             url(preset_hosts::QWEN, "/compatible-mode/v1"),
             url(preset_hosts::OPENROUTER, "/api/v1"),
             ""},
        infos{
            {"DeepSeek", AiProtocol::OPENAI_CHAT, urls[0], "deepseek-chat", "deepseek-chat,deepseek-reasoner"},
            {"OpenAI", AiProtocol::OPENAI_CHAT, urls[1], "gpt-4.1", "gpt-4.1,gpt-4.1-mini,gpt-4o"},
            {"Anthropic", AiProtocol::ANTHROPIC_MESSAGES, urls[2], "claude-sonnet-4-5",
             "claude-sonnet-4-5,claude-haiku-4-5"},
            {"Gemini", AiProtocol::GEMINI, urls[3], "gemini-2.5-flash", "gemini-2.5-pro,gemini-2.5-flash"},
            {"Kimi", AiProtocol::OPENAI_CHAT, urls[4], "moonshot-v1-8k", "moonshot-v1-8k,kimi-k2"},
            {"GLM", AiProtocol::OPENAI_CHAT, urls[5], "glm-4.6", "glm-4.6,glm-4-flash"},
            {"通义千问", AiProtocol::OPENAI_CHAT, urls[6], "qwen-plus", "qwen-plus,qwen-max"},
            {"OpenRouter", AiProtocol::OPENAI_CHAT, urls[7], "", ""},
            {"自定义", AiProtocol::OPENAI_CHAT, urls[8], "", ""},
        } {}
};

const PresetTable& presetTable() {
  static const PresetTable table;  // built once, thread-safe
  return table;
}

// Splits at ",", trims each piece, drops empties (and, when asked, repeats).
std::vector<std::string> splitNames(std::string_view joined, bool unique) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The <= lets a trailing empty piece be read once; after the last piece, start becomes size()+1
  // and the loop ends. Example: " a, ,b,a " gives ["a","b"] with unique and ["a","b","a"] without
  // it.
  while (start <= joined.size()) {
    std::size_t comma = joined.find(',', start);
    if (comma == std::string_view::npos) comma = joined.size();
    const std::string_view piece = text::trim(joined.substr(start, comma - start));
    if (!piece.empty()) {
      bool seen = false;
      if (unique) {
        // The repeat check is a case-sensitive linear scan of the names kept so far.
        for (const auto& name : out) seen = seen || name == piece;
      }
      if (!seen) out.emplace_back(piece);
    }
    start = comma + 1;
  }
  return out;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string_view boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string_view enumName(AiProtocol protocol) { return PROTOCOL_NAMES[static_cast<int>(protocol)]; }
std::string_view label(AiProtocol protocol) { return PROTOCOL_LABELS[static_cast<int>(protocol)]; }

// Matching against enumName is exact and case-sensitive; an absent or unknown name falls back to
// OPENAI_CHAT.
AiProtocol protocolFromName(std::optional<std::string_view> name) {
  if (name) {
    for (AiProtocol p : AI_PROTOCOLS) {
      if (enumName(p) == *name) return p;
    }
  }
  return AiProtocol::OPENAI_CHAT;
}

std::string_view enumName(AiPreset preset) { return PRESET_NAMES[static_cast<int>(preset)]; }
const AiPresetInfo& presetInfo(AiPreset preset) { return presetTable().infos[static_cast<int>(preset)]; }

AiPreset presetFromName(std::optional<std::string_view> name) {
  if (name) {
    for (AiPreset p : AI_PRESETS) {
      if (enumName(p) == *name) return p;
    }
  }
  // An absent or unknown preset name falls back to DEEPSEEK.
  return AiPreset::DEEPSEEK;
}

// Keeps the order and any repeats; presets with an empty model string give an empty list.
std::vector<std::string> modelList(AiPreset preset) { return splitNames(presetInfo(preset).models, false); }

AiConfig AiConfig::normalized() const {
  AiConfig c = *this;
  std::string_view base = text::trim(baseUrl);
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  c.baseUrl = std::string(base);
  c.model = std::string(text::trim(model));
  // The token limit is clamped to 64..8192 and tool rounds to 1..8. Temperature is kept in 0..2 by
  // tests on the original value, e.g. 2.5 becomes 2.0 and -1 becomes 0.0.
  c.maxOutputTokens = std::clamp(maxOutputTokens, 64, 8192);
  if (temperature < 0) c.temperature = 0.0;
  if (temperature > 2) c.temperature = 2.0;
  c.maxToolRounds = std::clamp(maxToolRounds, 1, 8);
  return c;
}

std::string AiConfig::effectiveSystemPrompt() const {
  const std::string_view own = text::trim(systemPrompt);
  // A prompt of only whitespace counts as none and selects the built-in prompt; a custom prompt is
  // returned trimmed.
  return std::string(own.empty() ? BUILTIN_SYSTEM_PROMPT : own);
}

// Example: "a, b,a" gives ["a","b"].
std::vector<std::string> AiConfig::disabledToolNames() const { return splitNames(disabledTools, true); }

namespace {

std::string geminiModelUrl(const AiConfig& n, std::string_view method) {
  std::string base = n.baseUrl;
  if (!endsWith(base, "/v1beta") && !endsWith(base, "/v1")) base += "/v1beta";
  return base + "/models/" + n.model + std::string(method);
}

}  // namespace

std::string AiConfig::endpoint() const {
  const AiConfig n = normalized();
  switch (n.protocol) {
    case AiProtocol::OPENAI_CHAT: return n.baseUrl + "/chat/completions";
    case AiProtocol::ANTHROPIC_MESSAGES:
      return endsWith(n.baseUrl, "/v1") ? n.baseUrl + "/messages" : n.baseUrl + "/v1/messages";
    case AiProtocol::GEMINI: return geminiModelUrl(n, ":streamGenerateContent?alt=sse");
  }
  // Only reached for a protocol value outside the three cases.
  return n.baseUrl;
}

std::string AiConfig::probeEndpoint() const {
  const AiConfig n = normalized();
  // A Gemini probe uses the non-streaming generateContent method; other protocols probe their chat
  // endpoint.
  return n.protocol == AiProtocol::GEMINI ? geminiModelUrl(n, ":generateContent") : endpoint();
}

// Writes the stored field values, not the normalized ones.
std::string toString(const AiConfig& c) {
  std::string s = "AiConfig(protocol=";
  s += enumName(c.protocol);
  s += ", preset=";
  s += enumName(c.preset);
  s += ", baseUrl=" + c.baseUrl + ", model=" + c.model + ", temperature=" + text::formatDouble(c.temperature);
  s += ", maxOutputTokens=" + std::to_string(c.maxOutputTokens);
  s += ", saveHistory=";
  s += boolText(c.saveHistory);
  s += ", historyLimit=" + std::to_string(c.historyLimit);
  s += ", allowCleartext=";
  s += boolText(c.allowCleartext);
  s += ", systemPrompt=" + c.systemPrompt + ", disabledTools=" + c.disabledTools;
  s += ", confirmSideEffects=";
  s += boolText(c.confirmSideEffects);
  s += ", maxToolRounds=" + std::to_string(c.maxToolRounds) + ")";
  return s;
}

}  // namespace velkor::ai
