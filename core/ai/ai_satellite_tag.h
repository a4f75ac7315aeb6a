#pragma once
// The tags by which the assistant's satellite search narrows the list ("visible", "fm",
// "daylight" …), how the model's tag texts are read, and the filter and order of the search.
// Pure functions over the facade's records.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ai/ai_app_facade.h"

namespace velkor::ai {

enum class AiSatelliteTag {
  AMATEUR,
  VISIBLE,
  UPCOMING,
  FM,
  SSB,
  CW,
  SSTV,
  APRS,
  FT8,
  DSTAR,
  GEO,
  DAYLIGHT,
  HEARD,
  REPEATER,
};

inline constexpr std::size_t AI_SATELLITE_TAG_COUNT = 14;

// All entries in declaration order.
const std::vector<AiSatelliteTag>& aiSatelliteTags();
std::string_view wire(AiSatelliteTag tag);
std::string_view label(AiSatelliteTag tag);
std::string_view enumName(AiSatelliteTag tag);
// The entry whose wire name equals the trimmed, lower-cased text.
std::optional<AiSatelliteTag> aiSatelliteTagFromWire(std::string_view value);

// The tag help for the model.
inline constexpr std::string_view AI_SATELLITE_TAG_DOC =
    "可用 tag（AND 组合）：amateur(业余卫星)、visible(当前在境)、upcoming(有未来过境)、"
    "fm/ssb/cw/sstv/aprs/ft8/dstar(模式)、geo(静止/深空)、daylight(白天过境)、heard(AMSAT 听到)、"
    "repeater(有活跃转发器)";

struct AiTagParseSuccess {
  std::set<AiSatelliteTag> tags;
  bool operator==(const AiTagParseSuccess&) const = default;
};
struct AiTagParseFailure {
  std::string message;
  bool operator==(const AiTagParseFailure&) const = default;
};
using AiTagParseResult = std::variant<AiTagParseSuccess, AiTagParseFailure>;
std::string toString(const AiTagParseResult& result);

// Raw tag texts are split at ","; `mode` (older style) is one whole tag; `onlyAbove` adds
// VISIBLE. An unknown piece fails with a message that lists the valid tags.
AiTagParseResult parseAiSatelliteTags(const std::optional<std::vector<std::string>>& rawTags,
                                      const std::optional<std::string>& mode, bool onlyAbove);

// The satellites of `all` that match the query (number or name) and every tag, best first.
std::vector<AiSatelliteInfo> filterAiSatellites(const std::vector<AiSatelliteInfo>& all,
                                                const std::optional<std::string>& query,
                                                const std::set<AiSatelliteTag>& tags, std::int64_t nowMs,
                                                const std::optional<AiLocationInfo>& location,
                                                const std::function<std::vector<AiRadioInfo>(std::int32_t)>& radiosOf);

}  // namespace velkor::ai
