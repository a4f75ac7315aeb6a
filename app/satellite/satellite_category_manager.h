#pragma once
// The user's satellite categories, memberships and pass-reminder flags. The whole
// configuration is one JSON text in the settings; every edit is a text-to-text operation of
// the core applied under a lock, stored at once, and published as a decoded `Snapshot` one
// main-loop turn later (so a reader in the same turn still sees the previous snapshot).
// Edits may come from any thread; the snapshot changes on the manager's thread only.
//
// A stored value that does not read back as a configuration, whatever its type, is copied
// as it is to BACKUP_KEY when the manager is created, before any edit can replace it, and
// `unreadableNotice` says so.

#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

class UserDefaults;

class SatelliteCategoryManager : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CategoryManager)
  QML_SINGLETON
  Q_PROPERTY(QVariantList sortedCategories READ sortedCategoriesVariant NOTIFY snapshotChanged)
  Q_PROPERTY(int categoryCount READ categoryCount NOTIFY snapshotChanged)
  Q_PROPERTY(QString unreadableNotice READ unreadableNotice CONSTANT)

 public:
  static inline const QString CONFIG_KEY = QStringLiteral("velkor.satellite.category_config_json");
  static inline const QString MIGRATED_KEY = QStringLiteral("velkor.satellite.legacy_migrated_v1");
  static inline const QString FAVORITES_KEY = QStringLiteral("velkor.favorites");
  // Where unreadable stored text is kept before an edit overwrites it.
  static inline const QString BACKUP_KEY = QStringLiteral("velkor.satellite.category_config_unreadable_backup");
  static inline const QString STARRED_ID = QStringLiteral("builtin:starred");
  static inline const QString STARRED_NAME = QStringLiteral("我的关注");

  struct Category {
    QString id;
    QString name;
    int sortOrder = 0;
    bool isBuiltin = false;
    bool operator==(const Category&) const = default;
  };

  struct Snapshot {
    QList<Category> categories;               // stored order
    QHash<qint32, QSet<QString>> membership;  // NORAD number -> category ids
    QSet<qint32> reminderFlags;

    // By ascending sortOrder, equal keys in stored order.
    QList<Category> sortedCategories() const;
    // Satellites whose membership holds `id`.
    int satelliteCount(const QString& id) const;
    // The name of the first category with `id`, nothing when there is none.
    std::optional<QString> nameOf(const QString& id) const;
    QSet<QString> categoryIdsOf(qint32 norad) const { return membership.value(norad); }
    bool operator==(const Snapshot&) const = default;
  };

  // Runs the one-time favourites migration against `defaults` when it has not run yet.
  explicit SatelliteCategoryManager(UserDefaults& defaults, QObject* parent = nullptr);
  // The process-wide manager over the standard settings, created on first use.
  static SatelliteCategoryManager& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static SatelliteCategoryManager* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  const Snapshot& snapshot() const { return snapshot_; }

  // Each hands one core transform to `mutate`; arguments pass through unchanged.
  Q_INVOKABLE void addCategory(const QString& name);
  Q_INVOKABLE void renameCategory(const QString& id, const QString& newName);
  Q_INVOKABLE void removeCategory(const QString& id);
  Q_INVOKABLE void toggleAssignment(qint32 norad, const QString& categoryId);
  Q_INVOKABLE void toggleReminder(qint32 norad);

  // Reads for screens, all from the published snapshot.
  QVariantList sortedCategoriesVariant() const;
  int categoryCount() const { return int(snapshot_.categories.size()); }
  Q_INVOKABLE int satelliteCount(const QString& id) const { return snapshot_.satelliteCount(id); }
  Q_INVOKABLE bool isMember(qint32 norad, const QString& categoryId) const;
  Q_INVOKABLE bool hasReminder(qint32 norad) const { return snapshot_.reminderFlags.contains(norad); }
  QString unreadableNotice() const { return unreadableNotice_; }

  // The configuration text as last stored (tests, diagnostics).
  QString configJson() const;

  static Snapshot decode(const QString& text);
  // True when the text is not blank and does not read as a configuration: a JSON object
  // whose known members have their expected shapes. An edit over it would lose it.
  static bool isUnreadable(const QString& text);

 signals:
  void snapshotChanged();

 private:
  using Transform = std::function<std::string(const std::string&)>;
  void mutate(const Transform& transform);
  void migrateLegacyFavorites();
  void publishCurrent();

  UserDefaults& defaults_;
  mutable QMutex lock_;
  QString configJson_;  // guarded by lock_
  Snapshot snapshot_;
  QString unreadableNotice_;
};

}  // namespace velkor::app
