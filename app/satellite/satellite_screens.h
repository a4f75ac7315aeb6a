#pragma once
// The view state and actions of the satellite list, filter and category screens, one object
// per screen created by its QML page. They hold what the screen holds (the clock, the open
// cards, the working copy of the filter, the text fields) and reach the shared list store
// and category manager for everything else. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/satellite/satellite_list_item.h"

namespace velkor::app {

class SatelliteCategoryManager;
class SatelliteStore;
class TrackerModel;

// The list screen: its clock, moved by the page's 5 s ticker, and the open cards.
class SatelliteListScreenState : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SatelliteListState)
  Q_PROPERTY(qint64 nowMs READ nowMs WRITE setNowMs NOTIFY nowChanged)
  Q_PROPERTY(QString clockText READ clockText NOTIFY nowChanged)
  Q_PROPERTY(QVariantList expanded READ expandedVariant NOTIFY expandedChanged)

 public:
  static constexpr int TICK_MS = 5000;
  explicit SatelliteListScreenState(QObject* parent = nullptr);

  qint64 nowMs() const { return nowMs_; }
  void setNowMs(qint64 ms);
  QString clockText() const;
  QVariantList expandedVariant() const;
  Q_INVOKABLE void tick();
  Q_INVOKABLE bool isExpanded(int norad) const { return expanded_.contains(norad); }
  Q_INVOKABLE void toggleExpanded(int norad);
  // The time left until `untilMs` from the screen's clock.
  Q_INVOKABLE QString remainingText(qint64 untilMs) const;
  // "没有符合筛选条件的卫星" under an active filter, else "没有卫星数据".
  Q_INVOKABLE static QString emptyText(bool filterActive);

 signals:
  void nowChanged();
  void expandedChanged();

 private:
  qint64 nowMs_;
  QSet<int> expanded_;
};

// The filter screen's working copy, applied to the list store only on request.
class SatelliteFilterDraft : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString nameQuery READ nameQuery WRITE setNameQuery NOTIFY changed)
  Q_PROPERTY(bool onlyInPass READ onlyInPass WRITE setOnlyInPass NOTIFY changed)
  Q_PROPERTY(bool onlyUpcoming READ onlyUpcoming WRITE setOnlyUpcoming NOTIFY changed)
  Q_PROPERTY(bool onlyAmsat READ onlyAmsat WRITE setOnlyAmsat NOTIFY changed)
  Q_PROPERTY(QStringList modes READ modes NOTIFY changed)
  Q_PROPERTY(QStringList categoryIds READ categoryIds NOTIFY changed)
  Q_PROPERTY(QStringList selectableModes READ selectableModes CONSTANT)

 public:
  explicit SatelliteFilterDraft(QObject* parent = nullptr);
  // Tests hand in their own store.
  SatelliteFilterDraft(SatelliteStore& store, QObject* parent = nullptr);

  const SatelliteFilter& draft() const { return draft_; }
  QString nameQuery() const { return draft_.nameQuery; }
  void setNameQuery(const QString& text);
  bool onlyInPass() const { return draft_.onlyInPass; }
  bool onlyUpcoming() const { return draft_.onlyUpcoming; }
  bool onlyAmsat() const { return draft_.onlyAmsat; }
  // Switching one of the two pass switches on turns the other off.
  void setOnlyInPass(bool on);
  void setOnlyUpcoming(bool on);
  void setOnlyAmsat(bool on);
  QStringList modes() const { return draft_.modes.values(); }
  QStringList categoryIds() const { return draft_.categoryIds.values(); }
  QStringList selectableModes() const { return SatelliteFilter::selectableModes(); }

  // Each showing starts from the applied filter.
  Q_INVOKABLE void load();
  // The empty label stands for "未知模式" (satellites without any mode).
  Q_INVOKABLE bool hasMode(const QString& label) const { return draft_.modes.contains(label); }
  Q_INVOKABLE void toggleMode(const QString& label);
  Q_INVOKABLE bool hasCategory(const QString& id) const { return draft_.categoryIds.contains(id); }
  Q_INVOKABLE void toggleCategory(const QString& id);
  // The working copy exactly as edited becomes the list's filter.
  Q_INVOKABLE void apply();
  // Empties the working copy and the list's filter at once.
  Q_INVOKABLE void clearAll();

 signals:
  void changed();

 private:
  SatelliteStore& store_;
  SatelliteFilter draft_;
};

