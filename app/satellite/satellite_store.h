#pragma once
// The model behind the satellite list. For every satellite of the tracker's catalogue it
// joins the element set, the next pass, transmitters, modes, AMSAT status, categories and
// the reminder flag into one row, and rebuilds the rows 80 ms after the last change of any
// source (the tracker's catalogue, amateur subset, transmitters, AMSAT reports and nearby
// passes, and the category snapshot). The filter lives in memory only; `visibleItems`
// filters and sorts the rows afresh on each call, and `visibleRows` is the same list as a
// Qt model, refreshed whenever the rows or the filter change. GUI thread only.

#include <memory>

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"
#include "app/satellite/satellite_list_item.h"

namespace velkor::app {

class SatelliteCategoryManager;
class SatelliteRowsModel;
class TrackerModel;

// What the list reads of the tracker; the store's only view of it.
class SatelliteListSource {
 public:
  virtual ~SatelliteListSource() = default;
  virtual const std::vector<data::satellite::tle::TleRecord>& satellites() const = 0;
  virtual const std::vector<data::satellite::tle::TleRecord>& amateurSatellites() const = 0;
  virtual const QHash<qint32, std::vector<shared::Transmitter>>& transmittersByNorad() const = 0;
  virtual QHash<qint32, facade::PassSnapshot> passByNorad() const = 0;
  virtual std::optional<QString> amsatStatus(qint32 norad) const = 0;
};

class SatelliteStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString nameQuery READ nameQuery WRITE setNameQuery NOTIFY filterChanged)
  Q_PROPERTY(bool filterActive READ filterActive NOTIFY filterChanged)
  Q_PROPERTY(QStringList filterCategoryIds READ filterCategoryIds NOTIFY filterChanged)
  Q_PROPERTY(QVariantList categoryFilterChips READ categoryFilterChips NOTIFY categoryFilterChipsChanged)
  Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
  Q_PROPERTY(int categorizedCount READ categorizedCount NOTIFY itemsChanged)
  Q_PROPERTY(QAbstractListModel* visibleRows READ visibleRows CONSTANT)
  Q_PROPERTY(int visibleCount READ visibleCount NOTIFY visibleRowsChanged)

 public:
  static constexpr int DEBOUNCE_MS = 80;

  explicit SatelliteStore(SatelliteCategoryManager& categoryManager, QObject* parent = nullptr);
  ~SatelliteStore() override;
  // The process-wide store over SatelliteCategoryManager::shared(), created on first use.
  static SatelliteStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static SatelliteStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  // Binds the tracker once; later calls, with any tracker, change nothing.
  void configure(TrackerModel* model);
  // Binds another source of rows (tests, benchmarks); same once-only rule.
  void bindSource(std::unique_ptr<SatelliteListSource> source);
  bool isBound() const { return source_ != nullptr; }
  SatelliteCategoryManager& categoryManager() const { return categoryManager_; }

  const QList<SatelliteListItem>& items() const { return items_; }
  const SatelliteFilter& filter() const { return filter_; }
  void setFilter(const SatelliteFilter& filter);
  // The rows that pass the filter, in display order. Pointers into items(), valid until
  // the next rebuild.
  QList<const SatelliteListItem*> visibleRowPointers() const;
  QList<SatelliteListItem> visibleItems() const;
  int categorizedCount() const;
  int itemCount() const { return int(items_.size()); }

  // Active radio labels then catalogue labels, no empty label, first occurrence kept.
  static QStringList mergeModes(const QStringList& activeRadioModes, const QStringList& catalogModes);
  // Stable: name tier (with a keyword), categorised, in pass, active radio, AOS, number.
  static void sortRows(QList<const SatelliteListItem*>& rows, const QString& keyword);

  // Joins the sources into rows now and publishes them (the debounce's own step).
  void rebuild();
  // A change is waiting for the quiet period to end.
  bool isRebuildPending() const { return debounce_.isActive(); }

  // QML side of the filter.
  QString nameQuery() const { return filter_.nameQuery; }
  void setNameQuery(const QString& text);
  bool filterActive() const { return filter_.isActive(); }
  QStringList filterCategoryIds() const;
  // One {id, title} per filtered category id, in the set's order; the title is the
  // category's name, or the id itself when no category has it.
  QVariantList categoryFilterChips() const;
  Q_INVOKABLE bool isCategoryFiltered(const QString& id) const { return filter_.categoryIds.contains(id); }
  Q_INVOKABLE void removeCategoryFromFilter(const QString& id);
  Q_INVOKABLE void filterOnlyByCategory(const QString& id);
  Q_INVOKABLE void clearCategoryFilter();
  QAbstractListModel* visibleRows() const;
  int visibleCount() const;

 public slots:
  // Any source changed: rebuild once the sources have been quiet for DEBOUNCE_MS.
  void sourceChanged();

 signals:
  void itemsChanged();
  void filterChanged();
  void categoryFilterChipsChanged();
  void visibleRowsChanged();

 private:
  const QStringList& catalogModes(qint32 norad);
  void refreshVisibleRows();

  SatelliteCategoryManager& categoryManager_;
  std::unique_ptr<SatelliteListSource> source_;
  QList<SatelliteListItem> items_;
  SatelliteFilter filter_;
  QHash<qint32, QStringList> catalogModesCache_;
  QTimer debounce_;
  SatelliteRowsModel* rows_ = nullptr;
};

}  // namespace velkor::app
