/*
 * Presents one satellite tracker to QML by joining a station, a catalogue store, a pass search, a
 * transmitter store and a reminder planner. Each of these units is built in the constructor with
 * callbacks that read the tracker's clock, current station, nearby satellites and nearby passes at
 * call time. The unit signals are forwarded as the tracker's own. Three events run the same
 * sequence of zone or default selection, then position, track and pass searches: a catalogue
 * answer, a moved station and a new selection. A finished nearby search replans reminders; start()
 * restores caches, begins downloads and drives a one-second timer that ticks the position and
 * re-searches stale passes.
 */
#include "app/satellite/tracker_model.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include <QDateTime>
#include <QJsonArray>
#include <QTimer>

#include "app/platform/user_defaults.h"
#include "app/satellite/catalogue_store.h"
#include "app/satellite/network_runner.h"
#include "app/satellite/reminder_planner.h"
#include "app/satellite/tracker_values.h"
#include "app/satellite/transmitter_store.h"

namespace velkor::app {

const QString TrackerModel::FAVORITES_KEY = QStringLiteral("velkor.favorites");

namespace {

// All or nothing: a missing key, a non-array value or any single bad element yields an empty set
// rather than a partial one.
QSet<qint32> readFavorites(const UserDefaults& defaults, const QString& key) {
  const std::optional<QJsonValue> stored = defaults.value(key);
  if (!stored || !stored->isArray()) return {};
  QSet<qint32> out;
  for (const QJsonValue& v : stored->toArray()) {
    // Anything but a whole 32-bit number makes the stored list unusable.
    if (!v.isDouble()) return {};
    const qint64 a = v.toInteger(0);
    // toInteger(default) gives the default unless the value is a whole number, so two different
    // defaults expose fractions. For example, 25544.0 gives 25544 both times and is kept, while
    // 2.5 gives 0 and 1 and is rejected. 3e9 is whole but above the qint32 maximum, so it is
    // rejected too.
    if (a != v.toInteger(1) || a < std::numeric_limits<qint32>::min() || a > std::numeric_limits<qint32>::max()) {
      return {};
    }
    out.insert(static_cast<qint32>(a));
  }
  return out;
}

}  // namespace

// Members initialise in declaration order (defaults_, clock_, network_), so the runner exists
// before the catalogue and transmitter stores take a reference to it.
TrackerModel::TrackerModel(ReminderSettingsStore& reminderSettings, NotificationManager& notifications,
                           BackgroundReminderScheduler& scheduler, TrackerEnvironment environment, QObject* parent)
    : QObject(parent),
      defaults_(environment.defaults ? *environment.defaults : UserDefaults::standard()),
      clock_(std::move(environment.clock)),
      network_(std::make_unique<NetworkRunner>(environment.hosts, environment.transport, environment.networkThread)) {
  // Handing units this lambda instead of clock_ itself routes them through now(), so they also
  // fall back to the system clock.
  const auto clock = [this] { return now(); };
  catalogue_ = new CatalogueStore(*network_, environment.cacheDirectory, clock, this);
  // The observer lambda reads station_ on each call, so after setStation the pass search computes
  // for the new station without being rebuilt.
  passSearch_ = new PassSearch(
      [this] {
        return Observer{station_->latitude(), station_->longitude(), station_->altitudeM()};
      },
      clock, [this] { return nearbySatellites(); }, this);
  transmitters_ = new TransmitterStore(*network_, environment.cacheDirectory, this);
  // The planner borrows the pass search's nearby list by reference, so passSearch_ must be built
  // before this line.
  reminders_ = new ReminderPlanner(
      reminderSettings, notifications, scheduler,
      [this]() -> const std::vector<NearbyPass>& { return passSearch_->nearbyPasses(); },
      std::move(environment.reminderFlags), this);
  ownStation_ = new StationStore(defaults_, this);
  // station_ is still null here, so the identity check in setStation cannot skip adoption of the
  // tracker's own station.
  setStation(*ownStation_);

  // selectedSatellite() resolves the selected number against the catalogue, so a new catalogue can
  // change that record (or make it null) even though the number is unchanged.
  connect(catalogue_, &CatalogueStore::satellitesChanged, this, [this] {
    emit satellitesChanged();
    emit selectedSatelliteChanged();
  });
  connect(catalogue_, &CatalogueStore::amateurSatellitesChanged, this, &TrackerModel::amateurSatellitesChanged);
  connect(catalogue_, &CatalogueStore::dataStatusTextChanged, this, &TrackerModel::dataStatusTextChanged);
  connect(catalogue_, &CatalogueStore::lastUpdatedTextChanged, this, &TrackerModel::lastUpdatedTextChanged);
  connect(catalogue_, &CatalogueStore::isLoadingChanged, this, &TrackerModel::isLoadingSatellitesChanged);
  // refreshSelected runs before the signal, so handlers of catalogAnswerHandled find the
  // selection, position, track and pass searches already under way.
  connect(catalogue_, &CatalogueStore::answerApplied, this, [this] {
    refreshSelected();
    emit catalogAnswerHandled();
  });

  connect(passSearch_, &PassSearch::positionChanged, this, &TrackerModel::positionChanged);
  connect(passSearch_, &PassSearch::trackChanged, this, &TrackerModel::trackChanged);
  connect(passSearch_, &PassSearch::passesChanged, this, &TrackerModel::passesChanged);
  connect(passSearch_, &PassSearch::nearbyPassesChanged, this, &TrackerModel::nearbyPassesChanged);
  connect(passSearch_, &PassSearch::isSearchingPassChanged, this, &TrackerModel::isSearchingPassChanged);
  connect(passSearch_, &PassSearch::isSearchingNearbyChanged, this, &TrackerModel::isSearchingNearbyChanged);
  // Each completed nearby search replans reminders from the fresh list.
  connect(passSearch_, &PassSearch::nearbySearchFinished, this, &TrackerModel::refreshScheduledReminders);

  connect(transmitters_, &TransmitterStore::byNoradChanged, this, &TrackerModel::transmittersByNoradChanged);
  connect(transmitters_, &TransmitterStore::isLoadingChanged, this, &TrackerModel::isTransmittersLoadingChanged);
  connect(transmitters_, &TransmitterStore::errorChanged, this, &TrackerModel::transmitterErrorChanged);
  connect(transmitters_, &TransmitterStore::statusTextChanged, this, &TrackerModel::transmitterStatusTextChanged);
  connect(transmitters_, &TransmitterStore::amsatStatusByNameChanged, this, &TrackerModel::amsatStatusByNameChanged);

  connect(reminders_, &ReminderPlanner::replanned, this, &TrackerModel::remindersReplanned);
  // A bad stored list is read as empty but not overwritten; only toggleFavorite writes the key.
  favorites_ = readFavorites(defaults_, FAVORITES_KEY);
}

TrackerModel::~TrackerModel() {
  // Nothing runs on the network thread past this point, so the units may go.
  network_->stop();
}

// An injected clock_ wins over the system time in epoch milliseconds.
qint64 TrackerModel::now() const { return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch(); }

const TleRecord& TrackerModel::fallbackTle() { return CatalogueStore::fallbackTle(); }
QString TrackerModel::formatTime(qint64 epochMs) { return formatTrackerTime(epochMs); }
QString TrackerModel::formatCount(qint64 count) { return formatGroupedCount(count); }

// ---- Observer -------------------------------------------------------------------------------

void TrackerModel::setStation(StationStore& station) {
  // Re-adopting the same station returns early, which avoids duplicate connections and redundant
  // change signals.
  if (station_ == &station) return;
  // Dropping every connection from the old station, including its destroyed hook, keeps a later
  // destruction of it from resetting the tracker.
  if (station_) disconnect(station_, nullptr, this, nullptr);
  station_ = &station;
  connect(station_, &StationStore::latitudeChanged, this, &TrackerModel::latitudeChanged);
  connect(station_, &StationStore::longitudeChanged, this, &TrackerModel::longitudeChanged);
  connect(station_, &StationStore::altitudeMChanged, this, &TrackerModel::altitudeMChanged);
  connect(station_, &StationStore::zoneChanged, this, &TrackerModel::zoneChanged);
  connect(station_, &StationStore::errorTextChanged, this, &TrackerModel::errorTextChanged);
  connect(station_, &StationStore::moved, this, &TrackerModel::onStationMoved);
  // A station that goes first leaves the tracker at its own.
  if (station_ != ownStation_) {
    // station_ is cleared first so that setStation neither matches nor disconnects the object
    // being destroyed.
    connect(station_, &QObject::destroyed, this, [this] {
      station_ = nullptr;
      setStation(*ownStation_);
    });
  }
  // All five values now come from a different object, so each binding is told to reread.
  emit latitudeChanged();
  emit longitudeChanged();
  emit altitudeMChanged();
  emit zoneChanged();
  emit errorTextChanged();
}

void TrackerModel::refreshZone() { station_->refreshZone(); }

// searchNextPass does nothing without a selection. When there is one, it also starts a nearby
// search.
void TrackerModel::onStationMoved() {
  refreshZone();
  tickPosition();
  refreshTrack();
  searchNextPass();
}

// ---- Start and tick -------------------------------------------------------------------------

void TrackerModel::start() {
  // timer_ doubles as the started flag, which makes a second call a no-op.
  if (timer_) return;
  refreshZone();
  // The cache is restored before the fetch so a cached catalogue is shown while load(false) runs.
  restoreCachedSatellites();
  loadSatellites(false);
  transmitters_->restore();
  loadTransmitters();
  transmitters_->loadAmsatStatus();
  timer_ = new QTimer(this);
  // Ticks once per second.
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, [this] {
    tickPosition();
    refreshStalePasses();
  });
  timer_->start();
}