// The category management screen: the new-category field, the row in rename mode, the
// category waiting for delete confirmation, and the list filter by category.
class CategoryManagementState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString newCategoryName READ newCategoryName WRITE setNewCategoryName NOTIFY newCategoryNameChanged)
  Q_PROPERTY(bool canCreate READ canCreate NOTIFY newCategoryNameChanged)
  Q_PROPERTY(bool showsBlankNameFooter READ showsBlankNameFooter NOTIFY newCategoryNameChanged)
  Q_PROPERTY(QString editingId READ editingId NOTIFY editingChanged)
  Q_PROPERTY(QString editingName READ editingName WRITE setEditingName NOTIFY editingChanged)
  Q_PROPERTY(bool deletePending READ deletePending NOTIFY pendingDeleteChanged)
  Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY pendingDeleteChanged)

 public:
  explicit CategoryManagementState(QObject* parent = nullptr);
  CategoryManagementState(SatelliteCategoryManager& manager, SatelliteStore& store, QObject* parent = nullptr);

  // Spaces and tabs off both ends (line breaks are kept).
  static QString trimSpacesAndTabsOnly(const QString& text);

  QString newCategoryName() const { return newCategoryName_; }
  void setNewCategoryName(const QString& text);
  bool canCreate() const { return !trimSpacesAndTabsOnly(newCategoryName_).isEmpty(); }
  bool showsBlankNameFooter() const { return !newCategoryName_.isEmpty() && !canCreate(); }
  // Adds the trimmed name and empties the field; a blank name does nothing.
  Q_INVOKABLE void createCategory();

  QString editingId() const { return editingId_.value_or(QString()); }
  bool isEditing() const { return editingId_.has_value(); }
  QString editingName() const { return editingName_; }
  void setEditingName(const QString& text);
  Q_INVOKABLE void startRename(const QString& id, const QString& name);
  // Renames with the text as typed (the manager trims and ignores blanks), ends rename mode.
  Q_INVOKABLE void commitRename();
  Q_INVOKABLE void cancelRename();

  bool deletePending() const { return pendingDelete_.has_value(); }
  QString deleteMessage() const;
  Q_INVOKABLE void askDelete(const QString& id);
  // Removes the pending category and drops it from the list filter.
  Q_INVOKABLE void confirmDelete();
  Q_INVOKABLE void cancelDelete();

  // Narrows the list to this category alone (the page then closes itself).
  Q_INVOKABLE void filterBy(const QString& id);
  Q_INVOKABLE void clearFilter();

 signals:
  void newCategoryNameChanged();
  void editingChanged();
  void pendingDeleteChanged();

 private:
  struct Pending {
    QString id;
    QString name;
    int memberCount = 0;  // when the confirmation was asked for
  };
  SatelliteCategoryManager& manager_;
  SatelliteStore& store_;
  QString newCategoryName_;
  std::optional<QString> editingId_;
  QString editingName_;
  std::optional<Pending> pendingDelete_;
};

// The assignment screen: the title row (the catalogue name of one number, or "NORAD <n>"),
// the satellite's memberships and its reminder switch.
class SatelliteAssignmentState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY titleChanged)
  Q_PROPERTY(int norad READ norad WRITE setNorad NOTIFY titleChanged)
  Q_PROPERTY(QString title READ title NOTIFY titleChanged)
  // [{id, name, isMember}] in the categories' display order.
  Q_PROPERTY(QVariantList categories READ categories NOTIFY membershipChanged)
  Q_PROPERTY(bool reminderEnabled READ reminderEnabled NOTIFY membershipChanged)

 public:
  explicit SatelliteAssignmentState(QObject* parent = nullptr);
  SatelliteAssignmentState(SatelliteCategoryManager& manager, QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  int norad() const { return norad_; }
  void setNorad(int norad);
  QString title() const;
  QVariantList categories() const;
  bool reminderEnabled() const;
  Q_INVOKABLE void toggleMembership(const QString& categoryId);
  // A flip of the stored flag, whatever the switch asked for.
  Q_INVOKABLE void toggleReminder();

 signals:
  void titleChanged();
  void membershipChanged();

 private:
  SatelliteCategoryManager& manager_;
  QPointer<TrackerModel> model_;
  int norad_ = 0;
};

}  // namespace velkor::app
