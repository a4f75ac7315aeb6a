/*
 * Holds the built-in tools and runs a model's tool calls against them through an AiAppFacade. It
 * also provides helpers the tools share: reading arguments, building schemas and error results,
 * resolving satellite names, and formatting times and JSON. run finds the tool by name, parses its
 * arguments, and turns an unknown name, bad JSON or a thrown exception into an error result
 * instead of letting it escape. execute hands that result to a callback. The tools are singletons,
 * so a toolbox stores only pointers to them and a reference to the facade, which must outlive it.
 */
#include "core/ai/ai_toolbox.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/ai/ai_tools.h"
#include "core/data/satellite/satellite_name_matcher.h"
#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;
namespace sat = velkor::data::satellite;

// ---- Toolbox ------------------------------------------------------------------------------

AiToolbox::AiToolbox(AiAppFacade& facade)
    : facade_(facade), tools_{&ZoneInfoTool::instance(),         &SatellitePassesTool::instance(),
                              &SatelliteLiveTool::instance(),    &SatelliteTransmittersTool::instance(),
                              &SearchSatellitesTool::instance(), &AmsatStatusTool::instance(),
                              &Ft8ActivityTool::instance(),      &AprsStationsTool::instance(),
                              &QsoLogTool::instance(),           &UtcTimeTool::instance(),
                              &OpenScreenTool::instance(),       &PassReminderTool::instance()} {}

std::vector<AiToolSpec> AiToolbox::specs() {
  std::vector<AiToolSpec> out;
  // Specs come out in the order of the constructor's list.
  out.reserve(tools_.size());
  for (const AiTool* tool : tools_) out.push_back(tool->toolSpec());
  return out;
}

AiToolResult AiToolbox::run(const AiToolCall& call) {
  const AiTool* tool = nullptr;
  // This is a linear search by spec name, and the first tool whose name matches wins.
  for (const AiTool* t : tools_) {
    if (t->toolSpec().name == call.name) {
      tool = t;
      break;
    }
  }
  if (tool == nullptr) {
    const std::string message = "未知工具：" + call.name;
    return toolError(message, message);
  }
  const std::string_view raw = call.argsJson;
  // A blank argument string is read as "{}", so a tool without parameters accepts no arguments at
  // all.
  const std::optional<Json> parsed = Json::parse(text::isBlank(raw) ? std::string_view("{}") : raw);
  const Json::Obj* args = parsed ? parsed->asObj() : nullptr;
  // Arguments that parse but are not an object, such as [] or 3, are rejected like unparsable
  // text; the message shows the raw text cut to 120 UTF-16 units.
  if (args == nullptr) {
    const std::string message = "工具参数不是合法 JSON：" + text::truncateUtf16(raw, 120);
    return toolError(message, message);
  }
  std::string failure;
  try {
    return tool->execute(facade_, *args);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
  }
  // An exception not derived from std::exception leaves failure empty and is reported as an
  // unknown error.
  const std::string message =
      "「" + tool->toolSpec().title + "」失败：" + (failure.empty() ? std::string("未知错误") : failure);
  return toolError(message, message);
}

void AiToolbox::execute(const AiToolCall& call, std::function<void(const AiToolResult&)> callback) {
  AiToolResult result = run(call);
  // The callback runs before execute returns; an empty function simply discards the result.
  if (callback) callback(result);
}

// ---- Helpers ------------------------------------------------------------------------------