void TrackerModel::tickPosition() {
  // A null selected satellite is passed as is. The track is recomputed only when updatePosition
  // reports true.
  if (passSearch_->updatePosition(selectedSatellite())) refreshTrack();
}

// Passes go stale as time runs on: once the selected satellite's first pass has set, its
// passes are searched again; once a nearby pass has set, the nearby search runs again
// (its key changes with the time slice, so at most once per slice).
void TrackerModel::refreshStalePasses() {
  if (passSearch_->passesStale()) searchNextPass();
  if (passSearch_->nearbyStale()) searchNearbyPasses();
}

// ---- Selection and favourites ---------------------------------------------------------------

const TleRecord* TrackerModel::selectedSatellite() const {
  // Null either when nothing is selected or when the selected number is absent from the current
  // catalogue.
  return selectedNorad_ ? catalogue_->find(*selectedNorad_) : nullptr;
}

void TrackerModel::setSelectedNorad(std::optional<qint32> norad) {
  // Equal optionals, including both empty, emit nothing.
  if (selectedNorad_ == norad) return;
  selectedNorad_ = norad;
  emit selectedNoradChanged();
  emit selectedSatelliteChanged();
}

void TrackerModel::selectSatellite(int norad) {
  // Selecting the already selected number skips all recomputation.
  if (selectedNorad_ == norad) return;
  setSelectedNorad(norad);
  tickPosition();
  refreshTrack();
  searchNextPass();
}

