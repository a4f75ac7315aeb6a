// The tools about satellites: search, next pass, live position, transmitters, AMSAT status.

#include <cmath>
#include <numbers>

#include "core/ai/ai_satellite_tag.h"
#include "core/ai/ai_tools.h"
#include "core/data/satellite/predict/satellite_propagator.h"
#include "core/data/satellite/predict/tle_elements.h"
#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;
namespace predict = velkor::data::satellite::predict;

namespace {

// Shared by the passes, live and transmitters tools as the schema text of their satellite
// argument.
constexpr const char* SATELLITE_DESCRIPTION = "卫星名称或 NORAD 编号，如 ISS、25544";
constexpr const char* MISSING_SATELLITE = "缺少卫星名称或 NORAD 编号";

// The satellite that the "satellite" argument names, or the error answer.
std::variant<AiSatelliteInfo, AiToolResult> findSatellite(AiAppFacade& facade, const Json::Obj& args) {
  // A missing argument gets a generic error before any lookup is tried.
  const std::optional<std::string> query = argStr(args, "satellite");
  if (!query) return toolError(MISSING_SATELLITE, "缺少参数");
  Lookup found = lookup(facade, *query);
  // The lookup's own message serves as both the model text and the summary.
  if (auto* failed = std::get_if<LookupFailed>(&found)) return toolError(failed->message, failed->message);
  return std::get<LookupFound>(std::move(found)).satellite;
}

// Example: π/2 gives 90.
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

}  // namespace

// ---- get_satellite_passes -----------------------------------------------------------------

SatellitePassesTool::SatellitePassesTool()
    : BuiltinAiTool({"get_satellite_passes", "卫星过境预测",
                     "查询指定卫星未来若干小时的过境：AOS/LOS、最大仰角、方位。卫星当前在境时返回本次过境（AOS "
                     "可能已过去），用 in_pass 与 los 判断剩余时间。",
                     schema({{"satellite", "string", SATELLITE_DESCRIPTION},
                             {"hours", "integer", "预测时长（小时），默认 24，最大 72"},
                             {"limit", "integer", "最多返回几次过境，默认 5"}}),
                     AiToolRisk::READ_ONLY, false}) {}

// A function-local static built on the first call. C++ runs that construction once even when
// threads race to the first call, and later calls return the same object.
const SatellitePassesTool& SatellitePassesTool::instance() {
  static const SatellitePassesTool tool;
  return tool;
}

// Reports the one pass held in the satellite's record, in a one-element array. When the satellite
// is in view this is the current pass, whose aos may already be past.
AiToolResult SatellitePassesTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  auto found = findSatellite(facade, args);
  if (auto* error = std::get_if<AiToolResult>(&found)) return *error;
  const AiSatelliteInfo& s = std::get<AiSatelliteInfo>(found);
  // No pass in the window is an ordinary answer, not an error, and it carries no card.
  if (!s.hasPass) return AiToolResult{s.name + " 在预测窗口内没有过境", s.name + " 无过境", false, ""};
  // Rounded only for the summary; the JSON carries the unrounded elevation.
  const std::string elevation = std::to_string(roundHalfUp(s.maxElevationDeg));
  Json pass = Json::object();
  pass.asObj()
      ->put("aos", isoUtc(s.aosMs))
      .put("los", isoUtc(s.losMs))
      .put("in_pass", s.visible)
      .put("is_geo", s.isGeo)
      .put("max_elevation", s.maxElevationDeg)
      .put("aos_azimuth", s.aosAzimuthDeg)
      .put("los_azimuth", s.losAzimuthDeg);
  Json passes = Json::array();
  passes.asArr()->add(pass);
  Json out = Json::object();
  out.asObj()->put("satellite", s.name).put("passes", passes);
  if (s.visible) {
    out.asObj()->put("note",
                     "当前正在过境：aos 是本次过境开始时间（可能已过去），请用 los "
                     "判断剩余时间；下一次过境需在本次结束后重新查询");
  }
  // Example: a satellite in view with a 47.4° peak gives "正在过境 · 最大仰角 47°".
  std::string summary = s.visible ? "正在过境 · 最大仰角 " + elevation + "°"
                                  : "下次过境 " + isoUtc(s.aosMs) + " · 最大仰角 " + elevation + "°";
  return AiToolResult{out.stringify(), std::move(summary), false, satelliteCardJson(&s, facade)};
}

// ---- get_satellite_live -------------------------------------------------------------------

SatelliteLiveTool::SatelliteLiveTool()
    : BuiltinAiTool({"get_satellite_live", "卫星实时位置",
                     "按当前地面站坐标计算卫星实时方位/仰角/距离/星下点，以及下行多普勒。",
                     schema({{"satellite", "string", SATELLITE_DESCRIPTION}}), AiToolRisk::READ_ONLY, false}) {}

