// VelkorApi: catalogue tables, names, categories, zone and version. Pure functions of their
// arguments; safe on any thread.
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "core/data/satellite/satellite_catalog.h"
#include "core/data/satellite/satellite_modes.h"
#include "core/data/satellite/satellite_name_matcher.h"
#include "core/data/zone/zone_resolver.h"
#include "core/facade/velkor_api.h"
#include "core/shared/category_config_codec.h"
#include "core/shared/text/text.h"

namespace velkor::facade {

namespace text = shared::text;
using shared::CategoryConfigCodec;
using shared::SatelliteCategoryConfig;

namespace {

// Joins with a bare comma and no spaces. Empty input gives "".
template <typename Texts>
std::string joinWithComma(const Texts& texts) {
  std::string joined;
  bool first = true;
  for (const auto& t : texts) {
    if (!first) joined += ',';
    first = false;
    joined += t;
  }
  return joined;
}

// Digits are written most significant first in lowercase. The do-while makes 0 come out as "0"
// rather than "".
std::string toBase36(std::uint64_t value) {
  static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out.insert(out.begin(), DIGITS[value % 36]);
    value /= 36;
  } while (value != 0);
  return out;
}

std::string generatedCategoryId() {
  // Random part drawn from [36^3 + …, 36^4): 65 536 to 1 048 575 always writes four digits.
  static constexpr std::uint32_t RANDOM_MIN = 65536;
  // 36^3 is 46,656 and 36^4 is 1,679,616, so every value from 65,536 to 1,048,575 takes exactly
  // four base-36 digits.
  static constexpr std::uint32_t RANDOM_END = 1048576;
  // The steady_clock epoch is not calendar time, so the stamp only orders ids made in one run. It
  // is clamped at 0 before the unsigned cast.
  const auto stamp =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  std::random_device device;
  std::uniform_int_distribution<std::uint32_t> pick(RANDOM_MIN, RANDOM_END - 1);
  return "user-" + toBase36(static_cast<std::uint64_t>(std::max<std::int64_t>(stamp, 0))) + "-" +
         toBase36(pick(device));
}

}  // namespace

std::int32_t VelkorApi::nameMatchTier(std::string_view query, std::string_view name) {
  // A nullopt tier from the matcher becomes -1.
  return data::satellite::SatelliteNameMatcher::nameTier(query, name).value_or(-1);
}

std::string VelkorApi::satelliteModes(std::int32_t norad) {
  return joinWithComma(data::satellite::SatelliteCatalog::modesOf(norad));
}

std::string VelkorApi::allSatelliteModes() { return joinWithComma(data::satellite::SatelliteModes::ALL); }

// Splits on commas, trims each piece and drops blanks. For example, " FM, ,SSB" gives FM and SSB,
// which are passed on before the built-in modes are merged.
std::string VelkorApi::effectiveModes(std::int32_t norad, std::string_view activeRadioModes) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = activeRadioModes.find(',', start);
    // For the last piece, npos as the length makes substr take the rest of the text.
    const std::size_t length = comma == std::string_view::npos ? comma : comma - start;
    const auto piece = text::trim(activeRadioModes.substr(start, length));
    if (!piece.empty()) pieces.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return joinWithComma(data::satellite::SatelliteCatalog::effectiveModes(norad, pieces));
}

std::string VelkorApi::amsatStatusName(std::int32_t norad) {
  // An unknown number gives "".
  return std::string(data::satellite::SatelliteCatalog::amsatStatusNameOf(norad).value_or(""));
}

// ---- Categories --------------------------------------------------------------------------------

SatelliteCategoryConfig VelkorApi::parseCategoryConfig(std::string_view text) {
  return CategoryConfigCodec::decode(text);
}

std::string VelkorApi::categoryAdd(std::string_view configJson, std::string_view name, std::string_view id) {
  // Only a blank id is replaced by a generated one. A given id is used as it is.
  const std::string newId = text::isBlank(id) ? generatedCategoryId() : std::string(id);
  // Only the config half of addCategory's result is encoded. Every category operation decodes the
  // text, applies the change and encodes a new text, leaving the input untouched.
  return CategoryConfigCodec::encode(parseCategoryConfig(configJson).addCategory(name, newId).first);
}

std::string VelkorApi::categoryRemove(std::string_view configJson, std::string_view categoryId) {
  return CategoryConfigCodec::encode(parseCategoryConfig(configJson).removeCategory(categoryId));
}

std::string VelkorApi::categoryRename(std::string_view configJson, std::string_view categoryId,
                                      std::string_view newName) {
  return CategoryConfigCodec::encode(parseCategoryConfig(configJson).renameCategory(categoryId, newName));
}

std::string VelkorApi::categoryToggleAssignment(std::string_view configJson, std::int32_t catalogNumber,
                                                std::string_view categoryId) {
  return CategoryConfigCodec::encode(parseCategoryConfig(configJson).toggleAssignment(catalogNumber, categoryId));
}

std::string VelkorApi::categoryToggleReminder(std::string_view configJson, std::int32_t catalogNumber) {
  return CategoryConfigCodec::encode(parseCategoryConfig(configJson).toggleReminder(catalogNumber));
}

std::string VelkorApi::categoryConfigToJson(std::string_view configJson) {
  return CategoryConfigCodec::encode(parseCategoryConfig(configJson));
}

// Each id is quoted by the codec, so the result is a JSON array text. No ids gives "[]".
std::string VelkorApi::categoryIdsOf(std::string_view configJson, std::int32_t catalogNumber) {
  std::vector<std::string> quoted;
  for (const auto& id : parseCategoryConfig(configJson).categoryIdsOf(catalogNumber)) {
    quoted.push_back(CategoryConfigCodec::quote(id));
  }
  return "[" + joinWithComma(quoted) + "]";
}

std::int32_t VelkorApi::categorySatelliteCount(std::string_view configJson, std::string_view categoryId) {
  return parseCategoryConfig(configJson).satelliteCountOf(categoryId);
}

// ---- Zone and version ----------------------------------------------------------------------------

ZoneSnapshot VelkorApi::zone(double latitude, double longitude) {
  // Errors raised by ZoneResolver::resolve are not caught here. They reach the caller as they are.
  return toZoneSnapshot(data::zone::ZoneResolver::resolve(latitude, longitude));
}

std::string VelkorApi::version() { return "1.0.0"; }

}  // namespace velkor::facade
