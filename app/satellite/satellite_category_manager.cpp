/*
 * Keeps the user's satellite categories, memberships and reminder flags as one JSON text in user
 * defaults, and exposes a decoded Snapshot of it to the GUI. Edits go through mutate, which
 * applies a VelkorApi transform to the text under a lock, stores the result and queues
 * publishCurrent; publishCurrent re-decodes the text and emits snapshotChanged. On construction,
 * an unreadable stored value is copied to a backup key, legacy favourites are migrated once, and
 * the first snapshot is decoded. isUnreadable judges a whole text, while decode skips only the
 * parts of the wrong shape.
 */
#include "app/satellite/satellite_category_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QVariantMap>

#include "app/platform/user_defaults.h"
#include "core/facade/velkor_api.h"
#include "core/shared/text/text.h"

namespace velkor::app {

using velkor::facade::VelkorApi;

namespace {

// A JSON number with a whole value that fits 32 bits.
std::optional<qint32> wholeInt32(const QJsonValue& v) {
  // For example, 3.0 gives 3, while 3.5, NaN, a string or 2^31 give nothing.
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<qint32>::min() ||
      d > std::numeric_limits<qint32>::max()) {
    return std::nullopt;
  }
  return static_cast<qint32>(d);
}

bool isWholeNumber(const QJsonValue& v) {
  // Unlike wholeInt32 this does not check the range, so a 64-bit-sized whole number still passes
  // the readability checks and is dropped only when read.
  return v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() == std::floor(v.toDouble());
}

std::optional<QJsonObject> readObject(const QString& text) {
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
  // Invalid JSON and a top level that is an array or a scalar are both rejected.
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

// The shapes a configuration's members must have to be read at all; absent members are fine.
bool categoriesReadable(const QJsonValue& v) {
  if (!v.isArray()) return false;
  // Only the element types are checked here; elements without a usable id pass and are skipped
  // later in decode.
  const QJsonArray a = v.toArray();
  return std::all_of(a.begin(), a.end(), [](const QJsonValue& e) { return e.isObject(); });
}

bool membershipReadable(const QJsonValue& v) {
  if (!v.isObject()) return false;
  const QJsonObject o = v.toObject();
  for (auto it = o.begin(); it != o.end(); ++it) {
    // Only the values are checked here; keys that are not positive numbers are skipped later in
    // decode.
    if (!it->isArray()) return false;
    const QJsonArray ids = it->toArray();
    if (!std::all_of(ids.begin(), ids.end(), [](const QJsonValue& e) { return e.isString(); })) return false;
  }
  return true;
}

bool flagsReadable(const QJsonValue& v) {
  if (!v.isArray()) return false;
  const QJsonArray a = v.toArray();
  return std::all_of(a.begin(), a.end(), isWholeNumber);
}

std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

// ---- Snapshot --------------------------------------------------------------------------------

QList<SatelliteCategoryManager::Category> SatelliteCategoryManager::Snapshot::sortedCategories() const {
  // The stable sort keeps the stored order among equal sortOrder values, for example categories
  // that all defaulted to 0.
  QList<Category> sorted = categories;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Category& a, const Category& b) { return a.sortOrder < b.sortOrder; });
  return sorted;
}

int SatelliteCategoryManager::Snapshot::satelliteCount(const QString& id) const {
  // Counts each catalogue number once, whatever else its set holds.
  return int(
      std::count_if(membership.begin(), membership.end(), [&](const QSet<QString>& ids) { return ids.contains(id); }));
}

std::optional<QString> SatelliteCategoryManager::Snapshot::nameOf(const QString& id) const {
  // With duplicate ids, the first category listed gives the name.
  for (const Category& c : categories) {
    if (c.id == id) return c.name;
  }
  return std::nullopt;
}