const SatelliteLiveTool& SatelliteLiveTool::instance() {
  static const SatelliteLiveTool tool;
  return tool;
}

// Checks run in this order: satellite, station location, TLE, TLE parse, propagation. Each failure
// returns its own error result.
AiToolResult SatelliteLiveTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  auto found = findSatellite(facade, args);
  if (auto* error = std::get_if<AiToolResult>(&found)) return *error;
  const AiSatelliteInfo& s = std::get<AiSatelliteInfo>(found);
  const std::optional<AiLocationInfo> station = facade.location();
  if (!station) return toolError("没有定位结果，无法计算实时位置", "缺少定位");
  const std::optional<AiTleInfo> tle = facade.tle(s.norad);
  if (!tle) return toolError("缺少 " + s.name + " 的 TLE 数据", "缺少 TLE");
  std::optional<predict::TleElements> elements;
  try {
    // Parse errors arrive as exceptions and become an error result, so past this block elements
    // holds a value only when parse returned.
    elements = predict::TleElements::parse(tle->name, tle->line1, tle->line2);
  } catch (const std::exception&) {
    return toolError("TLE 解析失败（可能格式不符）", "TLE 解析失败");
  }
  // The observer is the station's latitude, longitude and altitude, so azimuth, elevation and
  // range are as seen from there.
  predict::SatellitePropagator propagator(*elements, station->latitude, station->longitude, station->altitudeM);
  const std::int64_t now = facade.nowMs();
  const std::optional<predict::PropagatedPosition> position = propagator.getPosition(now);
  // An empty position is reported to the model as a possibly expired TLE.
  if (!position) return toolError("轨道计算失败（TLE 可能已过期）", "轨道计算失败");
  const double azimuth = degrees(position->azimuthRad);
  const double elevation = degrees(position->elevationRad);
  Json out = Json::object();
  Json::Obj& obj = *out.asObj();
  obj.put("satellite", s.name)
      .put("utc", isoUtc(now))
      .put("azimuth", azimuth)
      .put("elevation", elevation)
      .put("range_km", position->rangeKm)
      .put("altitude_km", position->altitudeKm)
      .put("sub_lat", degrees(position->latitudeRad))
      .put("sub_lon", degrees(position->longitudeRad))
      .put("above_horizon", position->isAboveHorizon);
  // Only the first active transmitter with a downlink of at least 1 Hz gives a Doppler value; with
  // none, the field is left out.
  for (const AiRadioInfo& radio : facade.radios(s.norad)) {
    if (radio.isActive() && radio.downlinkHz >= 1) {
      // Shift = −rangeRate·f/c, with rangeRate turned from km/s into m/s. Example: approaching at
      // 5 km/s (rangeRate −5) on 145.8 MHz gives 5000 / 299792458 × 145800000 ≈ +2432 Hz; a
      // receding satellite gives a negative shift.
      const double shift = position->rangeRateKmPerSec * -1000.0 / 299792458.0 * static_cast<double>(radio.downlinkHz);
      obj.put("doppler_downlink_hz", shift);
      break;
    }
  }
  std::string summary =
      "方位 " + std::to_string(roundHalfUp(azimuth)) + "° 仰角 " + std::to_string(roundHalfUp(elevation)) + "°";
  return AiToolResult{out.stringify(), std::move(summary), false, satelliteCardJson(&s, facade)};
}

// ---- get_satellite_transmitters -----------------------------------------------------------

SatelliteTransmittersTool::SatelliteTransmittersTool()
    : BuiltinAiTool({"get_satellite_transmitters", "转发器频率", "返回卫星转发器的上行/下行频率（Hz）、模式与状态。",
                     schema({{"satellite", "string", SATELLITE_DESCRIPTION}}), AiToolRisk::READ_ONLY, false}) {}

const SatelliteTransmittersTool& SatelliteTransmittersTool::instance() {
  static const SatelliteTransmittersTool tool;
  return tool;
}

// Lists every transmitter, active or not, and counts the active ones for the summary; a satellite
// with no transmitters gets an error result.
AiToolResult SatelliteTransmittersTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  auto found = findSatellite(facade, args);
  if (auto* error = std::get_if<AiToolResult>(&found)) return *error;
  const AiSatelliteInfo& s = std::get<AiSatelliteInfo>(found);
  const std::vector<AiRadioInfo> radios = facade.radios(s.norad);
  if (radios.empty()) return toolError(s.name + " 暂无转发器数据", "无转发器数据");
  Json list = Json::array();
  std::size_t active = 0;
  for (const AiRadioInfo& r : radios) {
    if (r.isActive()) ++active;
    Json item = Json::object();
    // Frequencies are written as long long integers.
    item.asObj()
        ->put("name", r.name)
        .put("uplink_hz", static_cast<long long>(r.uplinkHz))
        .put("downlink_hz", static_cast<long long>(r.downlinkHz))
        .put("mode", r.mode)
        .put("status", r.status);
    list.asArr()->add(item);
  }
  Json out = Json::object();
  out.asObj()->put("satellite", s.name).put("transmitters", list);
  // Example: three transmitters with one active gives "3 个转发器（1 个活跃）".
  std::string summary = std::to_string(radios.size()) + " 个转发器（" + std::to_string(active) + " 个活跃）";
  return AiToolResult{out.stringify(), std::move(summary), false, satelliteCardJson(&s, facade)};
}

