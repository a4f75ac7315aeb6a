#pragma once
// The user's satellite categories and pass-reminder flags, and every edit of them. Edits
// never change the configuration they are called on: each returns a new one, or an equal
// copy when the request cannot apply (unknown id, blank name, removing a built-in).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/shared/ordered_map.h"

namespace velkor::shared {

inline constexpr std::string_view BUILTIN_ID_PREFIX = "builtin:";
inline constexpr std::string_view BUILTIN_STARRED_CATEGORY_ID = "builtin:starred";
inline constexpr std::string_view BUILTIN_STARRED_CATEGORY_NAME = "我的关注";

struct SatelliteCategory {
  std::string id;
  std::string name;
  std::int32_t sortOrder = 0;  // lower sorts first

  bool isBuiltin() const { return id.starts_with(BUILTIN_ID_PREFIX); }
  bool operator==(const SatelliteCategory&) const = default;
};
std::string toString(const SatelliteCategory& category);

bool isValidCatalogNumber(std::int32_t catalogNumber);

struct SatelliteCategoryConfig {
  using IdSet = OrderedSet<std::string>;

  std::vector<SatelliteCategory> categories;   // stored order
  OrderedMap<std::int32_t, IdSet> membership;  // NORAD number -> category ids
  OrderedSet<std::int32_t> reminderFlags;      // NORAD numbers whose passes raise reminders

  bool operator==(const SatelliteCategoryConfig&) const = default;

  IdSet categoryIdsOf(std::int32_t catalogNumber) const;
  std::int32_t satelliteCountOf(std::string_view categoryId) const;
  std::optional<SatelliteCategory> categoryById(std::string_view categoryId) const;
  // By ascending sortOrder; equal values keep list order.
  std::vector<SatelliteCategory> sortedCategories() const;
  OrderedSet<std::int32_t> categorizedCatalogNumbers() const;

  // The category added, or the one already holding `id` (left as it is), or, for a blank
  // name, a detached (id, "", 0) that is not part of the configuration.
  std::pair<SatelliteCategoryConfig, SatelliteCategory> addCategory(std::string_view name, std::string_view id) const;
  SatelliteCategoryConfig renameCategory(std::string_view categoryId, std::string_view newName) const;
  SatelliteCategoryConfig removeCategory(std::string_view categoryId) const;
  SatelliteCategoryConfig toggleAssignment(std::int32_t catalogNumber, std::string_view categoryId) const;
  SatelliteCategoryConfig toggleReminder(std::int32_t catalogNumber) const;
  SatelliteCategoryConfig clearAssignments(std::int32_t catalogNumber) const;
  // Folds an earlier favourites set into the starred category and the reminder flags.
  SatelliteCategoryConfig migrateLegacyFavorites(const OrderedSet<std::int32_t>& legacyFavorites) const;

 private:
  bool hasCategory(std::string_view categoryId) const;
};
std::string toString(const SatelliteCategoryConfig& config);

}  // namespace velkor::shared
