/*
 * Keeps the satellite catalogue for the GUI: satellites_, the list that find searches, and
 * amateurSatellites_, each an immutable shared list, together with the loading flag and the status
 * texts. restore fills the lists from two disk caches at start. load asks the facade on the
 * network thread, and every answer is queued back to the GUI thread into handleAnswer. One load
 * can bring several answers: partial ones, then a complete catalogue or a final partial answer.
 * kind_ records where satellites_ came from, so handleAnswer can decide whether a partial answer
 * replaces it, and cache writes are posted to the network runner in order.
 */
#include "app/satellite/catalogue_store.h"

#include <QPointer>

#include "app/satellite/network_runner.h"
#include "app/satellite/tracker_values.h"
#include "core/facade/velkor_api.h"

namespace velkor::app {

using facade::VelkorApi;

namespace {

const QString MIDDLE = QStringLiteral(" · ");

// A catalogue error names each failed source with its address and reason, separated by "；"
// ("amateur：https://… → 超时；https://… → HTTP 404；active 仅 12 条…"): one source per piece.
QStringList failedSources(const std::optional<QString>& error) {
  // Empty pieces are dropped, so a trailing separator is not counted as a source. No error gives
  // an empty list and a count of 0.
  return error ? error->split(QStringLiteral("；"), Qt::SkipEmptyParts) : QStringList();
}
QString failedSourcesCount(const std::optional<QString>& error) {
  return QStringLiteral("%1 个来源失败").arg(failedSources(error).size());
}

// Lists are shared read-only: satellites_ may point at the same list as amateurSatellites_, and a
// pending cache write holds its own reference while the GUI thread moves on.
std::shared_ptr<const std::vector<data::satellite::tle::TleRecord>> recordList(
    std::vector<data::satellite::tle::TleRecord> records) {
  return std::make_shared<const std::vector<data::satellite::tle::TleRecord>>(std::move(records));
}

}  // namespace

// Both lists start empty but non-null, so find, restore and handleAnswer can dereference them
// without checks.
CatalogueStore::CatalogueStore(NetworkRunner& network, const QString& cacheDirectory, std::function<qint64()> clock,
                               QObject* parent)
    : QObject(parent),
      network_(network),
      clock_(std::move(clock)),
      satellites_(recordList({})),
      amateurSatellites_(recordList({})),
      dataStatusText_(QStringLiteral("尚未加载")),
      lastUpdatedText_(QStringLiteral("—")),
      cache_(QStringLiteral("tle-cache.json"), cacheDirectory),
      amateurCache_(QStringLiteral("tle-cache-amateur.json"), cacheDirectory) {}

// A function-local static, so the reference stays valid for the whole process. handleAnswer
// installs it as the only record when no other list is held.
const CatalogueStore::TleRecord& CatalogueStore::fallbackTle() {
  static const TleRecord record{"ISS (ZARYA) · 内置", 25544,
                                "1 25544U 98067A   26220.50489838  .00004539  00000+0  89319-4 0  9991",
                                "2 25544  51.6323  41.1734 0007358  25.6275 334.5077 15.49385107579869"};
  return record;
}

// A linear scan that returns the first match. The pointer points into the current list and is only
// good while satellites_ still holds that list.
const CatalogueStore::TleRecord* CatalogueStore::find(qint32 norad) const {
  for (const TleRecord& r : *satellites_) {
    if (r.norad == norad) return &r;
  }
  return nullptr;
}

void CatalogueStore::setSatellites(RecordList records, Kind kind) {
  satellites_ = std::move(records);
  kind_ = kind;
  emit satellitesChanged();
}

void CatalogueStore::setAmateurSatellites(std::vector<TleRecord> records) {
  amateurSatellites_ = recordList(std::move(records));
  emit amateurSatellitesChanged();
}

// An empty summary makes the summary the same as the full text. One signal covers all three texts
// and fires only when at least one of them changed.
void CatalogueStore::setDataStatusText(const QString& text, const QString& summary, const QString& details) {
  const QString shown = summary.isEmpty() ? text : summary;
  if (dataStatusText_ == text && dataStatusSummary_ == shown && dataStatusDetails_ == details) return;
  dataStatusText_ = text;
  dataStatusSummary_ = shown;
  dataStatusDetails_ = details;
  emit dataStatusTextChanged();
}

void CatalogueStore::setLastUpdatedText(const QString& text) {
  if (lastUpdatedText_ == text) return;
  lastUpdatedText_ = text;
  emit lastUpdatedTextChanged();
}

void CatalogueStore::setLoading(bool v) {
  if (isLoading_ == v) return;
  isLoading_ = v;
  emit isLoadingChanged();
}

// The amateur cache is read first so that, without a full cache, it can stand in as the Partial
// catalogue. Returns true only when the full cache was found.
bool CatalogueStore::restore() {
  if (std::optional<TleDiskCache::Contents> amateur = amateurCache_.load()) {
    setAmateurSatellites(std::move(amateur->records));
  }
  if (std::optional<TleDiskCache::Contents> full = cache_.load()) {
    const qint64 count = static_cast<qint64>(full->records.size());
    setSatellites(recordList(std::move(full->records)), Kind::Complete);
    setLastUpdatedText(formatTrackerTime(full->fetchedAtMs));
    setDataStatusText(QStringLiteral("本地缓存") + MIDDLE + formatGroupedCount(count) +
                      QStringLiteral(" 颗（刷新中…）"));
    return true;
  }
  if (!amateurSatellites_->empty()) setSatellites(amateurSatellites_, Kind::Partial);
  return false;
}

void CatalogueStore::load(bool force) {
  // A call made while a load runs is dropped, force included. Only handleAnswer clears the flag,
  // on a complete answer or a final one.
  if (isLoading_) return;
  setLoading(true);
  setDataStatusText(force ? QStringLiteral("正在从 ") + network_.mirrorHost() + QStringLiteral(" 拉取…")
                          : QStringLiteral("加载中…"));
  // The answers are read and merged on the network thread; the store is alive while
  // anything runs there.
  QPointer<CatalogueStore> self(this);
  // The start time is read from clock_ here, on the GUI thread, before the job is queued.
  network_.run([self, force, at = clock_()](VelkorApi& api) {
    api.fetchCatalog(force, at, [self](const facade::TleListSnapshot& answer) {
      // The QPointer is checked again on the GUI thread, because the store can be destroyed
      // between this check and the queued call.
      if (!self) return;
      // Handled from the GUI thread's event loop, also when the facade answers before
      // returning.
      QMetaObject::invokeMethod(
          self.data(),
          [self, answer]() mutable {
            if (self) self->handleAnswer(std::move(answer));
          },
          Qt::QueuedConnection);
    });
  });
}

// The captured list pointer keeps the records alive until the write ends, whatever the store does
// meanwhile. The cache object is captured by value.
void CatalogueStore::save(const TleDiskCache& cache, RecordList records, qint64 fetchedAtMs) {
  // In order, off the GUI thread, and finished before the runner stops.
  network_.post([cache, records = std::move(records), fetchedAtMs] { cache.save(*records, fetchedAtMs); });
}

// Passes done to the runner's afterPosted, with this store as the context object.
void CatalogueStore::afterFileWrites(std::function<void()> done) { network_.afterPosted(this, std::move(done)); }

void CatalogueStore::handleAnswer(facade::TleListSnapshot answer) {
  const std::optional<QString> error =
      answer.error ? std::optional<QString>(QString::fromStdString(*answer.error)) : std::nullopt;
  // Counted here, before the records are moved into a shared list below.
  const qint64 count = static_cast<qint64>(answer.records.size());
  if (!answer.records.empty()) {
    // A fetch time of 0 or less leaves the last shown time in place.
    if (answer.fetchedAtMs > 0) setLastUpdatedText(formatTrackerTime(answer.fetchedAtMs));
    // A complete catalogue always replaces satellites_ and ends the load.
    if (answer.catalogComplete) {
      setLoading(false);
      setSatellites(recordList(std::move(answer.records)), Kind::Complete);
      QString status = (answer.fromCache ? QStringLiteral("缓存") : QStringLiteral("已更新")) + MIDDLE +
                       formatGroupedCount(count) + QStringLiteral(" 颗");
      if (!error)
        setDataStatusText(status);
      else
        setDataStatusText(status + QStringLiteral("（") + *error + QStringLiteral("）"),
                          status + QStringLiteral("（") + failedSourcesCount(error) + QStringLiteral("）"),
                          failedSources(error).join(u'\n'));
      // A catalogue that came with an error is not the whole picture: keep the file.
      if (!error) save(cache_, satellites_, answer.fetchedAtMs);
    } else {
      // Every non-empty partial answer replaces the amateur list and its cache file.
      setAmateurSatellites(std::move(answer.records));
      save(amateurCache_, amateurSatellites_, answer.fetchedAtMs);
      // The first partial answer fills an empty catalogue (or replaces the built-in
      // stand-in); the last one of a load also replaces an earlier partial one.
      const bool replace =
          kind_ == Kind::Empty || kind_ == Kind::Fallback || (answer.isFinal && kind_ == Kind::Partial);
      if (replace) setSatellites(amateurSatellites_, Kind::Partial);
      if (answer.isFinal) {
        // The large group failed or was refused: the load ends here with what came,
        // and the catalogue file keeps its last complete version.
        setLoading(false);
        // E.g. after restore has loaded the full cache, kind_ is Complete, so a final partial
        // answer leaves satellites_ unchanged and the status counts the cached list.
        const bool keptComplete = kind_ == Kind::Complete;
        const QString reason = error ? *error : QStringLiteral("全量目录未完成");
        const QString head = (keptComplete ? QStringLiteral("缓存") : QStringLiteral("已更新")) + MIDDLE +
                             formatGroupedCount(static_cast<qint64>(satellites_->size())) + QStringLiteral(" 颗（");
        setDataStatusText(head + reason + QStringLiteral("）"),
                          head + (error ? failedSourcesCount(error) : reason) + QStringLiteral("）"),
                          failedSources(error).join(u'\n'));
      } else {
        setDataStatusText(QStringLiteral("已更新") + MIDDLE + formatGroupedCount(count) +
                          QStringLiteral(" 颗（正在拉取全量目录…）"));
      }
    }
  } else {
    // An empty partial answer that is not the last is ignored, and answerApplied is not emitted
    // for it.
    if (!answer.catalogComplete && !answer.isFinal) return;
    setLoading(false);
    // The built-in record is used only when no list is held; an earlier catalogue is kept. In both
    // cases the time text is set to the built-in label.
    if (satellites_->empty()) setSatellites(recordList({fallbackTle()}), Kind::Fallback);
    setLastUpdatedText(QStringLiteral("内置示例"));
    setDataStatusText(QStringLiteral("离线") + MIDDLE + QStringLiteral("内置示例 TLE（") +
                          error.value_or(QStringLiteral("无数据")) + QStringLiteral("）"),
                      error ? QStringLiteral("离线：%1 个卫星数据源均未取到数据，正在使用内置示例 TLE。")
                                  .arg(failedSources(error).size())
                            : QStringLiteral("离线：没有拿到卫星数据，正在使用内置示例 TLE。"),
                      failedSources(error).join(u'\n'));
  }
  // Emitted once for each answer that was applied; only the ignored empty answer above returns
  // without it.
  emit answerApplied();
}

}  // namespace velkor::app
