#pragma once
// The element-set catalogue and its amateur subset: restored from their cache files, loaded
// through the network runner (answers come in groups, the amateur subset first), written
// back to the cache files there, and described by a status line and the time of the data.
//
// GUI thread only; the downloads and the file writes run on the injected runner and hand
// their outcome back to the GUI thread. A partial answer fills an empty catalogue or one
// holding the built-in stand-in; a complete catalogue that came with an error is shown but
// never written over the last complete file.

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "app/satellite/tle_disk_cache.h"
#include "core/data/satellite/tle/tle_record.h"
#include "core/facade/facade_snapshots.h"

namespace velkor::app {

class NetworkRunner;

class CatalogueStore : public QObject {
  Q_OBJECT

 public:
  using TleRecord = data::satellite::tle::TleRecord;

  // The cache files live in `cacheDirectory` (empty: the per-user cache folder); `clock`
  // gives epoch milliseconds.
  CatalogueStore(NetworkRunner& network, const QString& cacheDirectory, std::function<qint64()> clock,
                 QObject* parent = nullptr);

  // The built-in element set shown when nothing could be loaded.
  static const TleRecord& fallbackTle();

  const std::vector<TleRecord>& satellites() const { return *satellites_; }
  const std::vector<TleRecord>& amateurSatellites() const { return *amateurSatellites_; }
  // The record of `satellites` with this number, or null.
  const TleRecord* find(qint32 norad) const;
  const QString& dataStatusText() const { return dataStatusText_; }
  const QString& dataStatusSummary() const { return dataStatusSummary_; }
  const QString& dataStatusDetails() const { return dataStatusDetails_; }
  const QString& lastUpdatedText() const { return lastUpdatedText_; }
  bool isLoading() const { return isLoading_; }

  // Puts the cache files of an earlier run in place; true when the whole catalogue came
  // from disk (only the amateur subset: both lists hold it).
  bool restore();
  // Ignored while a load runs; `force` bypasses the facade's own element-set cache.
  void load(bool force);
  // Calls `done` on the GUI thread once the files asked for so far are written.
  void afterFileWrites(std::function<void()> done);

 signals:
  void satellitesChanged();
  void amateurSatellitesChanged();
  void dataStatusTextChanged();
  void lastUpdatedTextChanged();
  void isLoadingChanged();
  // An answer of a load changed the lists or ended the load.
  void answerApplied();

 private:
  using RecordList = std::shared_ptr<const std::vector<TleRecord>>;
  // What `satellites` holds, so that a stand-in gives way to real records.
  enum class Kind { Empty, Fallback, Partial, Complete };

  void handleAnswer(facade::TleListSnapshot answer);
  void save(const TleDiskCache& cache, RecordList records, qint64 fetchedAtMs);
  void setSatellites(RecordList records, Kind kind);
  void setAmateurSatellites(std::vector<TleRecord> records);
  // `summary` and `details` default to the text itself and nothing.
  void setDataStatusText(const QString& text, const QString& summary = {}, const QString& details = {});
  void setLastUpdatedText(const QString& text);
  void setLoading(bool v);

  NetworkRunner& network_;
  std::function<qint64()> clock_;
  RecordList satellites_;
  RecordList amateurSatellites_;
  Kind kind_ = Kind::Empty;
  QString dataStatusText_;
  QString dataStatusSummary_;
  QString dataStatusDetails_;
  QString lastUpdatedText_;
  bool isLoading_ = false;
  TleDiskCache cache_;
  TleDiskCache amateurCache_;
};

}  // namespace velkor::app