void TrackerModel::toggleFavorite(int norad) {
  // QSet::remove reports whether the number was present, which turns one call into a toggle. The
  // whole set is then rewritten, in unspecified order.
  if (!favorites_.remove(norad)) favorites_.insert(norad);
  QJsonArray stored;
  for (qint32 n : std::as_const(favorites_)) stored.append(n);
  defaults_.setValue(FAVORITES_KEY, stored);
  emit favoritesChanged();
}

// Order of choice: the current selection if it still resolves, then 25544 if the catalogue holds
// it, then the first record, then none. For example, a catalogue without 25544 that starts with
// record 43017 selects 43017.
void TrackerModel::selectDefaultIfNeeded() {
  if (selectedSatellite()) return;
  const std::vector<TleRecord>& sats = satellites();
  const bool hasDefault =
      std::any_of(sats.begin(), sats.end(), [](const TleRecord& r) { return r.norad == DEFAULT_NORAD; });
  if (hasDefault)
    setSelectedNorad(DEFAULT_NORAD);
  else if (!sats.empty())
    setSelectedNorad(sats.front().norad);
  else
    setSelectedNorad(std::nullopt);
}

void TrackerModel::refreshSelected() {
  selectDefaultIfNeeded();
  tickPosition();
  refreshTrack();
  searchNextPass();
}

