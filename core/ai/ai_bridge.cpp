/*
 * Converts the stored AI configuration to and from JSON, answers preset and protocol lookups by
 * enum name, and lists the tool catalogue. Both writers, configToJson and configJson, send values
 * through normalized() before writing. configFromJson starts from the defaults and normalizes what
 * it read. Every name lookup goes through presetFromName or protocolFromName, so an unknown name
 * gets that function's fallback rather than an error.
 */
#include "core/ai/ai_bridge.h"

#include <array>

#include "core/ai/json.h"

namespace velkor::ai {

// ---- Configuration ------------------------------------------------------------------------

std::string AiBridge::configToJson(const AiConfig& config) {
  // Normalizing first means the stored JSON holds the normalized values, whatever the caller
  // passed in.
  const AiConfig c = config.normalized();
  Json root = Json::object();
  root.asObj()
      ->put("protocol", enumName(c.protocol))
      .put("preset", enumName(c.preset))
      .put("baseUrl", c.baseUrl)
      .put("model", c.model)
      .put("temperature", c.temperature)
      .put("maxOutputTokens", c.maxOutputTokens)
      .put("saveHistory", c.saveHistory)
      .put("historyLimit", c.historyLimit)
      .put("allowCleartext", c.allowCleartext)
      .put("systemPrompt", c.systemPrompt)
      .put("disabledTools", c.disabledTools)
      .put("confirmSideEffects", c.confirmSideEffects)
      .put("maxToolRounds", c.maxToolRounds);
  return root.stringify();
}

// Builds a config from loose values and then reuses configToJson, so these values are normalized
// and written in the same thirteen-key order.
std::string AiBridge::configJson(std::string_view protocolName, std::string_view presetName, std::string baseUrl,
                                 std::string model, double temperature, std::int32_t maxOutputTokens, bool saveHistory,
                                 std::int32_t historyLimit, bool allowCleartext, std::string systemPrompt,
                                 std::string disabledTools, bool confirmSideEffects, std::int32_t maxToolRounds) {
  AiConfig c;
  c.protocol = protocolFromName(protocolName);
  c.preset = presetFromName(presetName);
  c.baseUrl = std::move(baseUrl);
  c.model = std::move(model);
  c.temperature = temperature;
  c.maxOutputTokens = maxOutputTokens;
  c.saveHistory = saveHistory;
  c.historyLimit = historyLimit;
  c.allowCleartext = allowCleartext;
  c.systemPrompt = std::move(systemPrompt);
  c.disabledTools = std::move(disabledTools);
  c.confirmSideEffects = confirmSideEffects;
  c.maxToolRounds = maxToolRounds;
  return configToJson(c);
}

AiConfig AiBridge::configFromJson(std::string_view json) {
  const auto root = Json::parse(json);
  const Json::Obj* obj = root ? root->asObj() : nullptr;
  // Text that does not parse, or whose root is not an object, gives plain defaults with no
  // normalization step.
  if (obj == nullptr) return AiConfig::defaults();
  // A key that is absent, or whose value the accessors below do not read as the wanted type, keeps
  // its default. For example, {"model":"x"} changes only the model.
  AiConfig c = AiConfig::defaults();
  const auto str = [&](std::string_view key, std::string& field) {
    if (const std::string* s = obj->getStr(key)) field = *s;
  };
  const auto integer = [&](std::string_view key, std::int32_t& field) {
    const Json* j = obj->get(key);
    if (const auto v = j ? j->intOrNull() : std::nullopt) field = *v;
  };
  const auto flag = [&](std::string_view key, bool& field) {
    const Json* j = obj->get(key);
    if (const auto v = j ? j->boolOrNull() : std::nullopt) field = *v;
  };
  const auto name = [&](std::string_view key) -> std::optional<std::string_view> {
    const std::string* s = obj->getStr(key);
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
  };
  // name() yields an empty optional when the key is absent or not a string, and the choice of
  // fallback is then left to protocolFromName and presetFromName.
  c.protocol = protocolFromName(name("protocol"));
  c.preset = presetFromName(name("preset"));
  str("baseUrl", c.baseUrl);
  str("model", c.model);
  // Temperature is read with asNum, not intOrNull like the other numeric fields, so a fractional
  // value such as 0.7 is kept.
  if (const Json* t = obj->get("temperature")) {
    if (const auto v = t->asNum()) c.temperature = *v;
  }
  integer("maxOutputTokens", c.maxOutputTokens);
  flag("saveHistory", c.saveHistory);
  integer("historyLimit", c.historyLimit);
  flag("allowCleartext", c.allowCleartext);
  str("systemPrompt", c.systemPrompt);
  str("disabledTools", c.disabledTools);
  flag("confirmSideEffects", c.confirmSideEffects);
  integer("maxToolRounds", c.maxToolRounds);
  // Stored values go through the same normalization that configToJson applies when writing.
  return c.normalized();
}

// ---- Lookups ------------------------------------------------------------------------------

namespace {

// Joins the enumName of each entry in array order with bare commas. Three entries A, B and C give
// "A,B,C", and an empty array gives "".
template <typename T, std::size_t N>
std::string joinNames(const std::array<T, N>& entries) {
  std::string out;
  for (const T& e : entries) {
    if (!out.empty()) out += ',';
    out += enumName(e);
  }
  return out;
}

// Every preset getter below uses this, so an unknown name answers with the fallback preset's data.
const AiPresetInfo& preset(std::string_view name) { return presetInfo(presetFromName(name)); }

}  // namespace

std::string AiBridge::presetNames() { return joinNames(AI_PRESETS); }
std::string AiBridge::protocolNames() { return joinNames(AI_PROTOCOLS); }
std::string AiBridge::presetLabel(std::string_view name) { return std::string(preset(name).label); }
std::string AiBridge::presetBaseUrl(std::string_view name) { return std::string(preset(name).baseUrl); }
std::string AiBridge::presetDefaultModel(std::string_view name) { return std::string(preset(name).defaultModel); }
std::string AiBridge::presetModels(std::string_view name) { return std::string(preset(name).models); }
std::string AiBridge::presetProtocol(std::string_view name) { return std::string(enumName(preset(name).protocol)); }
// An unknown protocol name gives the label of protocolFromName's fallback protocol.
std::string AiBridge::protocolLabel(std::string_view name) { return std::string(label(protocolFromName(name))); }

// Each spec becomes one object holding only its name, title and risk name, in specs() order. A
// host with no tools gives an empty JSON array.
std::string AiBridge::toolCatalogJson(AiToolHost& toolbox) {
  Json list = Json::array();
  for (const AiToolSpec& toolSpec : toolbox.specs()) {
    Json entry = Json::object();
    entry.asObj()->put("name", toolSpec.name).put("title", toolSpec.title).put("risk", enumName(toolSpec.risk));
    list.asArr()->add(entry);
  }
  return list.stringify();
}

}  // namespace velkor::ai
