#include "app/satellite/pass_search.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include "core/facade/velkor_api.h"

namespace velkor::app {

using facade::VelkorApi;

namespace {

// Degrees × 100, truncated toward zero; garbage positions give a fixed value instead of
// an undefined conversion.
qint64 hundredths(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  return static_cast<qint64>(std::trunc(std::clamp(degrees, -1.0e6, 1.0e6) * 100.0));
}

// Runs `work` on the thread pool and hands its result to `done` on `owner`'s thread, unless
// `owner` is gone by then. A watcher owned by `owner` rather than QFuture::then(owner, …):
// under load, Qt 6.4's continuation with a context object crashed in reportStarted().
template <typename Work, typename Done>
void runOnPool(QObject* owner, Work work, Done done) {
  using Result = std::invoke_result_t<Work>;
  auto* watcher = new QFutureWatcher<Result>(owner);
  QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)]() mutable {
    done(watcher->result());
    watcher->deleteLater();
  });
  watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace

PassSearch::PassSearch(std::function<Observer()> observer, std::function<qint64()> clock,
                       std::function<std::vector<TleRecord>()> nearbySatellites, QObject* parent)
    : QObject(parent),
      observer_(std::move(observer)),
      clock_(std::move(clock)),
      nearbySatellites_(std::move(nearbySatellites)) {
  nearbyTimer_ = new QTimer(this);
  nearbyTimer_->setSingleShot(true);
  nearbyTimer_->setInterval(NEARBY_DEBOUNCE_MS);
  connect(nearbyTimer_, &QTimer::timeout, this, &PassSearch::performNearbySearch);
}

bool PassSearch::updatePosition(const TleRecord* satellite) {
  if (!satellite) {
    setPosition(std::nullopt);
    return false;
  }
  const Observer at = observer_();
  setPosition(
      VelkorApi::satellitePosition(satellite->lines(), at.latitudeDeg, at.longitudeDeg, at.altitudeM, clock_()));
  ++tickCount_;
  return tickCount_ % TICKS_PER_TRACK_REFRESH == 0;
}

// A LOS is known only to one bisection step, so a search may answer a pass that is setting
// or has just set. Stale when the first pass has set since the last search began, or at
// most once a minute while such a pass stays first.
bool PassSearch::passesStale() const {
  if (isSearchingPass_ || passes_.empty()) return false;
  const qint64 now = clock_();
  const qint64 los = passes_.front().losMs;
  constexpr qint64 STALE_RETRY_MS = 60'000;
  const bool setSinceSearch = passSearchStartedMs_ < los;
  return los <= now && (setSinceSearch || now - passSearchStartedMs_ >= STALE_RETRY_MS);
}

// The nearby key changes with the time slice, so this holds at most once per slice.
bool PassSearch::nearbyStale() const {
  if (nearbyTimer_->isActive() || isSearchingNearby_ || nearbyPasses_.empty()) return false;
  const qint64 now = clock_();
  if (now / NEARBY_KEY_PERIOD_MS == nearbyKeySliceStarted_) return false;
  return std::any_of(nearbyPasses_.begin(), nearbyPasses_.end(),
                     [now](const NearbyPass& p) { return p.pass.losMs <= now; });
}

void PassSearch::setPosition(std::optional<PositionSnapshot> p) {
  if (!p && !position_) return;
  position_ = std::move(p);
  emit positionChanged();
}

void PassSearch::setTrack(std::vector<PositionSnapshot> track) {
  if (track.empty() && track_.empty()) return;
  track_ = std::move(track);
  emit trackChanged();
}

void PassSearch::setPasses(std::vector<PassSnapshot> passes) {
  passes_ = std::move(passes);
  emit passesChanged();
}

void PassSearch::setSearchingPass(bool v) {
  if (isSearchingPass_ == v) return;
  isSearchingPass_ = v;
  emit isSearchingPassChanged();
}

void PassSearch::setSearchingNearby(bool v) {
  if (isSearchingNearby_ == v) return;
  isSearchingNearby_ = v;
  emit isSearchingNearbyChanged();
}

