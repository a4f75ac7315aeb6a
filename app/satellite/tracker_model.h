#pragma once
// The app's one satellite tracker as QML sees it: the observer station, the element-set
// catalogue and its amateur subset, the selected satellite's live position, ground track and
// next passes, the next pass of every searched satellite, favourites, transmitters, AMSAT
// status and the planning of pass reminders. It holds the selection and the favourites
// itself and joins units with one job each: the station (StationStore), the catalogue with
// its cache files (CatalogueStore), the orbit work (PassSearch), the radios
// (TransmitterStore) and the reminder plans (ReminderPlanner); the downloads of the
// catalogue and radio units run on one injected NetworkRunner.
//
// Everything here lives on the GUI thread; the units hand back to it whatever they compute
// or download elsewhere. It runs the sequences that span units (a new catalogue answer, a
// moved station, a new selection) and re-publishes the units' changes as its own signals.
//
// C++ readers use the typed accessors; QML reads the same state through the properties,
// which convert to plain maps and lists on each read (the catalogue lists are large: prefer
// the counts and the per-number invokables in QML).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include "app/satellite/pass_search.h"
#include "app/satellite/station_store.h"
#include "core/data/satellite/tle/tle_record.h"
#include "core/facade/facade_snapshots.h"
#include "core/shared/net/service_hosts.h"
#include "core/shared/transmitter.h"

class QTimer;

namespace velkor::shared::net {
class HttpTransport;
}

