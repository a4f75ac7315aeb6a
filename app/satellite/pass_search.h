#pragma once
// The orbit work of the tracker: the live position and ground track of one satellite, its
// next passes, and the next pass of every satellite of the nearby search (debounced, and
// skipped while the satellites, the observer and the time slice stay the same).
//
// Called and answering on the GUI thread; the computations run on the thread pool on
// copies of the element sets and the observer, and a counter per computation drops every
// answer that is no longer the newest. The observer, the clock and the satellites of the
// nearby search are read through the functions given at construction, when each
// computation starts.

#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QObject>
#include <QString>

#include "core/data/satellite/tle/tle_record.h"
#include "core/facade/facade_snapshots.h"

class QTimer;

namespace velkor::app {

// Where the observer stands: degrees north and east, metres above the ellipsoid.
struct Observer {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double altitudeM = 0;
};

class PassSearch : public QObject {
  Q_OBJECT

 public:
  using TleRecord = data::satellite::tle::TleRecord;
  using PositionSnapshot = facade::PositionSnapshot;
  using PassSnapshot = facade::PassSnapshot;
  using NearbyPass = facade::SatelliteNextPass;

  static constexpr qint64 TRACK_HALF_WINDOW_MS = 2'700'000;
  static constexpr int TRACK_STEP_SECONDS = 60;
  static constexpr int PASS_SEARCH_HOURS = 48;
  static constexpr int PASS_MAX_COUNT = 3;
  static constexpr int NEARBY_MAX_COUNT = 300;
  static constexpr int NEARBY_DEBOUNCE_MS = 800;
  // Time slice of the nearby-search key: the same satellites and observer are searched
  // again at most once per slice, and always once the slice has moved on.
  static constexpr qint64 NEARBY_KEY_PERIOD_MS = 600'000;
  static constexpr int TICKS_PER_TRACK_REFRESH = 30;

  PassSearch(std::function<Observer()> observer, std::function<qint64()> clock,
             std::function<std::vector<TleRecord>()> nearbySatellites, QObject* parent = nullptr);

  const std::optional<PositionSnapshot>& position() const { return position_; }
  const std::vector<PositionSnapshot>& track() const { return track_; }
  const std::vector<PassSnapshot>& passes() const { return passes_; }
  const std::vector<NearbyPass>& nearbyPasses() const { return nearbyPasses_; }
  bool isSearchingPass() const { return isSearchingPass_; }
  bool isSearchingNearby() const { return isSearchingNearby_; }
  // The key of the last nearby search that ran.
  const QString& nearbyFingerprint() const { return nearbyFingerprint_; }
  // The next pass by number: the nearby passes, with `selected`'s first pass.
  QHash<qint32, PassSnapshot> passByNorad(std::optional<qint32> selected) const;

  // The position of `satellite` now (none without one); true when this counted tick is
  // one that also refreshes the track (every 30th).
  bool updatePosition(const TleRecord* satellite);
  // The track around now; empty without a satellite.
  void refreshTrack(const TleRecord* satellite);
  void searchPasses(const TleRecord& satellite);
  // Starts (again) the debounce of the nearby search; `anything` says whether there are
  // satellites to search at all.
  void searchNearby(bool anything);
  // Whether the passes have gone stale by now: the first pass has set since the last
  // search began (or at most once a minute while such a pass stays first), or a nearby
  // pass has set in a later time slice.
  bool passesStale() const;
  bool nearbyStale() const;

  void setNearbyPasses(const std::vector<NearbyPass>& passes);
  void setSearchingNearby(bool v);

 signals:
  void positionChanged();
  void trackChanged();
  void passesChanged();
  void nearbyPassesChanged();
  void isSearchingPassChanged();
  void isSearchingNearbyChanged();
  // A nearby search answered and its passes are in place.
  void nearbySearchFinished();

 private:
  void performNearbySearch();
  QString nearbyKey(const std::vector<TleRecord>& sats, const Observer& at, qint64 nowMs) const;
  void setPosition(std::optional<PositionSnapshot> p);
  void setTrack(std::vector<PositionSnapshot> track);
  void setPasses(std::vector<PassSnapshot> passes);
  void setSearchingPass(bool v);

  std::function<Observer()> observer_;
  std::function<qint64()> clock_;
  std::function<std::vector<TleRecord>()> nearbySatellites_;
  std::optional<PositionSnapshot> position_;
  std::vector<PositionSnapshot> track_;
  std::vector<PassSnapshot> passes_;
  std::vector<NearbyPass> nearbyPasses_;
  bool isSearchingPass_ = false;
  bool isSearchingNearby_ = false;
  QTimer* nearbyTimer_ = nullptr;
  quint64 passRequestId_ = 0;
  quint64 nearbyRequestId_ = 0;
  quint64 trackRequestId_ = 0;
  QString nearbyFingerprint_;
  qint64 passSearchStartedMs_ = 0;
  qint64 nearbyKeySliceStarted_ = -1;
  quint64 tickCount_ = 0;
};

}  // namespace velkor::app