// ---- Catalogue ------------------------------------------------------------------------------

const std::vector<TleRecord>& TrackerModel::satellites() const { return catalogue_->satellites(); }
const std::vector<TleRecord>& TrackerModel::amateurSatellites() const { return catalogue_->amateurSatellites(); }
const QString& TrackerModel::dataStatusText() const { return catalogue_->dataStatusText(); }
const QString& TrackerModel::dataStatusSummary() const { return catalogue_->dataStatusSummary(); }
const QString& TrackerModel::dataStatusDetails() const { return catalogue_->dataStatusDetails(); }
const QString& TrackerModel::lastUpdatedText() const { return catalogue_->lastUpdatedText(); }
bool TrackerModel::isLoadingSatellites() const { return catalogue_->isLoading(); }

void TrackerModel::restoreCachedSatellites() {
  // Nothing is recomputed when no cache could be restored.
  if (catalogue_->restore()) refreshSelected();
}

void TrackerModel::loadSatellites(bool force) { catalogue_->load(force); }

void TrackerModel::afterFileWrites(std::function<void()> done) { catalogue_->afterFileWrites(std::move(done)); }

// ---- Track and passes -----------------------------------------------------------------------

void TrackerModel::refreshTrack() { passSearch_->refreshTrack(selectedSatellite()); }

void TrackerModel::searchNextPass() {
  const TleRecord* sat = selectedSatellite();
  // Without a selection, neither the selected satellite's search nor the nearby search starts.
  if (!sat) return;
  passSearch_->searchPasses(*sat);
  searchNearbyPasses();
}

void TrackerModel::searchNearbyPasses() {
  // The flag is true when either the amateur list or the full catalogue has records.
  passSearch_->searchNearby(!amateurSatellites().empty() || !satellites().empty());
}

// For example, with no amateur subset and 1000 records, the first 300 are taken. A flagged record
// at index 500 is then appended, a flagged record already among the 300 is not repeated, and a
// flagged number absent from the catalogue adds nothing.
std::vector<TleRecord> TrackerModel::nearbySatellites() const {
  const std::vector<TleRecord>& all = satellites();
  std::vector<TleRecord> out;
  if (!amateurSatellites().empty()) {
    out = amateurSatellites();
  } else {
    // min() keeps the prefix within catalogues shorter than 300 records.
    const std::size_t n = std::min<std::size_t>(all.size(), NEARBY_CATALOGUE_PREFIX);
    out.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
  }
  // A satellite flagged for reminders is searched too, wherever it sits in the catalogue:
  // the reminder switch promises a notification before each of its passes.
  const QSet<qint32> flags = reminderFlags();
  if (flags.isEmpty()) return out;
  std::unordered_set<qint32> present;
  for (const TleRecord& r : out) present.insert(r.norad);
  for (const TleRecord& r : all) {
    // insert().second is true only for a number not yet in the list, which prevents duplicates.
    if (flags.contains(r.norad) && present.insert(r.norad).second) out.push_back(r);
  }
  return out;
}

// ---- Transmitters and AMSAT -----------------------------------------------------------------

const QHash<qint32, std::vector<Transmitter>>& TrackerModel::transmittersByNorad() const {
  return transmitters_->byNorad();
}
bool TrackerModel::isTransmittersLoading() const { return transmitters_->isLoading(); }
const std::optional<QString>& TrackerModel::transmitterError() const { return transmitters_->error(); }
QString TrackerModel::transmitterStatusText() const { return transmitters_->statusText(); }
const QHash<QString, QString>& TrackerModel::amsatStatusByName() const { return transmitters_->amsatStatusByName(); }
std::optional<QString> TrackerModel::amsatStatus(qint32 norad) const { return transmitters_->amsatStatus(norad); }
void TrackerModel::loadTransmitters() { transmitters_->load(); }