SatelliteCategoryManager::Snapshot SatelliteCategoryManager::decode(const QString& text) {
  Snapshot s;
  const std::optional<QJsonObject> root = readObject(text);
  if (!root) return s;

  const QJsonValue categories = root->value("categories");
  // A member of the wrong shape is ignored whole; the other members are still read.
  if (categoriesReadable(categories)) {
    for (const QJsonValue& e : categories.toArray()) {
      const QJsonObject o = e.toObject();
      const QJsonValue id = o.value("id");
      // A category without a non-empty string id is skipped. A sortOrder that is missing or not a
      // whole 32-bit number becomes 0.
      if (!id.isString() || id.toString().isEmpty()) continue;
      Category c;
      c.id = id.toString();
      c.name = o.value("name").toString();  // empty when not a string
      c.sortOrder = wholeInt32(o.value("sortOrder")).value_or(0);
      c.isBuiltin = c.id.startsWith(QLatin1String("builtin:"));
      s.categories.append(c);
    }
  }

  const QJsonValue membership = root->value("membership");
  if (membershipReadable(membership)) {
    const QJsonObject o = membership.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
      // Keys must parse as positive 32-bit numbers; keys such as "0" or "-5" are dropped.
      const auto norad = velkor::shared::text::parseInt32(utf8(it.key()));
      if (!norad || *norad <= 0) continue;
      // operator[] creates the entry even for an empty id array, so such a satellite has an empty
      // set and counts in no category.
      QSet<QString>& ids = s.membership[*norad];
      for (const QJsonValue& id : it->toArray()) ids.insert(id.toString());
    }
  }

  const QJsonValue flags = root->value("reminderFlags");
  if (flagsReadable(flags)) {
    for (const QJsonValue& v : flags.toArray()) {
      // Values beyond 32 bits are no catalogue number the app could have flagged.
      const auto norad = wholeInt32(v);
      // Zero and negative numbers are dropped, and duplicates collapse in the set.
      if (norad && *norad > 0) s.reminderFlags.insert(*norad);
    }
  }
  return s;
}

bool SatelliteCategoryManager::isUnreadable(const QString& text) {
  // Blank or whitespace-only text counts as no configuration yet, so it triggers no backup.
  if (text.trimmed().isEmpty()) return false;
  const std::optional<QJsonObject> root = readObject(text);
  if (!root) return true;
  // A present member of the wrong shape marks the whole text unreadable, even though decode would
  // still read the other members.
  return (root->contains("categories") && !categoriesReadable(root->value("categories"))) ||
         (root->contains("membership") && !membershipReadable(root->value("membership"))) ||
         (root->contains("reminderFlags") && !flagsReadable(root->value("reminderFlags")));
}

// ---- Manager ---------------------------------------------------------------------------------

SatelliteCategoryManager::SatelliteCategoryManager(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
  // stringValue gives nothing for a stored value that is not a string. contains then tells that
  // case apart from no value at all.
  const std::optional<QString> stored = defaults_.stringValue(CONFIG_KEY);
  configJson_ = stored.value_or(QString());
  // Not a text (another JSON type, or a line cut short) or a text that is no configuration:
  // keep it as it was stored before the first edit (or the migration) replaces it.
  if ((!stored && defaults_.contains(CONFIG_KEY)) || isUnreadable(configJson_)) {
    // The raw value is copied before migration or any edit can overwrite the key.
    defaults_.copyRaw(CONFIG_KEY, BACKUP_KEY);
    unreadableNotice_ = QStringLiteral("已保存的分类数据无法读取，原内容已另存备份；当前从空白分类开始。");
  }
  // The migrated flag is set even when there were no favourites, so the legacy key is read at most
  // once.
  if (!defaults_.boolValue(MIGRATED_KEY).value_or(false)) {
    migrateLegacyFavorites();
    defaults_.setBool(MIGRATED_KEY, true);
  }
  // Decoded after migration, so the first snapshot already includes the starred category and the
  // migrated flags.
  snapshot_ = decode(configJson_);
}

SatelliteCategoryManager& SatelliteCategoryManager::shared() {
  // Created on first use and never deleted, so it lives until the process ends.
  static SatelliteCategoryManager* instance = new SatelliteCategoryManager(UserDefaults::standard());
  return *instance;
}

