#pragma once
// CQ zone, ITU zone and Maidenhead locator of one position.

#include <cstdint>
#include <optional>
#include <string>

namespace velkor::data::zone {

struct ZoneInfo {
  std::optional<std::int32_t> cqZone;
  std::optional<std::int32_t> ituZone;
  std::string maidenhead;

  bool operator==(const ZoneInfo&) const = default;
};

// "ZoneInfo(cqZone=24, ituZone=44, maidenhead=OM89ev)"; an absent zone prints as null.
std::string toString(const ZoneInfo& info);

}  // namespace velkor::data::zone
