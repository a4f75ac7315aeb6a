/*
 * Maps each satellite search tag to its enum name, lower-case wire text and Chinese label, reads
 * the model's tag texts into a set, and filters and orders satellite records by query and tags.
 * One table, TAGS, backs every name lookup. Parsing turns wire text into tags, and
 * filterAiSatellites tests each record against every tag through passes before sorting the
 * survivors. No state is kept between calls beyond the table and the cached tag list.
 */
#include "core/ai/ai_satellite_tag.h"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

#include "core/data/satellite/satellite_catalog.h"
#include "core/data/satellite/satellite_name_matcher.h"
#include "core/data/satellite/sun_position.h"
#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;
namespace sat = velkor::data::satellite;

namespace {

struct TagInfo {
  AiSatelliteTag tag;
  std::string_view name;
  std::string_view wire;
  std::string_view label;
};

// info indexes this table by the enum's value, so the rows must stay in the exact order of
// AiSatelliteTag, and there must be AI_SATELLITE_TAG_COUNT of them.
constexpr std::array<TagInfo, AI_SATELLITE_TAG_COUNT> TAGS = {{
    {AiSatelliteTag::AMATEUR, "AMATEUR", "amateur", "业余卫星"},
    {AiSatelliteTag::VISIBLE, "VISIBLE", "visible", "当前在境"},
    {AiSatelliteTag::UPCOMING, "UPCOMING", "upcoming", "有未来过境"},
    {AiSatelliteTag::FM, "FM", "fm", "FM"},
    {AiSatelliteTag::SSB, "SSB", "ssb", "SSB"},
    {AiSatelliteTag::CW, "CW", "cw", "CW"},
    {AiSatelliteTag::SSTV, "SSTV", "sstv", "SSTV"},
    {AiSatelliteTag::APRS, "APRS", "aprs", "APRS"},
    {AiSatelliteTag::FT8, "FT8", "ft8", "FT8"},
    {AiSatelliteTag::DSTAR, "DSTAR", "dstar", "D-STAR"},
    {AiSatelliteTag::GEO, "GEO", "geo", "静止/深空"},
    {AiSatelliteTag::DAYLIGHT, "DAYLIGHT", "daylight", "白天过境"},
    {AiSatelliteTag::HEARD, "HEARD", "heard", "AMSAT 听到"},
    {AiSatelliteTag::REPEATER, "REPEATER", "repeater", "有活跃转发器"},
}};

const TagInfo& info(AiSatelliteTag tag) { return TAGS[static_cast<std::size_t>(tag)]; }

// Linear scan of the AMSAT catalogue table; filterAiSatellites runs it for every record, and
// passes runs it again when AMATEUR is among the tags.
bool isAmsatCatalogued(std::int32_t norad) {
  for (const auto& entry : sat::SatelliteCatalog::AMSAT_STATUS_NAME_BY_CATALOG_NUMBER) {
    if (entry.catalogNumber == norad) return true;
  }
  return false;
}

// Splits the comma list and compares each trimmed piece without case, so "FM, usb" has USB; an
// empty list has no modes. A piece must equal the mode as a whole, so "FM" is not found inside a
// longer piece.
bool hasMode(const AiSatelliteInfo& s, std::string_view mode) {
  if (s.modesCsv.empty()) return false;
  std::string_view rest = s.modesCsv;
  while (true) {
    const std::size_t comma = rest.find(',');
    if (text::equalsIgnoreCase(text::trim(rest.substr(0, comma)), mode)) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

bool containsIgnoreCase(std::string_view hay, std::string_view needle) {
  return text::toLower(hay).find(text::toLower(needle)) != std::string::npos;
}

bool passes(AiSatelliteTag tag, const AiSatelliteInfo& s, std::int64_t nowMs,
            const std::optional<AiLocationInfo>& location,
            const std::function<std::vector<AiRadioInfo>(std::int32_t)>& radiosOf) {
  // REPEATER is the last enumerator, the tag set iterates in enum order, and all_of stops at the
  // first false, so the radio lookup only runs for records that passed every other tag.
  switch (tag) {
    case AiSatelliteTag::AMATEUR: return isAmsatCatalogued(s.norad);
    case AiSatelliteTag::VISIBLE: return s.visible;
    // A satellite already mid-pass has aosMs at or before now, so it does not count as upcoming.
    case AiSatelliteTag::UPCOMING: return s.hasPass && s.aosMs > nowMs;
    case AiSatelliteTag::FM: return hasMode(s, "FM");
    case AiSatelliteTag::SSB: return hasMode(s, "USB") || hasMode(s, "LSB") || hasMode(s, "SSB");
    case AiSatelliteTag::CW: return hasMode(s, "CW");
    case AiSatelliteTag::SSTV: return hasMode(s, "SSTV");
    case AiSatelliteTag::APRS: return hasMode(s, "APRS");
    case AiSatelliteTag::FT8: return hasMode(s, "FT8");
    case AiSatelliteTag::DSTAR: return hasMode(s, "DSTAR");
    case AiSatelliteTag::GEO: return s.isGeo;
    case AiSatelliteTag::DAYLIGHT:
      // Sun elevation at the pass start above −0.833°, the usual sunrise threshold that allows for
      // refraction and the Sun's radius; without a location or a pass the tag fails.
      return s.hasPass && location &&
             sat::SunPosition::elevationDeg(location->latitude, location->longitude, s.aosMs) > -0.833;
    // Either word anywhere in the status, in any case, counts.
    case AiSatelliteTag::HEARD: return containsIgnoreCase(s.status, "heard") || containsIgnoreCase(s.status, "crew");
    case AiSatelliteTag::REPEATER: {
      // No radio source means no satellite can have an active repeater.
      if (!radiosOf) return false;
      const std::vector<AiRadioInfo> radios = radiosOf(s.norad);
      return std::any_of(radios.begin(), radios.end(), [](const AiRadioInfo& r) { return r.isActive(); });
    }
  }
  return false;
}

}  // namespace

const std::vector<AiSatelliteTag>& aiSatelliteTags() {
  // Built once on first use from the table, so it shares the table's order, which is the enum's.
  static const std::vector<AiSatelliteTag> all = [] {
    std::vector<AiSatelliteTag> v;
    for (const TagInfo& t : TAGS) v.push_back(t.tag);
    return v;
  }();
  return all;
}

std::string_view wire(AiSatelliteTag tag) { return info(tag).wire; }
std::string_view label(AiSatelliteTag tag) { return info(tag).label; }
std::string_view enumName(AiSatelliteTag tag) { return info(tag).name; }

std::optional<AiSatelliteTag> aiSatelliteTagFromWire(std::string_view value) {
  // " VISIBLE " becomes "visible" and matches. The text is compared against the wire name, not the
  // label, so "D-STAR" is unknown while "dstar" works.
  const std::string key = text::toLower(text::trim(value));
  for (const TagInfo& t : TAGS) {
    if (t.wire == key) return t.tag;
  }
  return std::nullopt;
}

std::string toString(const AiTagParseResult& result) {
  if (const auto* failure = std::get_if<AiTagParseFailure>(&result)) {
    return "Failure(message=" + failure->message + ")";
  }
  std::string out = "Success(tags=[";
  bool first = true;
  for (AiSatelliteTag tag : std::get<AiTagParseSuccess>(result).tags) {
    if (!first) out += ", ";
    out += enumName(tag);
    first = false;
  }
  return out + "])";
}

AiTagParseResult parseAiSatelliteTags(const std::optional<std::vector<std::string>>& rawTags,
                                      const std::optional<std::string>& mode, bool onlyAbove) {
  std::set<AiSatelliteTag> tags;
  std::optional<std::string> failure;
  // Returns false only for an unknown piece, after storing the message. Blank pieces are skipped,
  // so "fm,,ssb," gives FM and SSB.
  auto addPiece = [&](std::string_view piece) {
    const std::string_view trimmed = text::trim(piece);
    if (trimmed.empty()) return true;
    if (const auto tag = aiSatelliteTagFromWire(trimmed)) {
      tags.insert(*tag);
      return true;
    }
    failure = "未知标签「" + std::string(trimmed) + "」。" + std::string(AI_SATELLITE_TAG_DOC);
    return false;
  };
  if (rawTags) {
    for (const std::string& raw : *rawTags) {
      std::string_view rest = raw;
      while (true) {
        const std::size_t comma = rest.find(',');
        // The first unknown piece ends parsing, and the tags gathered so far are dropped.
        if (!addPiece(rest.substr(0, comma))) return AiTagParseFailure{*failure};
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    }
  }
  // mode is looked up whole, with no comma split, so "fm,ssb" given as a mode fails.
  if (mode && !text::isBlank(*mode) && !addPiece(*mode)) return AiTagParseFailure{*failure};
  // The set absorbs a VISIBLE that was already given as a tag.
  if (onlyAbove) tags.insert(AiSatelliteTag::VISIBLE);
  return AiTagParseSuccess{tags};
}

std::vector<AiSatelliteInfo> filterAiSatellites(const std::vector<AiSatelliteInfo>& all,
                                                const std::optional<std::string>& query,
                                                const std::set<AiSatelliteTag>& tags, std::int64_t nowMs,
                                                const std::optional<AiLocationInfo>& location,
                                                const std::function<std::vector<AiRadioInfo>(std::int32_t)>& radiosOf) {
  struct Kept {
    const AiSatelliteInfo* satellite;
    std::int32_t firstKey;
  };
  // A query that parses as a number can still match names; the number match is checked first.
  const std::optional<std::int32_t> queryNumber = query ? text::parseInt32(*query) : std::nullopt;
  std::vector<Kept> kept;
  for (const AiSatelliteInfo& s : all) {
    // Without a query, AMSAT-catalogued satellites get key 0 and sort ahead of the rest. With a
    // query, the match replaces this key, and a record matching neither the number nor the name is
    // dropped.
    std::int32_t firstKey = isAmsatCatalogued(s.norad) ? 0 : 1;
    if (query) {
      if (queryNumber && *queryNumber == s.norad) {
        // An exact NORAD match takes the largest possible first key.
        firstKey = std::numeric_limits<std::int32_t>::max();
      } else if (const auto tier = sat::SatelliteNameMatcher::nameTier(*query, s.name)) {
        firstKey = *tier;
      } else {
        continue;
      }
    }
    const bool allPass = std::all_of(tags.begin(), tags.end(),
                                     [&](AiSatelliteTag tag) { return passes(tag, s, nowMs, location, radiosOf); });
    if (allPass) kept.push_back({&s, firstKey});
  }
  auto key = [](const Kept& k) {
    const AiSatelliteInfo& s = *k.satellite;
    // Order is the first key, then satellites in view before the others, then earliest AOS, with
    // records that have no pass last. Example: two catalogued satellites, one in view and one with
    // AOS in ten minutes, sort with the one in view first.
    return std::tuple(k.firstKey, s.visible ? 0 : 1, s.hasPass ? s.aosMs : std::numeric_limits<std::int64_t>::max());
  };
  // stable_sort keeps the input order among records with equal keys.
  std::stable_sort(kept.begin(), kept.end(), [&](const Kept& a, const Kept& b) { return key(a) < key(b); });
  std::vector<AiSatelliteInfo> out;
  out.reserve(kept.size());
  // Kept points into all, so the records are copied out here before returning.
  for (const Kept& k : kept) out.push_back(*k.satellite);
  return out;
}

}  // namespace velkor::ai