// ---- get_amsat_status ---------------------------------------------------------------------

AmsatStatusTool::AmsatStatusTool()
    : BuiltinAiTool({"get_amsat_status", "AMSAT 状态", "返回卫星最新的 AMSAT 状态报告（如“可操作”“遥测”）。",
                     schema({{"satellite", "string", "卫星名称或 NORAD 编号"}}), AiToolRisk::READ_ONLY, false}) {}

const AmsatStatusTool& AmsatStatusTool::instance() {
  static const AmsatStatusTool tool;
  return tool;
}

AiToolResult AmsatStatusTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  auto found = findSatellite(facade, args);
  if (auto* error = std::get_if<AiToolResult>(&found)) return *error;
  const AiSatelliteInfo& s = std::get<AiSatelliteInfo>(found);
  // A missing report is still a success: status is written as JSON null and the summary says there
  // is none. Neither answer carries a card.
  const std::optional<std::string> report = facade.amsatStatus(s.norad);
  Json out = Json::object();
  out.asObj()->put("satellite", s.name);
  if (report) {
    out.asObj()->put("status", *report);
    return AiToolResult{out.stringify(), *report, false, ""};
  }
  out.asObj()->putNull("status");
  return AiToolResult{out.stringify(), s.name + " 没有状态报告", false, ""};
}

// ---- search_satellites --------------------------------------------------------------------

namespace {

// Builds the JSON Schema text for search_satellites. tags is an array of strings, max is bounded
// to 1–100 to match the clamp in execute, and mode and only_above remain for older callers.
std::string searchSchema() {
  Json props = Json::object();
  auto property = [&](const char* name, const char* type, std::string_view description) -> Json::Obj& {
    Json p = Json::object();
    p.asObj()->put("type", type).put("description", description);
    props.asObj()->put(name, p);
    return *p.asObj();
  };
  property("query", "string", "名称关键词或 NORAD 编号，如 ISS、25544；可省略");
  Json items = Json::object();
  items.asObj()->put("type", "string");
  property("tags", "array", AI_SATELLITE_TAG_DOC).put("items", items);
  property("max", "integer", "返回上限，默认 20").put("minimum", 1).put("maximum", 100);
  property("mode", "string", "（兼容旧参数）工作模式，等价 tags 里的模式");
  property("only_above", "boolean", "（兼容旧参数）只返回当前在境卫星");
  Json root = Json::object();
  root.asObj()->put("type", "object").put("properties", props);
  return root.stringify();
}

// "tags" as an array of strings (other items skipped) or one comma-separated string.
std::optional<std::vector<std::string>> rawTags(const Json::Obj& args) {
  // Absent tags and a tags value of any other type both give nullopt, which the parser reads as no
  // tags.
  const Json* member = args.get("tags");
  if (member == nullptr) return std::nullopt;
  if (const Json::Arr* arr = member->asArr()) {
    std::vector<std::string> out;
    for (const Json& item : arr->list) {
      if (const std::string* s = item.asStr()) out.push_back(*s);
    }
    return out;
  }
  // Splitting at "," happens in the parser; one text is the same thing.
  if (const std::string* s = member->asStr()) return std::vector<std::string>{*s};
  return std::nullopt;
}

}  // namespace

SearchSatellitesTool::SearchSatellitesTool()
    : BuiltinAiTool({"search_satellites", "搜索卫星",
                     "按名称关键词、标签（tag）或是否在境检索当前卫星列表，返回名称、NORAD、模式与状态。" +
                         std::string(AI_SATELLITE_TAG_DOC) +
                         "。max 控制返回条数，默认 20、最大 100；被截断时返回 truncated=true 与 total。在境卫星的 AOS "
                         "可能已过去，用 visible 与 los 判断；next_aos 仅在未来有值时返回。",
                     searchSchema(), AiToolRisk::READ_ONLY, false}) {}

const SearchSatellitesTool& SearchSatellitesTool::instance() {
  static const SearchSatellitesTool tool;
  return tool;
}