void PassSearch::setNearbyPasses(const std::vector<NearbyPass>& passes) {
  nearbyPasses_ = passes;
  emit nearbyPassesChanged();
}

void PassSearch::refreshTrack(const TleRecord* satellite) {
  if (!satellite) {
    setTrack({});
    return;
  }
  const quint64 id = ++trackRequestId_;
  runOnPool(
      this,
      [lines = satellite->lines(), at = observer_(), now = clock_()] {
        return VelkorApi::satelliteTrack(lines, at.latitudeDeg, at.longitudeDeg, at.altitudeM,
                                         now - TRACK_HALF_WINDOW_MS, now + TRACK_HALF_WINDOW_MS, TRACK_STEP_SECONDS);
      },
      [this, id](std::vector<PositionSnapshot> track) {
        if (id == trackRequestId_) setTrack(std::move(track));
      });
}

void PassSearch::searchPasses(const TleRecord& satellite) {
  setSearchingPass(true);
  const quint64 id = ++passRequestId_;
  passSearchStartedMs_ = clock_();
  runOnPool(
      this,
      [lines = satellite.lines(), at = observer_(), from = passSearchStartedMs_] {
        return VelkorApi::nextPasses(lines, at.latitudeDeg, at.longitudeDeg, at.altitudeM, from, PASS_SEARCH_HOURS,
                                     PASS_MAX_COUNT);
      },
      [this, id](std::vector<PassSnapshot> passes) {
        if (id != passRequestId_) return;
        setPasses(std::move(passes));
        setSearchingPass(false);
      });
}

QHash<qint32, PassSearch::PassSnapshot> PassSearch::passByNorad(std::optional<qint32> selected) const {
  QHash<qint32, PassSnapshot> out;
  for (const NearbyPass& entry : nearbyPasses_) out.insert(entry.norad, entry.pass);
  if (selected && !passes_.empty()) out.insert(*selected, passes_.front());
  return out;
}

QString PassSearch::nearbyKey(const std::vector<TleRecord>& sats, const Observer& at, qint64 now) const {
  return QStringLiteral("%1-%2-%3-%4-%5-%6")
      .arg(sats.size())
      .arg(sats.front().norad)
      .arg(sats.back().norad)
      .arg(hundredths(at.latitudeDeg))
      .arg(hundredths(at.longitudeDeg))
      .arg(now / NEARBY_KEY_PERIOD_MS);
}

void PassSearch::searchNearby(bool anything) {
  nearbyTimer_->stop();
  setSearchingNearby(anything);
  nearbyTimer_->start();
}

void PassSearch::performNearbySearch() {
  std::vector<TleRecord> sats = nearbySatellites_();
  if (sats.empty()) {
    setSearchingNearby(false);
    return;
  }
  const qint64 now = clock_();
  const Observer at = observer_();
  const QString key = nearbyKey(sats, at, now);
  if (key == nearbyFingerprint_) {
    setSearchingNearby(false);
    return;
  }
  nearbyFingerprint_ = key;
  nearbyKeySliceStarted_ = now / NEARBY_KEY_PERIOD_MS;
  const quint64 id = ++nearbyRequestId_;
  setSearchingNearby(true);
  // Every searched satellite keeps its entry; the cap only binds the usual amateur subset.
  const auto maxCount = static_cast<std::int32_t>(std::max<std::size_t>(NEARBY_MAX_COUNT, sats.size()));
  runOnPool(
      this,
      [sats = std::move(sats), at, maxCount, now] {
        return VelkorApi::nextPassesAcrossSatellites(sats, at.latitudeDeg, at.longitudeDeg, at.altitudeM, now,
                                                     PASS_SEARCH_HOURS, maxCount);
      },
      [this, id](std::vector<NearbyPass> passes) {
        if (id != nearbyRequestId_) return;
        setNearbyPasses(passes);
        setSearchingNearby(false);
        emit nearbySearchFinished();
      });
}

}  // namespace velkor::app
