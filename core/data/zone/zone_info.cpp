/*
 * Formats a ZoneInfo for messages and logs, printing each zone as its number or as null when
 * absent.
 */
#include "core/data/zone/zone_info.h"

namespace velkor::data::zone {
namespace {

std::string zoneText(const std::optional<std::int32_t>& zone) { return zone ? std::to_string(*zone) : "null"; }

}  // namespace

std::string toString(const ZoneInfo& info) {
  return "ZoneInfo(cqZone=" + zoneText(info.cqZone) + ", ituZone=" + zoneText(info.ituZone) +
         ", maidenhead=" + info.maidenhead + ")";
}

}  // namespace velkor::data::zone
