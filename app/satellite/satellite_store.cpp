/*
 * Builds the satellite list. A tracker-backed source feeds rebuild, which joins each catalogue
 * record with its transmitters, merged modes, pass, AMSAT status, categories and reminder flag
 * into items_. configure or bindSource attaches the single source. Its change signals restart a
 * single-shot 80 ms timer, so a burst of changes costs one rebuild. Each rebuild or filter change
 * recomputes the filtered, sorted pointer list and hands it to the rows model before its signals
 * go out. Filtered category ids that no longer exist are dropped on rebuild.
 */
#include "app/satellite/satellite_store.h"

#include <algorithm>
#include <limits>

#include <QVariantMap>

#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_rows_model.h"
#include "app/satellite/tracker_model.h"
#include "core/facade/velkor_api.h"

namespace velkor::app {

using facade::VelkorApi;

namespace {

// The core's comma-joined labels, split at every "," with empty pieces dropped, nothing trimmed.
QStringList splitLabels(const std::string& joined) {
  // Example: "FM,,CW" gives ["FM","CW"], " FM" keeps its leading space, and an empty string gives
  // an empty list.
  return QString::fromStdString(joined).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The tracker as the list's source; empty once the tracker is gone.
class TrackerListSource : public SatelliteListSource {
 public:
  explicit TrackerListSource(TrackerModel* model) : model_(model) {}
  // The QPointer becomes null when the tracker is destroyed. Each accessor then returns a
  // function-local static empty container, so the returned reference stays valid.
  const std::vector<TleRecord>& satellites() const override { return model_ ? model_->satellites() : noRecords(); }
  const std::vector<TleRecord>& amateurSatellites() const override {
    return model_ ? model_->amateurSatellites() : noRecords();
  }
  const QHash<qint32, std::vector<Transmitter>>& transmittersByNorad() const override {
    static const QHash<qint32, std::vector<Transmitter>> none;
    return model_ ? model_->transmittersByNorad() : none;
  }
  QHash<qint32, PassSnapshot> passByNorad() const override {
    return model_ ? model_->passByNorad() : QHash<qint32, PassSnapshot>();
  }
  std::optional<QString> amsatStatus(qint32 norad) const override {
    return model_ ? model_->amsatStatus(norad) : std::nullopt;
  }

 private:
  static const std::vector<TleRecord>& noRecords() {
    static const std::vector<TleRecord> none;
    return none;
  }
  QPointer<TrackerModel> model_;
};

}  // namespace

// ---- Row and filter ------------------------------------------------------------------------

bool SatelliteListItem::hasActiveRadio() const {
  // False for a satellite with no radios.
  return std::any_of(radios.begin(), radios.end(), [](const shared::Transmitter& t) { return t.isActive(); });
}

QString SatelliteFilter::trimSpacesAndTabs(const QString& text) {
  return trimEnds(text, [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; });
}

bool SatelliteFilter::isActive() const {
  // OR over all six criteria. When this is false, visibleRowPointers skips accepts entirely.
  return !keyword().isEmpty() || !modes.isEmpty() || !categoryIds.isEmpty() || onlyUpcoming || onlyInPass || onlyAmsat;
}

bool SatelliteFilter::accepts(const SatelliteListItem& item, const QString& kw) const {
  // The keyword matches either the name, ignoring case, or a substring of the decimal number. For
  // example, "25" matches number 12253.
  if (!kw.isEmpty() && !item.name.contains(kw, Qt::CaseInsensitive) && !QString::number(item.id()).contains(kw)) {
    return false;
  }
  if (!modes.isEmpty()) {
    // Modes are ORed, so one selected label is enough. The empty label matches only rows with no
    // modes at all.
    const bool any = std::any_of(modes.begin(), modes.end(), [&](const QString& m) {
      return m.isEmpty() ? item.modes.isEmpty() : item.modes.contains(m);
    });
    if (!any) return false;
  }
  // Categories are also ORed, so any shared id passes. The switches below are ANDed on top of
  // that.
  if (!categoryIds.isEmpty() && !categoryIds.intersects(item.categoryIds)) return false;
  if (onlyInPass && !item.isInPass()) return false;
  // Upcoming means a known pass that is not visible now, so a row without a pass fails.
  if (onlyUpcoming && !(item.pass && !item.pass->isCurrentlyVisible)) return false;
  if (onlyAmsat && !item.amsatStatus) return false;
  return true;
}

const QStringList& SatelliteFilter::selectableModes() {
  // Computed once per process from the core's list and shared by every caller.
  static const QStringList modes = splitLabels(VelkorApi::allSatelliteModes());
  return modes;
}

// ---- Store ------------------------------------------------------------------------------------

SatelliteStore::SatelliteStore(SatelliteCategoryManager& categoryManager, QObject* parent)
    : QObject(parent), categoryManager_(categoryManager) {
  // Single-shot plus a start() on every change makes this a trailing debounce: each new change
  // restarts the 80 ms wait.
  debounce_.setSingleShot(true);
  // A coarse timer may fire up to 5 % early; the rows must wait the whole 80 ms.
  debounce_.setTimerType(Qt::PreciseTimer);
  debounce_.setInterval(DEBOUNCE_MS);
  connect(&debounce_, &QTimer::timeout, this, &SatelliteStore::rebuild);
  // Created once and parented to the store. It reads from the store, so it can be exposed as a
  // CONSTANT property.
  rows_ = new SatelliteRowsModel(*this, this);
  // Chip titles follow category renames at once; the rows follow after the debounce.
  connect(&categoryManager_, &SatelliteCategoryManager::snapshotChanged, this,
          &SatelliteStore::categoryFilterChipsChanged);
}

SatelliteStore::~SatelliteStore() = default;

SatelliteStore& SatelliteStore::shared() {
  // Allocated on the first call and held by a raw static pointer, so no static destructor runs for
  // it.
  static SatelliteStore* instance = new SatelliteStore(SatelliteCategoryManager::shared());
  return *instance;
}

void SatelliteStore::configure(TrackerModel* model) {
  // A second call or a null model returns before connecting, so tracker signals are never
  // connected twice.
  if (source_ || !model) return;
  for (auto signal : {&TrackerModel::satellitesChanged, &TrackerModel::amateurSatellitesChanged,
                      &TrackerModel::transmittersByNoradChanged, &TrackerModel::amsatStatusByNameChanged,
                      &TrackerModel::nearbyPassesChanged}) {
    // Each of the five tracker signals only restarts the debounce.
    connect(model, signal, this, &SatelliteStore::sourceChanged);
  }
  bindSource(std::make_unique<TrackerListSource>(model));
}

void SatelliteStore::bindSource(std::unique_ptr<SatelliteListSource> source) {
  // Once-only: a source passed after configure, or a second source, is dropped.
  if (source_ || !source) return;
  source_ = std::move(source);
  // Category changes feed the debounce only once a source exists.
  connect(&categoryManager_, &SatelliteCategoryManager::snapshotChanged, this, &SatelliteStore::sourceChanged);
  // The immediate rebuild gives rows at once, and the sourceChanged that follows schedules one
  // more build 80 ms later.
  rebuild();
  // The subscription's own first signals: a second build once the sources are quiet.
  sourceChanged();
}

void SatelliteStore::sourceChanged() { debounce_.start(); }

// The core is asked once per number. Later rebuilds reuse the cached split, so a number's
// catalogue modes are read once per store.
const QStringList& SatelliteStore::catalogModes(qint32 norad) {
  auto it = catalogModesCache_.find(norad);
  if (it == catalogModesCache_.end())
    it = catalogModesCache_.insert(norad, splitLabels(VelkorApi::satelliteModes(norad)));
  return *it;
}

// Example: active ["FM","","CW"] and catalogue ["CW","SSB"] give ["FM","CW","SSB"].
QStringList SatelliteStore::mergeModes(const QStringList& activeRadioModes, const QStringList& catalogModes) {
  QStringList merged;
  for (const QStringList* list : {&activeRadioModes, &catalogModes}) {
    for (const QString& label : *list) {
      if (!label.isEmpty() && !merged.contains(label)) merged.append(label);
    }
  }
  return merged;
}

void SatelliteStore::rebuild() {
  const SatelliteCategoryManager::Snapshot& snapshot = categoryManager_.snapshot();

  QSet<QString> knownIds;
  for (const auto& c : snapshot.categories) knownIds.insert(c.id);
  // Filtered ids missing from the snapshot, such as a deleted category, are dropped before rows
  // are built. setFilter then refreshes the old rows and emits filterChanged.
  if (!knownIds.contains(filter_.categoryIds)) {
    SatelliteFilter pruned = filter_;
    pruned.categoryIds.intersect(knownIds);
    setFilter(pruned);
  }

  QList<SatelliteListItem> rows;
  if (source_) {
    // passByNorad returns by value, so it is copied once here rather than once per record.
    const QHash<qint32, facade::PassSnapshot> passes = source_->passByNorad();
    const auto& transmitters = source_->transmittersByNorad();
    QSet<qint32> amateur;
    for (const auto& r : source_->amateurSatellites()) amateur.insert(r.norad);
    const auto& records = source_->satellites();
    rows.reserve(qsizetype(records.size()));
    QStringList activeModes;
    for (const auto& record : records) {
      const qint32 n = record.norad;
      SatelliteListItem item;
      item.record = record;
      item.name = QString::fromStdString(record.name);
      if (const auto t = transmitters.constFind(n); t != transmitters.constEnd()) item.radios = *t;
      // Reused across records and cleared before each one, so no new list is made per row.
      activeModes.clear();
      for (const auto& t : item.radios) {
        if (t.isActive()) activeModes.append(QString::fromStdString(t.mode));
      }
      item.modes = mergeModes(activeModes, catalogModes(n));
      if (const auto p = passes.constFind(n); p != passes.constEnd()) item.pass = *p;
      item.amsatStatus = source_->amsatStatus(n);
      item.categoryIds = snapshot.categoryIdsOf(n);
      item.reminderEnabled = snapshot.reminderFlags.contains(n);
      item.isAmateur = amateur.contains(n);
      rows.append(std::move(item));
    }
  }
  // Replacing items_ invalidates every pointer the rows model holds, so the refresh must follow
  // before anything else runs.
  items_ = std::move(rows);
  // The row model points into items_: it moves over before anyone hears of the change.
  refreshVisibleRows();
  emit itemsChanged();
}

void SatelliteStore::setFilter(const SatelliteFilter& filter) {
  // Compared before overwriting, so chips are re-announced only when the category set differs.
  // filterChanged always fires.
  const bool chipsChanged = filter.categoryIds != filter_.categoryIds;
  filter_ = filter;
  emit filterChanged();
  if (chipsChanged) emit categoryFilterChipsChanged();
  refreshVisibleRows();
}

QList<const SatelliteListItem*> SatelliteStore::visibleRowPointers() const {
  QList<const SatelliteListItem*> rows;
  rows.reserve(items_.size());
  // With an inactive filter every row passes and the keyword is empty, so sortRows skips the name
  // tiers.
  const bool active = filter_.isActive();
  const QString keyword = active ? filter_.keyword() : QString();
  for (const SatelliteListItem& item : items_) {
    if (!active || filter_.accepts(item, keyword)) rows.append(&item);
  }
  sortRows(rows, keyword);
  return rows;
}

QList<SatelliteListItem> SatelliteStore::visibleItems() const {
  QList<SatelliteListItem> copy;
  // Copies each visible row by value, so the result stays valid across later rebuilds.
  for (const SatelliteListItem* row : visibleRowPointers()) copy.append(*row);
  return copy;
}

void SatelliteStore::sortRows(QList<const SatelliteListItem*>& rows, const QString& keyword) {
  // Tiers come from the core, one per id. A tier of -1, or a missing tier, ranks after every other
  // row. For example, tier 0 sorts before tier 2, which sorts before -1.
  QHash<qint32, qint32> tiers;
  if (!keyword.isEmpty()) {
    const std::string kw = keyword.toStdString();
    for (const SatelliteListItem* row : rows) tiers.insert(row->id(), VelkorApi::nameMatchTier(kw, row->record.name));
  }
  const auto tierOf = [&](const SatelliteListItem* row) {
    const qint32 t = tiers.value(row->id(), -1);
    return t == -1 ? std::numeric_limits<qint32>::max() : t;
  };
  const auto aosOf = [](const SatelliteListItem* row) {
    return row->pass ? row->pass->aosMs : std::numeric_limits<qint64>::max();
  };
  // Rows without a pass sort after all rows with one, through the maximum AOS. Ties end on the
  // number, so two rows keep their input order only when they share a number.
  std::stable_sort(rows.begin(), rows.end(), [&](const SatelliteListItem* a, const SatelliteListItem* b) {
    if (!keyword.isEmpty()) {
      const qint32 ta = tierOf(a), tb = tierOf(b);
      if (ta != tb) return ta < tb;
    }
    const bool ca = !a->categoryIds.isEmpty(), cb = !b->categoryIds.isEmpty();
    if (ca != cb) return ca;
    if (a->isInPass() != b->isInPass()) return a->isInPass();
    const bool ra = a->hasActiveRadio(), rb = b->hasActiveRadio();
    if (ra != rb) return ra;
    if (aosOf(a) != aosOf(b)) return aosOf(a) < aosOf(b);
    return a->id() < b->id();
  });
}

int SatelliteStore::categorizedCount() const {
  // Counts all items, ignoring the filter.
  return int(
      std::count_if(items_.begin(), items_.end(), [](const SatelliteListItem& i) { return !i.categoryIds.isEmpty(); }));
}

void SatelliteStore::setNameQuery(const QString& text) {
  // Same text: the filter is unchanged and no signals fire.
  if (text == filter_.nameQuery) return;
  SatelliteFilter f = filter_;
  f.nameQuery = text;
  setFilter(f);
}

QStringList SatelliteStore::filterCategoryIds() const { return filter_.categoryIds.values(); }

QVariantList SatelliteStore::categoryFilterChips() const {
  QVariantList chips;
  const auto& snapshot = categoryManager_.snapshot();
  for (const QString& id : filter_.categoryIds) {
    // Falls back to the raw id when the snapshot has no name for it.
    chips.append(QVariantMap{{"id", id}, {"title", snapshot.nameOf(id).value_or(id)}});
  }
  return chips;
}

void SatelliteStore::removeCategoryFromFilter(const QString& id) {
  // Not filtered: nothing changes and no signals fire.
  if (!filter_.categoryIds.contains(id)) return;
  SatelliteFilter f = filter_;
  f.categoryIds.remove(id);
  setFilter(f);
}

void SatelliteStore::filterOnlyByCategory(const QString& id) {
  SatelliteFilter f = filter_;
  // Replaces the selected set with exactly this id and keeps every other criterion.
  f.categoryIds = {id};
  setFilter(f);
}

void SatelliteStore::clearCategoryFilter() {
  SatelliteFilter f = filter_;
  f.categoryIds.clear();
  setFilter(f);
}

QAbstractListModel* SatelliteStore::visibleRows() const { return rows_; }

// Counts the rows model, so it matches what refreshVisibleRows last pushed.
int SatelliteStore::visibleCount() const { return rows_->rowCount(); }

void SatelliteStore::refreshVisibleRows() {
  // Every filter or items change ends here, so visibleRowsChanged fires only after the model
  // already holds the new rows.
  rows_->setRows(visibleRowPointers());
  emit visibleRowsChanged();
}

}  // namespace velkor::app
