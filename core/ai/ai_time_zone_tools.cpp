// get_utc_time and get_zone_info.

#include "core/ai/ai_tools.h"
#include "core/data/zone/zone_resolver.h"

namespace velkor::ai {

namespace {

// Only a JSON number counts. A missing key, or a value that asNum rejects, such as a number sent
// as a string, is treated as absent.
std::optional<double> numberMember(const Json::Obj& args, std::string_view key) {
  const Json* value = args.get(key);
  return value == nullptr ? std::nullopt : value->asNum();
}

// An unresolved zone shows as "?" in the summary.
std::string zoneText(const std::optional<std::int32_t>& zone) { return zone ? std::to_string(*zone) : "?"; }

}  // namespace

UtcTimeTool::UtcTimeTool()
    : BuiltinAiTool({"get_utc_time", "当前 UTC 时间",
                     "返回当前 UTC 时间与本地时区偏移，用于换算 AOS/LOS 或回答“现在几点”。", schema({}),
                     AiToolRisk::READ_ONLY, false}) {}

const UtcTimeTool& UtcTimeTool::instance() {
  static const UtcTimeTool tool;
  return tool;
}

AiToolResult UtcTimeTool::execute(AiAppFacade& facade, const Json::Obj&) const {
  const std::int64_t now = facade.nowMs();
  Json out = Json::object();
  // The ISO text and the raw millisecond count both come from one nowMs reading, so they always
  // agree.
  out.asObj()->put("utc", isoUtc(now)).put("epoch_ms", static_cast<long long>(now));
  return AiToolResult{out.stringify(), "UTC " + isoUtc(now), false, ""};
}

ZoneInfoTool::ZoneInfoTool()
    : BuiltinAiTool(
          {"get_zone_info", "分区定位", "计算 CQ / ITU 分区与 Maidenhead 网格。不传坐标时用当前地面站位置。",
           schema({{"latitude", "number", "纬度（度），可省略"}, {"longitude", "number", "经度（度），可省略"}}),
           AiToolRisk::READ_ONLY, false}) {}

const ZoneInfoTool& ZoneInfoTool::instance() {
  static const ZoneInfoTool tool;
  return tool;
}

AiToolResult ZoneInfoTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  std::optional<double> latitude = numberMember(args, "latitude");
  std::optional<double> longitude = numberMember(args, "longitude");
  // If either coordinate is missing, the station position replaces both, so a lone latitude is
  // ignored.
  if (!latitude || !longitude) {
    const std::optional<AiLocationInfo> station = facade.location();
    if (!station) return toolError("没有定位结果，请先授权定位或直接给出经纬度", "缺少定位");
    latitude = station->latitude;
    longitude = station->longitude;
  }
  const data::zone::ZoneInfo zone = data::zone::ZoneResolver::resolve(*latitude, *longitude);
  Json out = Json::object();
  // Unresolved zones are written as 0 in the JSON, while the summary shows "?".
  out.asObj()
      ->put("latitude", *latitude)
      .put("longitude", *longitude)
      .put("cq_zone", zone.cqZone.value_or(0))
      .put("itu_zone", zone.ituZone.value_or(0))
      .put("maidenhead", zone.maidenhead);
  std::string summary = "CQ " + zoneText(zone.cqZone) + " / ITU " + zoneText(zone.ituZone) + " · " + zone.maidenhead;
  return AiToolResult{out.stringify(), std::move(summary), false, ""};
}

}  // namespace velkor::ai
