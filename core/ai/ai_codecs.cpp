/*
 * Builds the JSON body of one streamed chat request for each of three wire protocols from the same
 * config, conversation and tool list. chatBody normalizes the config, picks the protocol and hands
 * everything to one builder. Each builder maps every message role to that protocol's shape, drops
 * system and empty messages, and declares tools through parseSchema. The Anthropic and Gemini
 * builders share addResult, which folds consecutive tool results into one user message. Nothing is
 * kept between calls.
 */
#include "core/ai/ai_codecs.h"

#include <algorithm>

#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

namespace {

// Blank arguments are sent as "{}", so a call for which the model gave no arguments still carries
// valid JSON object text.
std::string_view argumentsText(const AiToolCall& call) {
  return text::isBlank(call.argsJson) ? std::string_view("{}") : std::string_view(call.argsJson);
}

// Arguments embedded as a node; an empty object when they do not parse.
Json argumentsNode(const AiToolCall& call) {
  auto parsed = Json::parse(argumentsText(call));
  return parsed ? std::move(*parsed) : Json::object();
}

// o and a dereference asObj/asArr without a check, so they are only used on values just made by
// obj() or Json::array(), or on a list already known to be an array.
Json obj() { return Json::object(); }
Json::Obj& o(const Json& j) { return *j.asObj(); }
Json::Arr& a(const Json& j) { return *j.asArr(); }

// ---- OpenAI chat completions ----

Json openAiMessage(const AiMessage& m) {
  switch (m.role) {
    // System messages yield a null node, which openAiBody skips; the system prompt travels
    // separately as the first message.
    case AiRole::SYSTEM: return Json();
    case AiRole::USER: {
      // A user message with images becomes a content array: one text part when the text is not
      // blank, then one image_url part per image holding a data URL, e.g. mime "image/png" gives
      // "data:image/png;base64,<data>".
      if (!m.images.empty()) {
        Json parts = Json::array();
        if (!text::isBlank(m.text)) {
          Json part = obj();
          o(part).put("type", "text").put("text", m.text);
          a(parts).add(part);
        }
        for (const AiImage& image : m.images) {
          Json url = obj();
          o(url).put("url", "data:" + image.mime + ";base64," + image.base64);
          Json part = obj();
          o(part).put("type", "image_url").put("image_url", url);
          a(parts).add(part);
        }
        Json msg = obj();
        o(msg).put("role", "user").put("content", parts);
        return msg;
      }
      // Without images, a blank user message is dropped entirely rather than sent empty.
      if (text::isBlank(m.text)) return Json();
      Json msg = obj();
      o(msg).put("role", "user").put("content", m.text);
      return msg;
    }
    case AiRole::ASSISTANT: {
      if (!m.calls.empty()) {
        Json calls = Json::array();
        for (const AiToolCall& call : m.calls) {
          Json fn = obj();
          o(fn).put("name", call.name).put("arguments", argumentsText(call));
          Json c = obj();
          // A call with no id is sent as "call_" plus its name, e.g. "call_get_utc_time", so two
          // id-less calls to the same tool share that id.
          o(c).put("id", call.id.empty() ? "call_" + call.name : call.id).put("type", "function").put("function", fn);
          a(calls).add(c);
        }
        Json msg = obj();
        o(msg).put("role", "assistant");
        // When there are tool calls and the text is blank, content is sent as an explicit JSON
        // null rather than left out or sent as "".
        if (text::isBlank(m.text)) {
          o(msg).putNull("content");
        } else {
          o(msg).put("content", m.text);
        }
        o(msg).put("tool_calls", calls);
        return msg;
      }
      if (text::isBlank(m.text)) return Json();
      Json msg = obj();
      o(msg).put("role", "assistant").put("content", m.text);
      return msg;
    }
    case AiRole::TOOL: {
      Json msg = obj();
      // Tool results are never dropped, even with empty text: each one answers the call named by
      // tool_call_id.
      o(msg).put("role", "tool").put("tool_call_id", m.toolCallId).put("content", m.text);
      return msg;
    }
  }
  return Json();
}

Json openAiBody(const AiConfig& c, std::string_view system, const std::vector<AiMessage>& messages,
                const std::vector<AiToolSpec>& tools) {
  Json list = Json::array();
  if (!text::isBlank(system)) {
    Json msg = obj();
    o(msg).put("role", "system").put("content", system);
    a(list).add(msg);
  }
  for (const AiMessage& m : messages) {
    Json msg = openAiMessage(m);
    // The null nodes from openAiMessage (system messages, and blank messages with no images or
    // calls) are left out here.
    if (!msg.isNull()) a(list).add(std::move(msg));
  }
  Json streamOptions = obj();
  // include_usage asks the stream to report token usage as well as text.
  o(streamOptions).put("include_usage", true);
  Json body = obj();
  o(body)
      .put("model", c.model)
      .put("messages", list)
      .put("temperature", c.temperature)
      .put("max_tokens", c.maxOutputTokens)
      .put("stream", true)
      .put("stream_options", streamOptions);
  // Tools and tool_choice "auto" are only added when tools exist; an empty list sends neither key.
  if (!tools.empty()) {
    Json decls = Json::array();
    for (const AiToolSpec& t : tools) {
      Json fn = obj();
      o(fn)
          .put("name", t.name)
          .put("description", t.description)
          .put("parameters", AiCodecs::parseSchema(t.parametersJson));
      Json d = obj();
      o(d).put("type", "function").put("function", fn);
      a(decls).add(d);
    }
    o(body).put("tools", decls).put("tool_choice", "auto");
  }
  return body;
}

// ---- Anthropic messages ----

Json textBlock(const std::string& t) {
  Json b = obj();
  o(b).put("type", "text").put("text", t);
  return b;
}

// True when `list`'s last element is a user message that already carries tool results
// (Anthropic: first content block of type "tool_result"; Gemini: first part holding a
// "functionResponse"), so the next result joins it.
Json::Arr* joinableResults(const Json& list, std::string_view contentKey, bool anthropic) {
  if (a(list).list.empty()) return nullptr;
  const Json::Obj* last = a(list).list.back().asObj();
  if (last == nullptr) return nullptr;
  const std::string* role = last->getStr("role");
  if (role == nullptr || *role != "user") return nullptr;
  Json::Arr* content = last->getArr(contentKey);
  if (content == nullptr || content->list.empty()) return nullptr;
  const Json::Obj* first = content->list.front().asObj();
  if (first == nullptr) return nullptr;
  if (anthropic) {
    const std::string* type = first->getStr("type");
    return type != nullptr && *type == "tool_result" ? content : nullptr;
  }
  // Gemini parts have no type field, so a part is taken for a result only when it holds a
  // functionResponse key.
  return first->get("functionResponse") != nullptr ? content : nullptr;
}

Json roleMessage(std::string_view role, std::string_view contentKey, Json content) {
  Json msg = obj();
  o(msg).put("role", role).put(contentKey, std::move(content));
  return msg;
}

// Consecutive tool results travel together in one user message.
void addResult(Json& list, std::string_view contentKey, bool anthropic, Json block) {
  // For example, two TOOL messages in a row give one user message holding both result blocks. A
  // result that follows a plain user text message starts a new user message, because that
  // message's first block is text.
  if (Json::Arr* content = joinableResults(list, contentKey, anthropic)) {
    content->add(std::move(block));
    return;
  }
  Json blocks = Json::array();
  a(blocks).add(std::move(block));
  a(list).add(roleMessage("user", contentKey, blocks));
}

Json anthropicBody(const AiConfig& c, std::string_view system, const std::vector<AiMessage>& messages,
                   const std::vector<AiToolSpec>& tools) {
  Json list = Json::array();
  for (const AiMessage& m : messages) {
    switch (m.role) {
      // The prompt goes in the top-level "system" field instead.
      case AiRole::SYSTEM: break;
      case AiRole::USER:
      case AiRole::ASSISTANT: {
        // Blocks are the text first when it is not blank, then images for a user or tool_use
        // blocks for an assistant. A message with no blocks is left out.
        Json blocks = Json::array();
        if (!text::isBlank(m.text)) a(blocks).add(textBlock(m.text));
        if (m.role == AiRole::USER) {
          for (const AiImage& image : m.images) {
            Json source = obj();
            o(source).put("type", "base64").put("media_type", image.mime).put("data", image.base64);
            Json b = obj();
            o(b).put("type", "image").put("source", source);
            a(blocks).add(b);
          }
        } else {
          for (const AiToolCall& call : m.calls) {
            Json b = obj();
            // The input is the parsed arguments object, not their text; unparseable arguments
            // become {} through argumentsNode. A missing id becomes "toolu_" plus the name.
            o(b).put("type", "tool_use")
                .put("id", call.id.empty() ? "toolu_" + call.name : call.id)
                .put("name", call.name)
                .put("input", argumentsNode(call));
            a(blocks).add(b);
          }
        }
        if (!a(blocks).list.empty()) {
          a(list).add(roleMessage(m.role == AiRole::USER ? "user" : "assistant", "content", blocks));
        }
        break;
      }
      case AiRole::TOOL: {
        Json b = obj();
        o(b).put("type", "tool_result").put("tool_use_id", m.toolCallId).put("content", m.text);
        // is_error is written only when set, so successful results carry no such key.
        if (m.isError) o(b).put("is_error", true);
        addResult(list, "content", true, b);
        break;
      }
    }
  }
  Json body = obj();
  o(body).put("model", c.model).put("max_tokens", c.maxOutputTokens);
  if (!text::isBlank(system)) o(body).put("system", system);
  // Temperature is clamped to 0..1 here, although normalized allows up to 2; e.g. 1.5 is sent as
  // 1.0.
  o(body).put("messages", list).put("temperature", std::clamp(c.temperature, 0.0, 1.0)).put("stream", true);
  if (!tools.empty()) {
    Json decls = Json::array();
    for (const AiToolSpec& t : tools) {
      Json d = obj();
      o(d).put("name", t.name)
          .put("description", t.description)
          .put("input_schema", AiCodecs::parseSchema(t.parametersJson));
      a(decls).add(d);
    }
    o(body).put("tools", decls);
  }
  return body;
}

// ---- Gemini ----

Json textPart(const std::string& t) {
  Json p = obj();
  o(p).put("text", t);
  return p;
}

Json geminiBody(const AiConfig& c, std::string_view system, const std::vector<AiMessage>& messages,
                const std::vector<AiToolSpec>& tools) {
  Json contents = Json::array();
  for (const AiMessage& m : messages) {
    switch (m.role) {
      case AiRole::SYSTEM: break;
      case AiRole::USER:
      case AiRole::ASSISTANT: {
        // The model's turn goes back as it came: thinking models refuse it otherwise.
        if (auto asCame = m.role == AiRole::ASSISTANT && !m.partsJson.empty() ? Json::parse(m.partsJson) : std::nullopt;
            asCame && asCame->asArr() && !asCame->asArr()->list.empty()) {
          a(contents).add(roleMessage("model", "parts", std::move(*asCame)));
          break;
        }
        Json parts = Json::array();
        if (!text::isBlank(m.text)) a(parts).add(textPart(m.text));
        if (m.role == AiRole::USER) {
          for (const AiImage& image : m.images) {
            Json data = obj();
            o(data).put("mimeType", image.mime).put("data", image.base64);
            Json p = obj();
            o(p).put("inlineData", data);
            a(parts).add(p);
          }
        } else {
          for (const AiToolCall& call : m.calls) {
            Json fc = obj();
            // Function calls here carry no id; args is the parsed arguments object.
            o(fc).put("name", call.name).put("args", argumentsNode(call));
            Json p = obj();
            o(p).put("functionCall", fc);
            a(parts).add(p);
          }
        }
        if (!a(parts).list.empty()) {
          a(contents).add(roleMessage(m.role == AiRole::USER ? "user" : "model", "parts", parts));
        }
        break;
      }
      case AiRole::TOOL: {
        Json response = obj();
        // The tool text is wrapped as {"result": text} because response is an object, not a
        // string.
        o(response).put("result", m.text);
        Json fr = obj();
        // A result with no toolName is sent under the name "tool".
        o(fr).put("name", m.toolName.empty() ? std::string("tool") : m.toolName).put("response", response);
        Json p = obj();
        o(p).put("functionResponse", fr);
        addResult(contents, "parts", false, p);
        break;
      }
    }
  }
  Json body = obj();
  // A non-blank prompt becomes systemInstruction with a single text part.
  if (!text::isBlank(system)) {
    Json parts = Json::array();
    a(parts).add(textPart(std::string(system)));
    Json instruction = obj();
    o(instruction).put("parts", parts);
    o(body).put("systemInstruction", instruction);
  }
  Json generation = obj();
  o(generation).put("temperature", c.temperature).put("maxOutputTokens", c.maxOutputTokens);
  o(body).put("contents", contents).put("generationConfig", generation);
  if (!tools.empty()) {
    Json decls = Json::array();
    for (const AiToolSpec& t : tools) {
      Json d = obj();
      o(d).put("name", t.name)
          .put("description", t.description)
          .put("parameters", AiCodecs::parseSchema(t.parametersJson));
      a(decls).add(d);
    }
    // All declarations go into one functionDeclarations object inside a one-element tools array.
    Json wrapper = obj();
    o(wrapper).put("functionDeclarations", decls);
    Json list = Json::array();
    a(list).add(wrapper);
    o(body).put("tools", list);
  }
  return body;
}

}  // namespace

Json AiCodecs::parseSchema(std::string_view schemaText) {
  // Any text that parses is returned as it is, even when it is not an object.
  if (auto parsed = Json::parse(schemaText)) return std::move(*parsed);
  Json schema = obj();
  o(schema).put("type", "object").put("properties", obj());
  return schema;
}

std::string AiCodecs::chatBody(const AiConfig& config, std::string_view systemPrompt,
                               const std::vector<AiMessage>& messages, const std::vector<AiToolSpec>& tools) {
  // Builders see a normalized copy, so the model is trimmed and the token limit and temperature
  // are already clamped before serialization.
  const AiConfig c = config.normalized();
  switch (c.protocol) {
    case AiProtocol::OPENAI_CHAT: return openAiBody(c, systemPrompt, messages, tools).stringify();
    case AiProtocol::ANTHROPIC_MESSAGES: return anthropicBody(c, systemPrompt, messages, tools).stringify();
    case AiProtocol::GEMINI: return geminiBody(c, systemPrompt, messages, tools).stringify();
  }
  // Reached only for a protocol value outside the three cases, giving an empty body.
  return {};
}

}  // namespace velkor::ai
