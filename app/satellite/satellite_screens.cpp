/*
 * Implements the per-screen state objects: the list screen's clock and open cards, the filter
 * screen's working copy, the category screen's pending rename and delete, and the assignment
 * screen's title and memberships. Each object keeps only screen-local state and sends every
 * lasting change to the shared SatelliteStore or SatelliteCategoryManager. The constructors that
 * take only a parent use the shared() instances of those two. Local edits emit the matching NOTIFY
 * signal. The assignment screen also relays change signals from the manager and the tracker, so
 * its derived properties are read again.
 */
#include "app/satellite/satellite_screens.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QVariantMap>

#include "app/satellite/satellite_card_format.h"
#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_store.h"
#include "app/satellite/tracker_model.h"

namespace velkor::app {

// ---- List screen -------------------------------------------------------------------------------

SatelliteListScreenState::SatelliteListScreenState(QObject* parent)
    : QObject(parent), nowMs_(QDateTime::currentMSecsSinceEpoch()) {}

// Equal values return early, so nowChanged fires only on a real change. clockText shares that
// signal and refreshes with it.
void SatelliteListScreenState::setNowMs(qint64 ms) {
  if (ms == nowMs_) return;
  nowMs_ = ms;
  emit nowChanged();
}

// Reads the wall clock, so calls from the page's ticker keep clockText and remainingText in step
// with real time.
void SatelliteListScreenState::tick() { setNowMs(QDateTime::currentMSecsSinceEpoch()); }

QString SatelliteListScreenState::clockText() const { return SatelliteCardFormat::clockText(nowMs_); }

// QML cannot read a QSet<int>, so the open cards go out as a list in the set's unspecified order.
QVariantList SatelliteListScreenState::expandedVariant() const {
  QVariantList list;
  for (int n : expanded_) list.append(n);
  return list;
}

// remove returns false when the number was absent, so one call flips the card: a closed card opens
// and an open one closes. expandedChanged fires either way.
void SatelliteListScreenState::toggleExpanded(int norad) {
  if (!expanded_.remove(norad)) expanded_.insert(norad);
  emit expandedChanged();
}

QString SatelliteListScreenState::remainingText(qint64 untilMs) const {
  return SatelliteCardFormat::remainingText(untilMs, nowMs_);
}

QString SatelliteListScreenState::emptyText(bool filterActive) {
  return filterActive ? QStringLiteral("没有符合筛选条件的卫星") : QStringLiteral("没有卫星数据");
}

// ---- Filter screen -----------------------------------------------------------------------------

SatelliteFilterDraft::SatelliteFilterDraft(QObject* parent) : SatelliteFilterDraft(SatelliteStore::shared(), parent) {}

SatelliteFilterDraft::SatelliteFilterDraft(SatelliteStore& store, QObject* parent) : QObject(parent), store_(store) {}

void SatelliteFilterDraft::setNameQuery(const QString& text) {
  if (text == draft_.nameQuery) return;
  draft_.nameQuery = text;
  emit changed();
}

// Turning a switch off leaves the other switch alone, so both can be off, but these setters never
// leave both on. changed fires even when the value did not change.
void SatelliteFilterDraft::setOnlyInPass(bool on) {
  draft_.onlyInPass = on;
  if (on) draft_.onlyUpcoming = false;
  emit changed();
}

void SatelliteFilterDraft::setOnlyUpcoming(bool on) {
  draft_.onlyUpcoming = on;
  if (on) draft_.onlyInPass = false;
  emit changed();
}

void SatelliteFilterDraft::setOnlyAmsat(bool on) {
  draft_.onlyAmsat = on;
  emit changed();
}

// Throws away any unapplied edits and replaces them with the store's current filter.
void SatelliteFilterDraft::load() {
  draft_ = store_.filter();
  emit changed();
}

// The empty label is an ordinary member here. accepts matches it against satellites that have no
// modes.
void SatelliteFilterDraft::toggleMode(const QString& label) {
  if (!draft_.modes.remove(label)) draft_.modes.insert(label);
  emit changed();
}

void SatelliteFilterDraft::toggleCategory(const QString& id) {
  if (!draft_.categoryIds.remove(id)) draft_.categoryIds.insert(id);
  emit changed();
}

// Copies the whole draft, including nameQuery, so a query typed on the list screen after load() is
// overwritten. The draft is unchanged, so no changed signal fires.
void SatelliteFilterDraft::apply() { store_.setFilter(draft_); }

// Unlike the toggles, this writes through to the store at once, so no apply is needed.
void SatelliteFilterDraft::clearAll() {
  draft_ = SatelliteFilter{};
  emit changed();
  store_.setFilter(draft_);
}

// ---- Category management -------------------------------------------------------------------------

CategoryManagementState::CategoryManagementState(QObject* parent)
    : CategoryManagementState(SatelliteCategoryManager::shared(), SatelliteStore::shared(), parent) {}

CategoryManagementState::CategoryManagementState(SatelliteCategoryManager& manager, SatelliteStore& store,
                                                 QObject* parent)
    : QObject(parent), manager_(manager), store_(store) {}

// Only the ASCII space and tab count here, unlike SatelliteFilter::trimSpacesAndTabs. Other
// Unicode spaces, such as U+3000, stay and make the name non-blank.
QString CategoryManagementState::trimSpacesAndTabsOnly(const QString& text) {
  return trimEnds(text, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

void CategoryManagementState::setNewCategoryName(const QString& text) {
  if (text == newCategoryName_) return;
  newCategoryName_ = text;
  emit newCategoryNameChanged();
}

// Example: "  \tOrbit " becomes "Orbit" and is added. "\t " trims to empty and leaves the field as
// it is.
void CategoryManagementState::createCategory() {
  const QString name = trimSpacesAndTabsOnly(newCategoryName_);
  if (name.isEmpty()) return;
  manager_.addCategory(name);
  setNewCategoryName(QString());
}

void CategoryManagementState::setEditingName(const QString& text) {
  if (text == editingName_) return;
  editingName_ = text;
  emit editingChanged();
}

// Always emits, even when the same row is reopened, so the field refills with the given name.
void CategoryManagementState::startRename(const QString& id, const QString& name) {
  editingId_ = id;
  editingName_ = name;
  emit editingChanged();
}

// Does nothing when no rename is open. Otherwise the manager gets the untrimmed text, and
// cancelRename ends rename mode and emits editingChanged.
void CategoryManagementState::commitRename() {
  if (!editingId_) return;
  manager_.renameCategory(*editingId_, editingName_);
  cancelRename();
}

void CategoryManagementState::cancelRename() {
  editingId_.reset();
  emit editingChanged();
}

QString CategoryManagementState::deleteMessage() const {
  if (!pendingDelete_) return {};
  return QStringLiteral("删除「") + pendingDelete_->name + QStringLiteral("」？该分类下 ") +
         QString::number(pendingDelete_->memberCount) + QStringLiteral(" 颗卫星将失去归属（不影响它们的提醒开关）。");
}

// An unknown id opens no dialog. The name and member count are copied now, so the message keeps
// them even if the category changes before confirmation.
void CategoryManagementState::askDelete(const QString& id) {
  const auto name = manager_.snapshot().nameOf(id);
  if (!name) return;
  pendingDelete_ = Pending{id, *name, manager_.snapshot().satelliteCount(id)};
  emit pendingDeleteChanged();
}

// Also drops the id from the store's filter, so no chip is left for the deleted category.
// removeCategoryFromFilter does nothing when the id was not filtered.
void CategoryManagementState::confirmDelete() {
  if (!pendingDelete_) return;
  manager_.removeCategory(pendingDelete_->id);
  store_.removeCategoryFromFilter(pendingDelete_->id);
  cancelDelete();
}

void CategoryManagementState::cancelDelete() {
  pendingDelete_.reset();
  emit pendingDeleteChanged();
}

void CategoryManagementState::filterBy(const QString& id) { store_.filterOnlyByCategory(id); }

void CategoryManagementState::clearFilter() { store_.clearCategoryFilter(); }

// ---- Assignment ------------------------------------------------------------------------------------

SatelliteAssignmentState::SatelliteAssignmentState(QObject* parent)
    : SatelliteAssignmentState(SatelliteCategoryManager::shared(), parent) {}

SatelliteAssignmentState::SatelliteAssignmentState(SatelliteCategoryManager& manager, QObject* parent)
    : QObject(parent), manager_(manager) {
  // Any snapshot change re-notifies categories and reminderEnabled, because both are read from the
  // manager.
  connect(&manager_, &SatelliteCategoryManager::snapshotChanged, this, &SatelliteAssignmentState::membershipChanged);
}

QObject* SatelliteAssignmentState::model() const { return model_.data(); }

// Before rebinding, only this object's connections to the old tracker are cut. An object that is
// not a TrackerModel is stored as null, which leaves the numeric title. titleChanged fires in
// every case and also notifies the model property.
void SatelliteAssignmentState::setModel(QObject* model) {
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = qobject_cast<TrackerModel*>(model);
  if (model_) connect(model_, &TrackerModel::satellitesChanged, this, &SatelliteAssignmentState::titleChanged);
  emit titleChanged();
}

void SatelliteAssignmentState::setNorad(int norad) {
  if (norad == norad_) return;
  norad_ = norad;
  emit titleChanged();
  emit membershipChanged();
}

// Scans the whole catalogue on each read. With no model or no match, for example number 12345, the
// title falls back to "NORAD 12345".
QString SatelliteAssignmentState::title() const {
  if (model_) {
    for (const auto& r : model_->satellites()) {
      if (r.norad == norad_) return QString::fromStdString(r.name);
    }
  }
  return QStringLiteral("NORAD ") + QString::number(norad_);
}

// The satellite's memberships are fetched once as a set. Each category, in sortedCategories order,
// is then checked against that set.
QVariantList SatelliteAssignmentState::categories() const {
  const auto& snapshot = manager_.snapshot();
  const QSet<QString> ids = snapshot.categoryIdsOf(norad_);
  QVariantList list;
  for (const auto& c : snapshot.sortedCategories()) {
    list.append(QVariantMap{{"id", c.id}, {"name", c.name}, {"isMember", ids.contains(c.id)}});
  }
  return list;
}

bool SatelliteAssignmentState::reminderEnabled() const { return manager_.hasReminder(norad_); }

void SatelliteAssignmentState::toggleMembership(const QString& categoryId) {
  manager_.toggleAssignment(norad_, categoryId);
}

void SatelliteAssignmentState::toggleReminder() { manager_.toggleReminder(norad_); }

}  // namespace velkor::app
