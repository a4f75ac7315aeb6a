/*
 * Implements the lookups and edits of SatelliteCategoryConfig. Lookups read the category list and
 * the membership map. Each edit copies the configuration, changes the copy and returns it, so
 * callers always get a value and never a mutation. Membership maps a catalog number to the ids of
 * its categories, and no edit leaves a number mapped to an empty set: the entry is erased instead.
 * Assignments only accept ids present in the category list, and removing a category strips its id
 * from every set.
 */
#include "core/shared/satellite_category.h"

#include <algorithm>
#include <limits>

#include "core/shared/text/text.h"
#include "core/shared/text/text_form.h"

namespace velkor::shared {

std::string toString(const SatelliteCategory& category) {
  return "SatelliteCategory(id=" + category.id + ", name=" + category.name +
         ", sortOrder=" + std::to_string(category.sortOrder) + ")";
}

// Zero and negative numbers are treated as no satellite; only the migration checks this.
bool isValidCatalogNumber(std::int32_t catalogNumber) { return catalogNumber > 0; }

namespace {

std::string idsText(const SatelliteCategoryConfig::IdSet& ids) {
  return text::listText(ids, [](const std::string& id) { return id; });
}

}  // namespace

std::string toString(const SatelliteCategoryConfig& config) {
  std::string membership = "{";
  bool first = true;
  for (const auto& [number, ids] : config.membership) {
    // Entries print in membership insertion order, as number=ids.
    membership += (first ? "" : ", ") + std::to_string(number) + "=" + idsText(ids);
    first = false;
  }
  membership += "}";
  return "SatelliteCategoryConfig(categories=" + text::listText(config.categories) + ", membership=" + membership +
         ", reminderFlags=" + text::listText(config.reminderFlags, [](std::int32_t n) { return std::to_string(n); }) +
         ")";
}

bool SatelliteCategoryConfig::hasCategory(std::string_view categoryId) const {
  return std::any_of(categories.begin(), categories.end(), [&](const auto& c) { return c.id == categoryId; });
}

SatelliteCategoryConfig::IdSet SatelliteCategoryConfig::categoryIdsOf(std::int32_t catalogNumber) const {
  const IdSet* ids = membership.find(catalogNumber);
  return ids ? *ids : IdSet{};
}

std::int32_t SatelliteCategoryConfig::satelliteCountOf(std::string_view categoryId) const {
  const std::string id(categoryId);
  std::int32_t count = 0;
  // Counts catalog numbers whose set holds the id, so each satellite counts once however it was
  // assigned.
  for (const auto& entry : membership) count += entry.second.contains(id) ? 1 : 0;
  return count;
}

std::optional<SatelliteCategory> SatelliteCategoryConfig::categoryById(std::string_view categoryId) const {
  for (const auto& c : categories) {
    if (c.id == categoryId) return c;
  }
  return std::nullopt;
}

std::vector<SatelliteCategory> SatelliteCategoryConfig::sortedCategories() const {
  std::vector<SatelliteCategory> sorted = categories;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
  return sorted;
}

OrderedSet<std::int32_t> SatelliteCategoryConfig::categorizedCatalogNumbers() const {
  OrderedSet<std::int32_t> numbers;
  for (const auto& entry : membership) numbers.insert(entry.first);
  return numbers;
}

std::pair<SatelliteCategoryConfig, SatelliteCategory> SatelliteCategoryConfig::addCategory(std::string_view name,
                                                                                           std::string_view id) const {
  // An existing id wins over the name. The configuration comes back unchanged with the stored
  // category, even when the given name differs.
  if (auto existing = categoryById(id)) return {*this, *existing};
  const std::string_view trimmed = text::trim(name);
  if (trimmed.empty()) return {*this, SatelliteCategory{std::string(id), "", 0}};
  std::int32_t sortOrder = 0;
  if (!categories.empty()) {
    // A new category sorts after every other: orders -1, 0 and 3 give 4, and an empty list gives
    // 0.
    const auto largest = std::max_element(categories.begin(), categories.end(), [](const auto& a, const auto& b) {
                           return a.sortOrder < b.sortOrder;
                         })->sortOrder;
    // A stored order at the top of the range must not wrap the new one round to the bottom.
    sortOrder = largest == std::numeric_limits<std::int32_t>::max() ? largest : largest + 1;
  }
  SatelliteCategory added{std::string(id), std::string(trimmed), sortOrder};
  SatelliteCategoryConfig next = *this;
  next.categories.push_back(added);
  return {next, added};
}

SatelliteCategoryConfig SatelliteCategoryConfig::renameCategory(std::string_view categoryId,
                                                                std::string_view newName) const {
  const std::string_view trimmed = text::trim(newName);
  // A blank new name keeps the old name rather than clearing it.
  if (trimmed.empty() || !hasCategory(categoryId)) return *this;
  SatelliteCategoryConfig next = *this;
  for (auto& c : next.categories) {
    if (c.id == categoryId) c.name = std::string(trimmed);
  }
  return next;
}

SatelliteCategoryConfig SatelliteCategoryConfig::removeCategory(std::string_view categoryId) const {
  const auto first = categoryById(categoryId);
  // Built-in categories, the starred one among them, cannot be removed; an unknown id also returns
  // an equal copy.
  if (!first || first->isBuiltin()) return *this;
  const std::string id(categoryId);
  // A fresh configuration is built: the id is dropped from every set, numbers left with no id are
  // dropped, and the remaining numbers keep their order.
  SatelliteCategoryConfig next;
  for (const auto& [number, ids] : membership) {
    IdSet kept = ids;
    kept.erase(id);
    if (!kept.empty()) next.membership.put(number, std::move(kept));
  }
  for (const auto& c : categories) {
    if (c.id != categoryId) next.categories.push_back(c);
  }
  // Reminder flags carry over unchanged, so a satellite keeps its reminder even after losing all
  // its categories.
  next.reminderFlags = reminderFlags;
  return next;
}

SatelliteCategoryConfig SatelliteCategoryConfig::toggleAssignment(std::int32_t catalogNumber,
                                                                  std::string_view categoryId) const {
  if (!hasCategory(categoryId)) return *this;
  const std::string id(categoryId);
  SatelliteCategoryConfig next = *this;
  IdSet ids = categoryIdsOf(catalogNumber);
  // erase reports whether the id was present, so one call removes or adds and two calls restore
  // the start. Removing the last id deletes the number's entry.
  if (!ids.erase(id)) ids.insert(id);
  if (ids.empty()) {
    next.membership.erase(catalogNumber);
  } else {
    next.membership.put(catalogNumber, std::move(ids));
  }
  return next;
}

SatelliteCategoryConfig SatelliteCategoryConfig::toggleReminder(std::int32_t catalogNumber) const {
  SatelliteCategoryConfig next = *this;
  // The same add-or-remove toggle. The catalog number is not checked for validity here.
  if (!next.reminderFlags.erase(catalogNumber)) next.reminderFlags.insert(catalogNumber);
  return next;
}

SatelliteCategoryConfig SatelliteCategoryConfig::clearAssignments(std::int32_t catalogNumber) const {
  SatelliteCategoryConfig next = *this;
  next.membership.erase(catalogNumber);
  return next;
}

SatelliteCategoryConfig SatelliteCategoryConfig::migrateLegacyFavorites(
    const OrderedSet<std::int32_t>& legacyFavorites) const {
  std::vector<std::int32_t> kept;
  for (std::int32_t n : legacyFavorites) {
    if (isValidCatalogNumber(n)) kept.push_back(n);
  }
  // With no positive numbers to fold in, nothing changes, and the starred category is not created.
  if (kept.empty()) return *this;
  SatelliteCategoryConfig next = *this;
  const std::string starred(BUILTIN_STARRED_CATEGORY_ID);
  if (!hasCategory(starred)) {
    // The starred category goes first in the stored list with order -1, so it sorts before
    // categories added later, which start from 0.
    next.categories.insert(next.categories.begin(),
                           SatelliteCategory{starred, std::string(BUILTIN_STARRED_CATEGORY_NAME), -1});
  }
  // Each favourite gains the starred id on top of the ids it already has, plus a reminder flag. A
  // second run adds nothing, because the sets ignore duplicates. Numbers already present keep
  // their place, and new ones go last.
  for (std::int32_t n : kept) {
    IdSet ids = next.categoryIdsOf(n);
    ids.insert(starred);
    next.membership.put(n, std::move(ids));
    next.reminderFlags.insert(n);
  }
  return next;
}

}  // namespace velkor::shared
