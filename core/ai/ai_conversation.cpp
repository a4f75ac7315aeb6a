// The conversation forms of AiBridge: stored JSON, title and Markdown export.
#include <algorithm>

#include "core/ai/ai_bridge.h"
#include "core/ai/json.h"
#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

// [{"role":"USER","text":"…","images":[{"mime":"image/jpeg","data":"…"}]},
//  {"role":"ASSISTANT","calls":[{"id":"c1","name":"get_utc_time","args":"{}"}]},
//  {"role":"TOOL","text":"…","toolCallId":"c1","toolName":"get_utc_time","isError":true}]
std::string AiBridge::messagesToJson(const std::vector<AiMessage>& messages) {
  Json list = Json::array();
  for (const AiMessage& m : messages) {
    Json entry = Json::object();
    Json::Obj& o = *entry.asObj();
    o.put("role", enumName(m.role));
    switch (m.role) {
      case AiRole::USER:
      case AiRole::ASSISTANT:
        if (!m.text.empty()) o.put("text", m.text);
        if (!m.calls.empty()) {
          Json calls = Json::array();
          for (const AiToolCall& call : m.calls) {
            Json c = Json::object();
            c.asObj()->put("id", call.id).put("name", call.name).put("args", call.argsJson);
            calls.asArr()->add(c);
          }
          o.put("calls", calls);
        }
        if (!m.images.empty()) {
          Json images = Json::array();
          for (const AiImage& image : m.images) {
            Json i = Json::object();
            i.asObj()->put("mime", image.mime).put("data", image.base64);
            images.asArr()->add(i);
          }
          o.put("images", images);
        }
        break;
      case AiRole::SYSTEM: o.put("text", m.text); break;
      case AiRole::TOOL:
        o.put("text", m.text).put("toolCallId", m.toolCallId).put("toolName", m.toolName);
        if (m.isError) o.put("isError", true);
        break;
    }
    list.asArr()->add(entry);
  }
  return list.stringify();
}

namespace {

std::string strOr(const Json::Obj& obj, std::string_view key, std::string_view fallback) {
  const std::string* s = obj.getStr(key);
  return s ? *s : std::string(fallback);
}

std::optional<AiRole> roleOf(const std::string* name) {
  if (name == nullptr) return std::nullopt;
  for (AiRole role : {AiRole::SYSTEM, AiRole::USER, AiRole::ASSISTANT, AiRole::TOOL}) {
    if (enumName(role) == *name) return role;
  }
  return std::nullopt;
}

}  // namespace

std::vector<AiMessage> AiBridge::messagesFromJson(std::string_view json) {
  std::vector<AiMessage> out;
  const auto root = Json::parse(json);
  const Json::Arr* list = root ? root->asArr() : nullptr;
  if (list == nullptr) return out;
  for (const Json& node : list->list) {
    const Json::Obj* obj = node.asObj();
    if (obj == nullptr) continue;
    const auto role = roleOf(obj->getStr("role"));
    if (!role) continue;
    AiMessage m;
    m.role = *role;
    m.text = strOr(*obj, "text", "");
    if (const Json::Arr* calls = obj->getArr("calls")) {
      for (const Json& c : calls->list) {
        if (const Json::Obj* call = c.asObj()) {
          m.calls.push_back({strOr(*call, "id", ""), strOr(*call, "name", ""), strOr(*call, "args", "{}")});
        }
      }
    }
    if (const Json::Arr* images = obj->getArr("images")) {
      for (const Json& i : images->list) {
        if (const Json::Obj* image = i.asObj()) {
          m.images.push_back({strOr(*image, "data", ""), strOr(*image, "mime", "image/jpeg")});
        }
      }
    }
    m.toolCallId = strOr(*obj, "toolCallId", "");
    m.toolName = strOr(*obj, "toolName", "");
    const Json* isError = obj->get("isError");
    m.isError = isError != nullptr && isError->boolOrNull().value_or(false);
    out.push_back(std::move(m));
  }
  return out;
}

std::string AiBridge::conversationTitle(const std::vector<AiMessage>& messages) {
  static constexpr std::string_view NEW_CONVERSATION = "新对话";
  const auto first =
      std::find_if(messages.begin(), messages.end(), [](const AiMessage& m) { return m.role == AiRole::USER; });
  if (first == messages.end()) return std::string(NEW_CONVERSATION);
  std::string title(text::trim(first->text));
  if (title.empty()) return std::string(NEW_CONVERSATION);
  std::replace(title.begin(), title.end(), '\n', ' ');
  if (text::utf16Length(title) > TITLE_MAX_CHARS) {
    // Never split a surrogate pair: the cut moves one unit earlier then.
    return text::truncateUtf16(title, TITLE_MAX_CHARS) + "…";
  }
  return title;
}

std::string AiBridge::messagesToMarkdown(const std::vector<AiMessage>& messages, std::string_view title) {
  std::string md = "# " + std::string(title) + "\n\n";
  for (const AiMessage& m : messages) {
    switch (m.role) {
      case AiRole::USER: {
        md += "**我**：";
        for (char c : m.text) {
          md += c;
          if (c == '\n') md += "> ";
        }
        md += "\n\n";
        if (!m.images.empty()) md += "（附 " + std::to_string(m.images.size()) + " 张图片）\n\n";
        break;
      }
      case AiRole::ASSISTANT:
        if (!text::isBlank(m.text)) md += "**助手**：\n\n" + m.text + "\n\n";
        if (!m.calls.empty()) {
          md += "> 调用工具：";
          for (std::size_t i = 0; i < m.calls.size(); ++i) {
            if (i > 0) md += "、";
            md += m.calls[i].name;
          }
          md += "\n\n";
        }
        break;
      case AiRole::TOOL:
        md += "> 工具 `" + m.toolName + "` 结果：" + text::truncateUtf16(m.text, MARKDOWN_TOOL_RESULT_CHARS) + "\n\n";
        break;
      case AiRole::SYSTEM: break;
    }
  }
  return md;
}

}  // namespace velkor::ai