namespace velkor::app {

class BackgroundReminderScheduler;
class CatalogueStore;
class NetworkRunner;
class NotificationManager;
class ReminderPlanner;
class ReminderSettingsStore;
class TransmitterStore;
class UserDefaults;

using TleRecord = data::satellite::tle::TleRecord;
using PositionSnapshot = facade::PositionSnapshot;
using PassSnapshot = facade::PassSnapshot;
using ZoneSnapshot = facade::ZoneSnapshot;
using Transmitter = shared::Transmitter;
// One entry of the nearby-pass list: a satellite and its next pass.
using NearbyPass = facade::SatelliteNextPass;

// What the tracker is built on besides the reminder services. The defaults are the app's
// own: the process-wide facade with the app's HTTP transport, the standard settings file,
// the per-user cache folder. Tests point these elsewhere.
struct TrackerEnvironment {
  // Service hosts of a facade of the tracker's own (a host may carry its scheme, e.g.
  // "http://127.0.0.1:8080"); absent: VelkorApi::shared() on the production hosts.
  std::optional<shared::net::ServiceHosts> hosts;
  // Installed into the facade; absent: a new URLSessionTransport.
  std::shared_ptr<shared::net::HttpTransport> transport;
  // The catalogue, transmitter and AMSAT downloads run, and their answers are parsed, on a
  // network thread of the tracker's own; the transport must then answer on the thread that
  // called it, as URLSessionTransport does. Off: they run on the GUI thread (tests whose
  // transport answers there).
  bool networkThread = true;
  // Where "velkor.favorites" lives, and the typed station of the tracker's own station
  // (the one it computes for until setStation); null: UserDefaults::standard().
  UserDefaults* defaults = nullptr;
  // Folder of the three cache files; empty: the per-user cache folder.
  QString cacheDirectory;
  // The satellites flagged for pass reminders, read at each planning and nearby search;
  // absent: the set given to setReminderFlags.
  std::function<QSet<qint32>()> reminderFlags;
  // Epoch milliseconds; absent: the system clock. Read on the GUI thread only.
  std::function<qint64()> clock;
};

class TrackerModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY latitudeChanged)
  Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY longitudeChanged)
  Q_PROPERTY(double altitudeM READ altitudeM WRITE setAltitudeM NOTIFY altitudeMChanged)
  // {grid, cqZone, ituZone} or null.
  Q_PROPERTY(QVariant zone READ zoneVariant NOTIFY zoneChanged)
  // [{name, norad, line1, line2}]
  Q_PROPERTY(QVariantList satellites READ satellitesVariant NOTIFY satellitesChanged)
  Q_PROPERTY(int satelliteCount READ satelliteCount NOTIFY satellitesChanged)
  Q_PROPERTY(QVariantList amateurSatellites READ amateurSatellitesVariant NOTIFY amateurSatellitesChanged)
  Q_PROPERTY(int amateurSatelliteCount READ amateurSatelliteCount NOTIFY amateurSatellitesChanged)
  // A number or null.
  Q_PROPERTY(QVariant selectedNorad READ selectedNoradVariant NOTIFY selectedNoradChanged)
  // {name, norad, line1, line2} or null.
  Q_PROPERTY(QVariant selectedSatellite READ selectedSatelliteVariant NOTIFY selectedSatelliteChanged)
  Q_PROPERTY(QString dataStatusText READ dataStatusText NOTIFY dataStatusTextChanged)
  // The status in one sentence (how many sources failed instead of their addresses), and the
  // failed sources one per line, shown on request.
  Q_PROPERTY(QString dataStatusSummary READ dataStatusSummary NOTIFY dataStatusTextChanged)
  Q_PROPERTY(QString dataStatusDetails READ dataStatusDetails NOTIFY dataStatusTextChanged)
  Q_PROPERTY(QString lastUpdatedText READ lastUpdatedText NOTIFY lastUpdatedTextChanged)
  Q_PROPERTY(bool isLoadingSatellites READ isLoadingSatellites NOTIFY isLoadingSatellitesChanged)
  // {timeMs, azimuthDeg, elevationDeg, rangeKm, rangeRateMps, altitudeKm, subLatitudeDeg,
  //  subLongitudeDeg, isAboveHorizon} or null.
  Q_PROPERTY(QVariant position READ positionVariant NOTIFY positionChanged)
  // [position maps]
  Q_PROPERTY(QVariantList track READ trackVariant NOTIFY trackChanged)
  // [{aosMs, losMs, maxElevationDeg, maxElevationMs, aosAzimuthDeg, losAzimuthDeg,
  //   durationSeconds, isCurrentlyVisible}]
  Q_PROPERTY(QVariantList passes READ passesVariant NOTIFY passesChanged)
  // [{name, norad, pass fields as in `passes`}]
  Q_PROPERTY(QVariantList nearbyPasses READ nearbyPassesVariant NOTIFY nearbyPassesChanged)
  Q_PROPERTY(bool isSearchingPass READ isSearchingPass NOTIFY isSearchingPassChanged)
  Q_PROPERTY(bool isSearchingNearby READ isSearchingNearby NOTIFY isSearchingNearbyChanged)
  // [numbers]
  Q_PROPERTY(QVariantList favorites READ favoritesVariant NOTIFY favoritesChanged)
  // {"<norad>": [{norad, name, mode, uplinkHz, downlinkHz, inverted, status, isActive}]}
  Q_PROPERTY(QVariantMap transmittersByNorad READ transmittersByNoradVariant NOTIFY transmittersByNoradChanged)
  Q_PROPERTY(bool isTransmittersLoading READ isTransmittersLoading NOTIFY isTransmittersLoadingChanged)
  // Text or null.
  Q_PROPERTY(QVariant transmitterError READ transmitterErrorVariant NOTIFY transmitterErrorChanged)
  Q_PROPERTY(QString transmitterStatusText READ transmitterStatusText NOTIFY transmitterStatusTextChanged)
  // {"<report name>": "<status>"}
  Q_PROPERTY(QVariantMap amsatStatusByName READ amsatStatusByNameVariant NOTIFY amsatStatusByNameChanged)
  // Text or null.
  Q_PROPERTY(QVariant errorText READ errorTextVariant NOTIFY errorTextChanged)

 public:
  static constexpr double DEFAULT_LATITUDE = StationStore::DEFAULT_LATITUDE;
  static constexpr double DEFAULT_LONGITUDE = StationStore::DEFAULT_LONGITUDE;
  static constexpr double DEFAULT_ALTITUDE_M = StationStore::DEFAULT_ALTITUDE_M;
  static constexpr int NEARBY_DEBOUNCE_MS = PassSearch::NEARBY_DEBOUNCE_MS;
  static constexpr qint64 NEARBY_KEY_PERIOD_MS = PassSearch::NEARBY_KEY_PERIOD_MS;
  // Satellites searched from the catalogue when there is no amateur subset.
  static constexpr int NEARBY_CATALOGUE_PREFIX = 300;
  static constexpr qint32 DEFAULT_NORAD = 25544;
  static const QString FAVORITES_KEY;  // "velkor.favorites"

  // At a station of its own over the environment's settings until setStation.
  TrackerModel(ReminderSettingsStore& reminderSettings, NotificationManager& notifications,
               BackgroundReminderScheduler& scheduler, TrackerEnvironment environment = {}, QObject* parent = nullptr);
  ~TrackerModel() override;

  // The built-in element set shown when nothing could be loaded.
  static const TleRecord& fallbackTle();
  // "MM-dd HH:mm" in the local time zone, Chinese locale.
  static QString formatTime(qint64 epochMs);
  // A count with Chinese digit grouping ("12,345").
  static QString formatCount(qint64 count);

  // ---- Observer ------------------------------------------------------------------------
  // The station the tracker computes for; a move of it (`StationStore::moved`) refreshes
  // the zone, the position, the track and the passes, once.
  StationStore& station() { return *station_; }
  const StationStore& station() const { return *station_; }
  // The window's station, made and kept by the caller, replaces the tracker's own.
  void setStation(StationStore& station);
  double latitude() const { return station_->latitude(); }
  double longitude() const { return station_->longitude(); }
  double altitudeM() const { return station_->altitudeM(); }
  void setLatitude(double v) { station_->setLatitude(v); }
  void setLongitude(double v) { station_->setLongitude(v); }
  void setAltitudeM(double v) { station_->setAltitudeM(v); }
  const std::optional<ZoneSnapshot>& zone() const { return station_->zone(); }
  const std::optional<QString>& errorText() const { return station_->errorText(); }

  // ---- Catalogue -----------------------------------------------------------------------
  const std::vector<TleRecord>& satellites() const;
  const std::vector<TleRecord>& amateurSatellites() const;
  int satelliteCount() const { return static_cast<int>(satellites().size()); }
  int amateurSatelliteCount() const { return static_cast<int>(amateurSatellites().size()); }
  const QString& dataStatusText() const;
  const QString& dataStatusSummary() const;
  const QString& dataStatusDetails() const;
  const QString& lastUpdatedText() const;
  bool isLoadingSatellites() const;
  // The record of `satellites` with the selected number, or null.
  const TleRecord* selectedSatellite() const;
  std::optional<qint32> selectedNorad() const { return selectedNorad_; }

  // ---- Live data of the selected satellite and passes -----------------------------------
  const std::optional<PositionSnapshot>& position() const { return passSearch_->position(); }
  const std::vector<PositionSnapshot>& track() const { return passSearch_->track(); }
  const std::vector<PassSnapshot>& passes() const { return passSearch_->passes(); }
  const std::vector<NearbyPass>& nearbyPasses() const { return passSearch_->nearbyPasses(); }
  bool isSearchingPass() const { return passSearch_->isSearchingPass(); }
  bool isSearchingNearby() const { return passSearch_->isSearchingNearby(); }
  // The satellites the nearby search covers: the amateur subset (or the first 300 catalogue
  // records without one), then every satellite flagged for reminders not already in it.
  std::vector<TleRecord> nearbySatellites() const;
  // The next pass by number: the nearby passes, with the selected satellite's first pass.
  QHash<qint32, PassSnapshot> passByNorad() const { return passSearch_->passByNorad(selectedNorad_); }

  // ---- Favourites, transmitters, AMSAT -------------------------------------------------
  const QSet<qint32>& favorites() const { return favorites_; }
  const QHash<qint32, std::vector<Transmitter>>& transmittersByNorad() const;
  bool isTransmittersLoading() const;
  const std::optional<QString>& transmitterError() const;
  QString transmitterStatusText() const;
  const QHash<QString, QString>& amsatStatusByName() const;
  // The latest AMSAT status of a satellite, or nothing without a report name or report.
  std::optional<QString> amsatStatus(qint32 norad) const;

  // ---- QML forms -----------------------------------------------------------------------
  QVariant zoneVariant() const;
  QVariantList satellitesVariant() const;
  QVariantList amateurSatellitesVariant() const;
  QVariant selectedNoradVariant() const;
  QVariant selectedSatelliteVariant() const;
  QVariant positionVariant() const;
  QVariantList trackVariant() const;
  QVariantList passesVariant() const;
  QVariantList nearbyPassesVariant() const;
  QVariantList favoritesVariant() const;
  QVariantMap transmittersByNoradVariant() const;
  QVariant transmitterErrorVariant() const;
  QVariantMap amsatStatusByNameVariant() const;
  QVariant errorTextVariant() const;
  Q_INVOKABLE bool isFavorite(int norad) const { return favorites_.contains(norad); }
  // The record of one number in `satellites`, or null.
  Q_INVOKABLE QVariant satellite(int norad) const;
  // The transmitters of one number (empty list when none).
  Q_INVOKABLE QVariantList transmittersFor(int norad) const;
  // The entry of passByNorad for one number, or null.
  Q_INVOKABLE QVariant passFor(int norad) const;
  // amsatStatus as text or null.
  Q_INVOKABLE QVariant amsatStatusFor(int norad) const;

  // ---- Operations ----------------------------------------------------------------------
  bool isStarted() const { return timer_ != nullptr; }
  // Start-up, once per instance: zone, cached catalogues, fetch, transmitters, AMSAT, timer.
  Q_INVOKABLE virtual void start();
  Q_INVOKABLE virtual void refreshZone();
  // The live position now; every 30th call with a selected satellite also the track.
  Q_INVOKABLE virtual void tickPosition();
  Q_INVOKABLE void selectSatellite(int norad);
  Q_INVOKABLE void toggleFavorite(int norad);
  Q_INVOKABLE virtual void loadSatellites(bool force);
  void restoreCachedSatellites();
  Q_INVOKABLE virtual void refreshTrack();
  Q_INVOKABLE virtual void searchNextPass();
  // Debounced: one nearby search 0.8 s after the last call.
  void searchNearbyPasses();
  Q_INVOKABLE virtual void loadTransmitters();
  // Replaces every waiting pass reminder with one per nearby pass of a flagged satellite,
  // and stores the same list as the plans the background re-posting uses.
  Q_INVOKABLE void refreshScheduledReminders();

  // Searches again what has gone stale by now: the selected satellite's passes once its
  // first pass has set, the nearby passes once one of them has set (run by the timer).
  void refreshStalePasses();
  // The key of the last nearby search that ran.
  const QString& nearbyFingerprint() const { return passSearch_->nearbyFingerprint(); }
  qint64 now() const;

  // ---- Direct setters (tests and the app's own wiring) ---------------------------------
  void setNearbyPasses(const std::vector<NearbyPass>& passes) { passSearch_->setNearbyPasses(passes); }
  void setSearchingNearby(bool v) { passSearch_->setSearchingNearby(v); }
  void setSelectedNorad(std::optional<qint32> norad);
  // Calls `done` on the GUI thread once the catalogue files asked for so far are written.
  void afterFileWrites(std::function<void()> done);
  // Used when the environment gives no flag source.
  void setReminderFlags(const QSet<qint32>& flags);
  QSet<qint32> reminderFlags() const;

 signals:
  void latitudeChanged();
  void longitudeChanged();
  void altitudeMChanged();
  void zoneChanged();
  void satellitesChanged();
  void amateurSatellitesChanged();
  void selectedNoradChanged();
  void selectedSatelliteChanged();
  void dataStatusTextChanged();
  void lastUpdatedTextChanged();
  void isLoadingSatellitesChanged();
  void positionChanged();
  void trackChanged();
  void passesChanged();
  void nearbyPassesChanged();
  void isSearchingPassChanged();
  void isSearchingNearbyChanged();
  void favoritesChanged();
  void transmittersByNoradChanged();
  void isTransmittersLoadingChanged();
  void transmitterErrorChanged();
  void transmitterStatusTextChanged();
  void amsatStatusByNameChanged();
  void errorTextChanged();
  // One catalogue answer has been handled (after its follow-up steps were started).
  void catalogAnswerHandled();
  void remindersReplanned();

 private:
  // What follows a new catalogue or a moved station: the selection kept or defaulted, then
  // position, track and passes computed again.
  void selectDefaultIfNeeded();
  void refreshSelected();
  void onStationMoved();

  UserDefaults& defaults_;
  std::function<qint64()> clock_;
  // The runner outlives the units that post to it; it is stopped first on destruction.
  std::unique_ptr<NetworkRunner> network_;
  StationStore* ownStation_ = nullptr;
  StationStore* station_ = nullptr;
  CatalogueStore* catalogue_ = nullptr;
  PassSearch* passSearch_ = nullptr;
  TransmitterStore* transmitters_ = nullptr;
  ReminderPlanner* reminders_ = nullptr;

  std::optional<qint32> selectedNorad_;
  QSet<qint32> favorites_;
  QTimer* timer_ = nullptr;
};

}  // namespace velkor::app