// Loads the list, reads the arguments, parses the tags, checks the location that DAYLIGHT needs,
// filters and orders, then writes at most pageSize records with the totals.
AiToolResult SearchSatellitesTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  const std::vector<AiSatelliteInfo> all = facade.satellites();
  // An empty list is answered before any argument is read.
  if (all.empty()) return toolError("卫星列表为空，请先在首页刷新卫星数据", "列表为空");
  const std::optional<std::string> query = argStr(args, "query");
  const std::optional<std::string> mode = argStr(args, "mode");
  const Json* onlyAboveMember = args.get("only_above");
  // A missing or non-boolean only_above counts as false.
  const bool onlyAbove = onlyAboveMember != nullptr && onlyAboveMember->boolOrNull().value_or(false);
  AiTagParseResult parsed = parseAiSatelliteTags(rawTags(args), mode, onlyAbove);
  // A bad tag ends the search with the parser's message, which lists the valid tags.
  if (auto* failure = std::get_if<AiTagParseFailure>(&parsed)) return toolError(failure->message, "标签无效");
  const std::set<AiSatelliteTag>& tags = std::get<AiTagParseSuccess>(parsed).tags;
  const std::optional<AiLocationInfo> location = facade.location();
  // Checked up front because passes fails DAYLIGHT without a location, which would otherwise drop
  // every satellite.
  if (tags.count(AiSatelliteTag::DAYLIGHT) > 0 && !location) {
    return toolError("没有定位结果，无法判断白天过境；请先授权定位", "缺少定位");
  }
  // max takes precedence over limit, and the default is 20. The clamp turns 500 into 100, and 0 or
  // a negative value into 1.
  std::int32_t pageSize = argInt(args, "max").value_or(argInt(args, "limit").value_or(20));
  pageSize = std::clamp(pageSize, 1, 100);
  const std::int64_t now = facade.nowMs();
  const std::vector<AiSatelliteInfo> matched = filterAiSatellites(
      all, query, tags, now, location, [&facade](std::int32_t norad) { return facade.radios(norad); });
  // Example: 120 matches with a pageSize of 20 lists 20.
  const std::size_t listed = std::min<std::size_t>(matched.size(), static_cast<std::size_t>(pageSize));

  Json satellites = Json::array();
  // Counts only the listed records, not every match.
  std::int32_t inPass = 0;
  for (std::size_t i = 0; i < listed; ++i) {
    const AiSatelliteInfo& s = matched[i];
    if (s.visible) ++inPass;
    Json item = Json::object();
    Json::Obj& obj = *item.asObj();
    obj.put("name", s.name)
        .put("norad", s.norad)
        .put("modes", modesArray(s.modesCsv))
        .put("visible", s.visible)
        .put("is_geo", s.isGeo);
    // amsat_status is left out when the status is blank.
    if (!text::isBlank(s.status)) obj.put("amsat_status", s.status);
    if (s.hasPass) {
      obj.put("los", isoUtc(s.losMs)).put("max_elevation", s.maxElevationDeg);
      // A future AOS is written as next_aos, and a past AOS while in view as in_pass_since. A past
      // AOS out of view gives neither, though los and max_elevation are still written.
      if (s.aosMs > now) {
        obj.put("next_aos", isoUtc(s.aosMs));
      } else if (s.visible) {
        obj.put("in_pass_since", isoUtc(s.aosMs));
      }
    }
    satellites.asArr()->add(item);
  }
  Json tagNames = Json::array();
  // Echoes the tags the search used, in enum order, including a VISIBLE added by only_above.
  for (AiSatelliteTag tag : tags) tagNames.asArr()->add(std::string(wire(tag)));
  Json out = Json::object();
  Json::Obj& obj = *out.asObj();
  obj.put("total", static_cast<long long>(matched.size()))
      .put("returned", static_cast<long long>(listed))
      .put("truncated", matched.size() > listed)
      .put("tags", tagNames)
      .put("in_pass_count", inPass)
      .put("satellites", satellites);
  // A REPEATER search that matched nothing adds a hint, since an empty transmitter store fails
  // that tag for every satellite.
  if (tags.count(AiSatelliteTag::REPEATER) > 0 && matched.empty()) {
    obj.put("note", "转发器库为空或没有匹配的活跃转发器，可先到卫星页刷新转发器数据");
  }
  std::string summary = "找到 " + std::to_string(listed) + " 颗";
  // Example: 120 matches with 20 listed gives "找到 20 颗（共 120，已截断）".
  if (matched.size() > listed) summary += "（共 " + std::to_string(matched.size()) + "，已截断）";
  return AiToolResult{out.stringify(), std::move(summary), false,
                      satelliteCardJson(listed > 0 ? &matched[0] : nullptr, facade)};
}

}  // namespace velkor::ai
