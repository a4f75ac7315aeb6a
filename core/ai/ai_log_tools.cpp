// The tools over the operator's traffic: FT8 decodes, the QSO log, heard APRS stations.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/ai/ai_tools.h"
#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

namespace {

constexpr const char* CALLSIGN_FILTER = "按呼号过滤，可省略";

// No filter matches everything; otherwise a case-insensitive substring test.
bool containsFilter(std::string_view value, const std::optional<std::string>& lowerFilter) {
  return !lowerFilter || text::toLower(value).find(*lowerFilter) != std::string::npos;
}

std::optional<std::string> lowerFilter(const Json::Obj& args) {
  std::optional<std::string> filter = argStr(args, "callsign");
  if (filter) filter = text::toLower(*filter);
  return filter;
}

std::int32_t clampedInt(const Json::Obj& args, std::string_view key, std::int32_t fallback, std::int32_t lo,
                        std::int32_t hi) {
  return std::clamp(argInt(args, key).value_or(fallback), lo, hi);
}

}  // namespace

// ---- get_ft8_activity ---------------------------------------------------------------------

Ft8ActivityTool::Ft8ActivityTool()
    : BuiltinAiTool(
          {"get_ft8_activity", "FT8 活动",
           "读取本次会话最近的 FT8 解码（消息、SNR、频偏）与 QSO 记录。解码列表在内存中，重启 App "
           "后为空；需要历史通联请用 search_qso_log。",
           schema({{"max", "integer", "最多返回条数，默认 10，最大 50"}, {"callsign", "string", CALLSIGN_FILTER}}),
           AiToolRisk::READ_ONLY, false}) {}

const Ft8ActivityTool& Ft8ActivityTool::instance() {
  static const Ft8ActivityTool tool;
  return tool;
}

AiToolResult Ft8ActivityTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  const std::optional<AiFt8Snapshot> snapshot = facade.ft8Snapshot();
  if (!snapshot) return toolError("FT8 模块不可用", "FT8 不可用");
  const auto cap = static_cast<std::size_t>(clampedInt(args, "max", 10, 1, 50));
  const std::optional<std::string> filter = lowerFilter(args);

  std::vector<AiFt8Decode> decodes;
  for (const AiFt8Decode& d : snapshot->decoded) {
    if (containsFilter(d.message, filter)) decodes.push_back(d);
  }
  std::stable_sort(decodes.begin(), decodes.end(),
                   [](const AiFt8Decode& a, const AiFt8Decode& b) { return a.timeMs > b.timeMs; });
  if (decodes.size() > cap) decodes.resize(cap);

  std::vector<AiQsoSummary> qsos;
  for (const AiQsoSummary& q : snapshot->qso) {
    if (containsFilter(q.callsign, filter)) qsos.push_back(q);
  }
  std::stable_sort(qsos.begin(), qsos.end(),
                   [](const AiQsoSummary& a, const AiQsoSummary& b) { return a.qsoTimeMs > b.qsoTimeMs; });
  if (qsos.size() > cap) qsos.resize(cap);

  Json decodedJson = Json::array();
  for (const AiFt8Decode& d : decodes) {
    Json item = Json::object();
    item.asObj()
        ->put("time", static_cast<long long>(d.timeMs))
        .put("message", d.message)
        .put("snr", d.snrDb)
        .put("freq_hz", d.freqHz);
    decodedJson.asArr()->add(item);
  }
  Json qsoJson = Json::array();
  for (const AiQsoSummary& q : qsos) qsoJson.asArr()->add(toJson(q));
  Json out = Json::object();
  out.asObj()->put("decoding", snapshot->decoding).put("decoded", decodedJson).put("qso", qsoJson);
  if (decodes.empty() && qsos.empty()) out.asObj()->put("note", "本次会话还没有 FT8 解码或 QSO 记录");
  std::string summary =
      "FT8 解码 " + std::to_string(decodes.size()) + " 条，QSO " + std::to_string(qsos.size()) + " 条";
  return AiToolResult{out.stringify(), std::move(summary), false, ""};
}

// ---- search_qso_log -----------------------------------------------------------------------

QsoLogTool::QsoLogTool()
    : BuiltinAiTool({"search_qso_log", "QSO 日志检索",
                     "按呼号与时间范围检索本机 QSO 日志（FT8 与手动记录都在同一库）。",
                     schema({{"callsign", "string", CALLSIGN_FILTER},
                             {"days", "integer", "最近多少天，默认 30，最大 365"},
                             {"max", "integer", "最多返回条数，默认 20，最大 100"}}),
                     AiToolRisk::READ_ONLY, false}) {}

const QsoLogTool& QsoLogTool::instance() {
  static const QsoLogTool tool;
  return tool;
}

AiToolResult QsoLogTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  const std::vector<AiQsoSummary> records = facade.qsoRecords();
  if (records.empty()) return toolError("QSO 日志为空", "日志为空");
  const std::optional<std::string> filter = lowerFilter(args);
  const std::int32_t days = clampedInt(args, "days", 30, 1, 365);
  const auto cap = static_cast<std::size_t>(clampedInt(args, "max", 20, 1, 100));
  // A clock far in the past must not wrap the window start around.
  const std::int64_t span = static_cast<std::int64_t>(days) * 86400000;
  const std::int64_t now = facade.nowMs();
  const std::int64_t start =
      now < std::numeric_limits<std::int64_t>::min() + span ? std::numeric_limits<std::int64_t>::min() : now - span;

  std::vector<AiQsoSummary> matched;
  for (const AiQsoSummary& q : records) {
    if (containsFilter(q.callsign, filter) && q.qsoTimeMs >= start) matched.push_back(q);
  }
  std::stable_sort(matched.begin(), matched.end(),
                   [](const AiQsoSummary& a, const AiQsoSummary& b) { return a.qsoTimeMs > b.qsoTimeMs; });
  const std::size_t returned = std::min(cap, matched.size());
  Json list = Json::array();
  for (std::size_t i = 0; i < returned; ++i) list.asArr()->add(toJson(matched[i]));
  Json out = Json::object();
  out.asObj()
      ->put("total", static_cast<long long>(matched.size()))
      .put("returned", static_cast<long long>(returned))
      .put("days", days)
      .put("truncated", returned < matched.size())
      .put("records", list);
  std::string summary = "QSO " + std::to_string(returned) + " 条（共 " + std::to_string(matched.size()) + "）";
  return AiToolResult{out.stringify(), std::move(summary), false, ""};
}