// ---- Reminders ------------------------------------------------------------------------------

QSet<qint32> TrackerModel::reminderFlags() const { return reminders_->flags(); }
void TrackerModel::setReminderFlags(const QSet<qint32>& flags) { reminders_->setFlags(flags); }
void TrackerModel::refreshScheduledReminders() { reminders_->replan(); }

// ---- QML forms ------------------------------------------------------------------------------

QVariant TrackerModel::zoneVariant() const { return zone() ? QVariant(toVariant(*zone())) : QVariant(); }
QVariantList TrackerModel::satellitesVariant() const { return toVariantList(satellites()); }
QVariantList TrackerModel::amateurSatellitesVariant() const { return toVariantList(amateurSatellites()); }
QVariant TrackerModel::selectedNoradVariant() const { return selectedNorad_ ? QVariant(*selectedNorad_) : QVariant(); }
QVariant TrackerModel::selectedSatelliteVariant() const {
  const TleRecord* sat = selectedSatellite();
  return sat ? QVariant(toVariant(*sat)) : QVariant();
}
QVariant TrackerModel::positionVariant() const { return position() ? QVariant(toVariant(*position())) : QVariant(); }
QVariantList TrackerModel::trackVariant() const { return toVariantList(track()); }
QVariantList TrackerModel::passesVariant() const { return toVariantList(passes()); }
QVariantList TrackerModel::nearbyPassesVariant() const { return toVariantList(nearbyPasses()); }

QVariantList TrackerModel::favoritesVariant() const {
  // Sorted because QSet iteration order is unspecified, giving QML a stable list.
  QList<qint32> sorted(favorites_.begin(), favorites_.end());
  std::sort(sorted.begin(), sorted.end());
  QVariantList out;
  for (qint32 n : sorted) out.append(n);
  return out;
}

QVariantMap TrackerModel::transmittersByNoradVariant() const {
  QVariantMap out;
  const auto& byNorad = transmittersByNorad();
  for (auto it = byNorad.constBegin(); it != byNorad.constEnd(); ++it) {
    // Keys become decimal strings because QVariantMap keys are QString.
    out.insert(QString::number(it.key()), toVariantList(it.value()));
  }
  return out;
}

QVariant TrackerModel::transmitterErrorVariant() const {
  return transmitterError() ? QVariant(*transmitterError()) : QVariant();
}

QVariantMap TrackerModel::amsatStatusByNameVariant() const {
  QVariantMap out;
  const auto& byName = amsatStatusByName();
  for (auto it = byName.constBegin(); it != byName.constEnd(); ++it) out.insert(it.key(), it.value());
  return out;
}

QVariant TrackerModel::errorTextVariant() const { return errorText() ? QVariant(*errorText()) : QVariant(); }

QVariant TrackerModel::satellite(int norad) const {
  const TleRecord* r = catalogue_->find(norad);
  return r ? QVariant(toVariant(*r)) : QVariant();
}

QVariantList TrackerModel::transmittersFor(int norad) const {
  const auto it = transmittersByNorad().constFind(norad);
  return it == transmittersByNorad().constEnd() ? QVariantList() : toVariantList(it.value());
}

QVariant TrackerModel::passFor(int norad) const {
  // passByNorad returns a new hash on every call, so it is held in a local to keep the iterator
  // and the end() it is compared with in the same object.
  const QHash<qint32, PassSnapshot> byNorad = passByNorad();
  const auto it = byNorad.constFind(norad);
  return it == byNorad.constEnd() ? QVariant() : QVariant(toVariant(it.value()));
}

QVariant TrackerModel::amsatStatusFor(int norad) const {
  const std::optional<QString> status = amsatStatus(norad);
  return status ? QVariant(*status) : QVariant();
}

}  // namespace velkor::app