void SatelliteCategoryManager::migrateLegacyFavorites() {
  QList<qint32> favorites;
  const std::optional<QJsonValue> stored = defaults_.value(FAVORITES_KEY);
  if (stored && stored->isArray()) {
    const QJsonArray a = stored->toArray();
    // One element that is not a whole number discards the whole legacy list.
    if (std::all_of(a.begin(), a.end(), isWholeNumber)) {
      for (const QJsonValue& v : a) {
        // The tracker stores 32-bit numbers; anything wider cannot be one of them.
        if (const auto n = wholeInt32(v)) favorites.append(*n);
      }
    }
  }
  if (favorites.isEmpty()) return;
  std::sort(favorites.begin(), favorites.end());
  // Sorted and deduplicated so that each number is handled once below.
  favorites.erase(std::unique(favorites.begin(), favorites.end()), favorites.end());

  const std::string starredId = utf8(STARRED_ID);
  std::string json = utf8(configJson_);
  // Flags and memberships are set, not toggled: a favourite already flagged or starred stays so.
  const auto flagged = VelkorApi::parseCategoryConfig(json).reminderFlags;
  for (qint32 n : favorites) {
    // Toggling an already flagged number would clear its flag, hence the check against the flags
    // parsed before any change.
    if (n > 0 && !flagged.contains(n)) json = VelkorApi::categoryToggleReminder(json, n);
  }
  json = VelkorApi::categoryAdd(json, utf8(STARRED_NAME), starredId);
  // Reparsed after the category is added, so the membership checks see the current text.
  const auto config = VelkorApi::parseCategoryConfig(json);
  for (qint32 n : favorites) {
    if (n > 0 && !config.categoryIdsOf(n).contains(starredId)) {
      json = VelkorApi::categoryToggleAssignment(json, n, starredId);
    }
  }
  configJson_ = QString::fromStdString(json);
  // Written without the lock because this runs inside the constructor.
  defaults_.setString(CONFIG_KEY, configJson_);
}

void SatelliteCategoryManager::mutate(const Transform& transform) {
  // The lock serialises transforms, so edits from two threads each start from the other's result
  // instead of one being lost.
  QMutexLocker locker(&lock_);
  const QString next = QString::fromStdString(transform(utf8(configJson_)));
  // An unchanged result stores and publishes nothing.
  if (next == configJson_) return;
  configJson_ = next;
  defaults_.setString(CONFIG_KEY, configJson_);
  // Queued also on the manager's own thread; dropped with the manager. Each step publishes
  // the text current when it runs, so the last step matches the last stored text.
  QMetaObject::invokeMethod(this, &SatelliteCategoryManager::publishCurrent, Qt::QueuedConnection);
}

void SatelliteCategoryManager::publishCurrent() {
  // Copied under the lock: an edit on another thread may be replacing it right now.
  const QString text = configJson();
  // The snapshot is replaced whole before listeners are told.
  snapshot_ = decode(text);
  emit snapshotChanged();
}

QString SatelliteCategoryManager::configJson() const {
  QMutexLocker locker(&lock_);
  return configJson_;
}

void SatelliteCategoryManager::addCategory(const QString& name) {
  const std::string n = utf8(name);
  // An empty id is passed here, whereas the migration passes a fixed id.
  mutate([n](const std::string& json) { return VelkorApi::categoryAdd(json, n, ""); });
}

void SatelliteCategoryManager::renameCategory(const QString& id, const QString& newName) {
  const std::string i = utf8(id), n = utf8(newName);
  mutate([i, n](const std::string& json) { return VelkorApi::categoryRename(json, i, n); });
}

void SatelliteCategoryManager::removeCategory(const QString& id) {
  const std::string i = utf8(id);
  mutate([i](const std::string& json) { return VelkorApi::categoryRemove(json, i); });
}

void SatelliteCategoryManager::toggleAssignment(qint32 norad, const QString& categoryId) {
  const std::string i = utf8(categoryId);
  mutate([norad, i](const std::string& json) { return VelkorApi::categoryToggleAssignment(json, norad, i); });
}

void SatelliteCategoryManager::toggleReminder(qint32 norad) {
  mutate([norad](const std::string& json) { return VelkorApi::categoryToggleReminder(json, norad); });
}

bool SatelliteCategoryManager::isMember(qint32 norad, const QString& categoryId) const {
  // value gives an empty set for an unknown number. The check reads the snapshot, so an edit shows
  // here only after the queued publish has run.
  return snapshot_.membership.value(norad).contains(categoryId);
}

QVariantList SatelliteCategoryManager::sortedCategoriesVariant() const {
  QVariantList list;
  for (const Category& c : snapshot_.sortedCategories()) {
    list.append(QVariantMap{{"id", c.id},
                            {"name", c.name},
                            {"sortOrder", c.sortOrder},
                            {"isBuiltin", c.isBuiltin},
                            {"satelliteCount", snapshot_.satelliteCount(c.id)}});
  }
  return list;
}

}  // namespace velkor::app