// ---- get_aprs_stations --------------------------------------------------------------------

namespace {

std::string aprsSchema() {
  Json radius = Json::object();
  radius.asObj()
      ->put("type", "number")
      .put("description", "在已接收台站里按距离过滤，默认 100")
      .put("minimum", 1)
      .put("maximum", 1000);
  Json max = Json::object();
  max.asObj()
      ->put("type", "integer")
      .put("description", "最多返回条数，默认 10，最大 50")
      .put("minimum", 1)
      .put("maximum", 50);
  Json props = Json::object();
  props.asObj()->put("radius_km", radius).put("max", max);
  Json root = Json::object();
  root.asObj()->put("type", "object").put("properties", props);
  return root.stringify();
}

struct StationRange {
  const AiAprsStationSummary* station;
  std::optional<double> distanceKm;
  std::optional<double> bearingDeg;
};

constexpr double RAD = std::numbers::pi / 180.0;

StationRange rangeFrom(const AiAprsStationSummary& station, const std::optional<AiLocationInfo>& from) {
  if (!from) return {&station, std::nullopt, std::nullopt};
  const double phi1 = from->latitude * RAD;
  const double lambda1 = from->longitude * RAD;
  const double phi2 = station.latitude * RAD;
  const double lambda2 = station.longitude * RAD;
  const double sinHalfPhi = std::sin((phi2 - phi1) / 2);
  const double sinHalfLambda = std::sin((lambda2 - lambda1) / 2);
  const double a = sinHalfPhi * sinHalfPhi + std::cos(phi1) * std::cos(phi2) * sinHalfLambda * sinHalfLambda;
  const double distance = 12742.0 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
  const double theta =
      std::atan2(std::sin(lambda2 - lambda1) * std::cos(phi2),
                 std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(lambda2 - lambda1));
  double bearing = theta * 180.0 / std::numbers::pi;
  if (bearing < 0) bearing += 360.0;
  return {&station, distance, bearing};
}

}  // namespace

AprsStationsTool::AprsStationsTool()
    : BuiltinAiTool({"get_aprs_stations", "APRS 台站",
                     "列出当前 APRS 会话已接收的台站（呼号、距离、方位、最后报告）。只读内存数据：不发起新查询、不修改 "
                     "filter、不自动连接；接收范围是固定 filter，不代表以你为中心的完整列表。",
                     aprsSchema(), AiToolRisk::READ_ONLY, false}) {}

const AprsStationsTool& AprsStationsTool::instance() {
  static const AprsStationsTool tool;
  return tool;
}

AiToolResult AprsStationsTool::execute(AiAppFacade& facade, const Json::Obj& args) const {
  const std::optional<AiAprsSnapshot> snapshot = facade.aprsSnapshot();
  if (!snapshot) return toolError("APRS 模块不可用", "APRS 不可用");
  if (!snapshot->connected) return toolError("APRS 未连接，工具不会自动连接；请先在 APRS 页连接", "APRS 未连接");
  double radius = 100.0;
  if (const Json* member = args.get("radius_km")) {
    if (const std::optional<double> value = member->asNum()) radius = std::clamp(*value, 1.0, 1000.0);
  }
  const auto cap = static_cast<std::size_t>(clampedInt(args, "max", 10, 1, 50));
  const std::optional<AiLocationInfo> location = facade.location();

  std::vector<StationRange> kept;
  for (const AiAprsStationSummary& station : snapshot->stations) {
    StationRange r = rangeFrom(station, location);
    // NaN fails the comparison and drops out.
    if (!r.distanceKm || *r.distanceKm <= radius) kept.push_back(r);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const StationRange& a, const StationRange& b) {
    return a.distanceKm.value_or(std::numeric_limits<double>::max()) <
           b.distanceKm.value_or(std::numeric_limits<double>::max());
  });
  if (kept.size() > cap) kept.resize(cap);

  Json stations = Json::array();
  for (const StationRange& r : kept) {
    Json item = Json::object();
    Json::Obj& obj = *item.asObj();
    obj.put("callsign", r.station->callsign).put("last_report", static_cast<long long>(r.station->timestampMs));
    if (r.distanceKm) obj.put("distance_km", *r.distanceKm);
    if (r.bearingDeg) obj.put("bearing", *r.bearingDeg);
    if (!text::isBlank(r.station->comment)) obj.put("comment", r.station->comment);
    stations.asArr()->add(item);
  }
  Json out = Json::object();
  Json::Obj& obj = *out.asObj();
  obj.put("connected", true)
      .put("scope", "session")
      .put("filter_note", "当前为固定范围接收（非以你为中心），仅含本次会话已收到的台站")
      .put("total", static_cast<long long>(snapshot->stations.size()))
      .put("returned", static_cast<long long>(kept.size()))
      .put("stations", stations);
  if (kept.empty()) obj.put("note", "本次会话还没有收到符合范围的 APRS 台站");
  return AiToolResult{out.stringify(), "APRS 台站 " + std::to_string(kept.size()) + " 个", false, ""};
}

}  // namespace velkor::ai