std::optional<std::string> argStr(const Json::Obj& args, std::string_view key) {
  const std::string* value = args.getStr(key);
  if (value == nullptr) return std::nullopt;
  // A string of only white space counts as absent, and so does a value that is not a string.
  const std::string_view trimmed = text::trim(*value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::int32_t> argInt(const Json::Obj& args, std::string_view key) {
  const Json* value = args.get(key);
  if (value == nullptr) return std::nullopt;
  // A value that is present but rejected by intOrNull also gives nothing.
  return value->intOrNull();
}

// Builds a flat object schema with a type and description per property. There is no required list,
// so by JSON Schema rules every parameter is optional.
std::string schema(const std::vector<SchemaProperty>& properties) {
  Json root = Json::object();
  Json props = Json::object();
  for (const SchemaProperty& p : properties) {
    Json member = Json::object();
    member.asObj()->put("type", p.type).put("description", p.description);
    props.asObj()->put(p.name, member);
  }
  root.asObj()->put("type", "object").put("properties", props);
  return root.stringify();
}

AiToolResult toolError(std::string modelText, std::string summary) {
  return AiToolResult{std::move(modelText), std::move(summary), true, ""};
}

std::string toString(const Lookup& lookup) {
  if (const auto* found = std::get_if<LookupFound>(&lookup)) {
    return "Found(satellite=" + toString(found->satellite) + ")";
  }
  return "Failed(message=" + std::get<LookupFailed>(lookup).message + ")";
}

// Resolves free text against the facade's satellite list with the shared name matcher, then looks
// the matched catalog number up in that list again to return the full info.
Lookup lookup(AiAppFacade& facade, const std::string& query) {
  const std::vector<AiSatelliteInfo> list = facade.satellites();
  if (list.empty()) return LookupFailed{"卫星列表为空，请先刷新卫星数据"};
  std::vector<sat::Candidate> candidates;
  candidates.reserve(list.size());
  for (const AiSatelliteInfo& s : list) candidates.push_back(sat::Candidate{s.norad, s.name});
  const std::string quoted = "\"" + query + "\"";
  const sat::Resolution resolution = sat::SatelliteNameMatcher::resolve(query, candidates);
  if (const auto* unique = std::get_if<sat::Unique>(&resolution)) {
    for (const AiSatelliteInfo& s : list) {
      if (s.norad == unique->candidate.catalogNumber) return LookupFound{s};
    }
    return LookupFailed{"没有找到卫星 " + quoted};
  }
  if (const auto* ambiguous = std::get_if<sat::Ambiguous>(&resolution)) {
    std::string message = "卫星名称 " + quoted + " 有歧义，请用 NORAD 编号指定：";
    // At most five candidates are named, joined by the Chinese list separator.
    const std::size_t shown = std::min<std::size_t>(5, ambiguous->candidates.size());
    for (std::size_t i = 0; i < shown; ++i) {
      const sat::Candidate& c = ambiguous->candidates[i];
      if (i > 0) message += "、";
      message += c.name + " (#" + std::to_string(c.catalogNumber) + ")";
    }
    return LookupFailed{message};
  }
  return LookupFailed{"没有找到卫星 " + quoted + "，请给出名称或 NORAD 编号"};
}

namespace {

std::string pad(std::int64_t value, std::size_t width) {
  std::string s = std::to_string(value);
  // Pads with zeros on the left: pad(7, 2) gives "07", and longer values are kept whole.
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

}  // namespace

std::string isoUtc(std::int64_t ms) {
  const std::int64_t seconds = ms / 1000;
  std::int64_t days = seconds / 86400;
  // This is floor division, so secondOfDay stays in 0..86399 before 1970; for example, -1000 ms
  // gives seconds -1, days -1 and secondOfDay 86399, which is 1969-12-31T23:59:59Z.
  if (seconds % 86400 < 0) --days;
  const std::int64_t secondOfDay = seconds - days * 86400;
  // Converts the day count to a civil date with the C++20 chrono calendar types; for example,
  // 86400000 ms gives 1970-01-02T00:00:00Z.
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  const auto year = static_cast<std::int64_t>(static_cast<int>(date.year()));
  const auto month = static_cast<std::int64_t>(static_cast<unsigned>(date.month()));
  const auto day = static_cast<std::int64_t>(static_cast<unsigned>(date.day()));
  return pad(year, 4) + "-" + pad(month, 2) + "-" + pad(day, 2) + "T" + pad(secondOfDay / 3600, 2) + ":" +
         pad(secondOfDay % 3600 / 60, 2) + ":" + pad(secondOfDay % 60, 2) + "Z";
}

Json toJson(const AiQsoSummary& qso) {
  Json node = Json::object();
  node.asObj()
      ->put("callsign", qso.callsign)
      .put("grid", qso.grid)
      .put("band", qso.band)
      .put("mode", qso.mode)
      .put("time", static_cast<long long>(qso.qsoTimeMs))
      .put("complete", qso.isComplete);
  return node;
}

std::vector<std::string> splitModes(std::string_view modesCsv) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The <= reads the piece after the last comma. Blank pieces are dropped, so "FM, ,SSB," gives FM
  // and SSB.
  while (start <= modesCsv.size()) {
    std::size_t comma = modesCsv.find(',', start);
    if (comma == std::string_view::npos) comma = modesCsv.size();
    const std::string_view piece = text::trim(modesCsv.substr(start, comma - start));
    if (!piece.empty()) out.emplace_back(piece);
    start = comma + 1;
  }
  return out;
}

Json modesArray(std::string_view modesCsv) {
  Json modes = Json::array();
  for (std::string& m : splitModes(modesCsv)) modes.asArr()->add(std::move(m));
  return modes;
}

std::string satelliteCardJson(const AiSatelliteInfo* satellite, AiAppFacade& facade) {
  if (satellite == nullptr) return "";
  const AiSatelliteInfo& s = *satellite;
  const std::vector<AiRadioInfo> radios = facade.radios(s.norad);
  Json card = Json::object();
  Json::Obj& obj = *card.asObj();
  obj.put("name", s.name).put("norad", s.norad).put("modes", modesArray(s.modesCsv));
  // The status and the pass appear only when present; at most five radios are listed, in the
  // facade's order.
  if (!text::isBlank(s.status)) obj.put("amsat_status", s.status);
  if (s.hasPass) {
    Json pass = Json::object();
    pass.asObj()
        ->put("aos", isoUtc(s.aosMs))
        .put("los", isoUtc(s.losMs))
        .put("in_pass", s.visible)
        .put("max_elevation", s.maxElevationDeg)
        .put("aos_azimuth", s.aosAzimuthDeg)
        .put("los_azimuth", s.losAzimuthDeg);
    obj.put("pass", pass);
  }
  if (!radios.empty()) {
    Json list = Json::array();
    for (std::size_t i = 0; i < radios.size() && i < 5; ++i) {
      const AiRadioInfo& r = radios[i];
      Json radio = Json::object();
      radio.asObj()
          ->put("name", r.name)
          .put("downlink_hz", static_cast<long long>(r.downlinkHz))
          .put("uplink_hz", static_cast<long long>(r.uplinkHz))
          .put("mode", r.mode)
          .put("status", r.status);
      list.asArr()->add(radio);
    }
    obj.put("radios", list);
  }
  return card.stringify();
}

std::int32_t roundHalfUp(double value) {
  if (std::isnan(value)) throw std::invalid_argument("无法取整的数值：NaN");
  double r = std::floor(value);
  // Halves round upward: 2.5 gives 3 and -2.5 gives -2. NaN throws, which run reports as a tool
  // failure when it happens inside a tool's execute; the range is left to saturatingToInt32.
  if (value - r >= 0.5) r += 1.0;
  return text::saturatingToInt32(r);
}

}  // namespace velkor::ai
