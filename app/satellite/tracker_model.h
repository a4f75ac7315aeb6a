#pragma once
// The app's one satellite tracker: the observer station, the element-set catalogue and its
// amateur subset (with disk caches), the selected satellite's live position, ground track
// and next passes, the next pass of every searched satellite, favourites, transmitters,
// AMSAT status and the planning of pass reminders.
//
// Everything here lives on the GUI thread. Orbit work runs on the thread pool on copies of
// the element sets and the observer; results come back to the GUI thread, where a counter
// per computation drops every answer that is no longer the newest. Downloads run on the
// tracker's network thread, through a facade only that thread touches, and their outcomes
// come back to the GUI thread; so do the writes of the catalogue files.
//
// C++ readers use the typed accessors; QML reads the same state through the properties,
// which convert to plain maps and lists on each read (the catalogue lists are large: prefer
// the counts and the per-number invokables in QML).

#include "app/satellite/tle_disk_cache.h"
#include "app/satellite/transmitter_disk_cache.h"
#include "core/data/satellite/tle/tle_record.h"
#include "core/facade/facade_snapshots.h"
#include "core/shared/amsat_status.h"
#include "core/shared/net/service_hosts.h"
#include "core/shared/transmitter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace velkor::facade {
class VelkorApi;
}
namespace velkor::shared::net {
class HttpTransport;
}

namespace velkor::app {

class BackgroundReminderScheduler;
class NetworkThread;
class NotificationManager;
class ReminderSettingsStore;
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
    // Where "velkor.favorites" lives; null: UserDefaults::standard().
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
    static constexpr double DEFAULT_LATITUDE = 39.9042;
    static constexpr double DEFAULT_LONGITUDE = 116.4074;
    static constexpr double DEFAULT_ALTITUDE_M = 50;
    static constexpr qint64 TRACK_HALF_WINDOW_MS = 2'700'000;
    static constexpr int TRACK_STEP_SECONDS = 60;
    static constexpr int PASS_SEARCH_HOURS = 48;
    static constexpr int PASS_MAX_COUNT = 3;
    static constexpr int NEARBY_MAX_COUNT = 300;
    static constexpr int NEARBY_DEBOUNCE_MS = 800;
    // Satellites searched from the catalogue when there is no amateur subset.
    static constexpr int NEARBY_CATALOGUE_PREFIX = 300;
    // Time slice of the nearby-search key: the same satellites and observer are searched
    // again at most once per slice, and always once the slice has moved on.
    static constexpr qint64 NEARBY_KEY_PERIOD_MS = 600'000;
    static constexpr int TICKS_PER_TRACK_REFRESH = 30;
    static constexpr int TRANSMITTER_RETRY_MS = 5000;
    static constexpr qint32 DEFAULT_NORAD = 25544;
    static const QString FAVORITES_KEY;  // "velkor.favorites"

    TrackerModel(ReminderSettingsStore& reminderSettings, NotificationManager& notifications,
                 BackgroundReminderScheduler& scheduler, TrackerEnvironment environment = {},
                 QObject* parent = nullptr);
    ~TrackerModel() override;

    // The built-in element set shown when nothing could be loaded.
    static const TleRecord& fallbackTle();
    // "MM-dd HH:mm" in the local time zone, Chinese locale.
    static QString formatTime(qint64 epochMs);
    // A count with Chinese digit grouping ("12,345").
    static QString formatCount(qint64 count);

    // ---- Observer ------------------------------------------------------------------------
    double latitude() const { return latitude_; }
    double longitude() const { return longitude_; }
    double altitudeM() const { return altitudeM_; }
    void setLatitude(double v);
    void setLongitude(double v);
    void setAltitudeM(double v);
    const std::optional<ZoneSnapshot>& zone() const { return zone_; }
    const std::optional<QString>& errorText() const { return errorText_; }

    // ---- Catalogue -----------------------------------------------------------------------
    const std::vector<TleRecord>& satellites() const { return *satellites_; }
    const std::vector<TleRecord>& amateurSatellites() const { return *amateurSatellites_; }
    int satelliteCount() const { return static_cast<int>(satellites_->size()); }
    int amateurSatelliteCount() const { return static_cast<int>(amateurSatellites_->size()); }
    const QString& dataStatusText() const { return dataStatusText_; }
    const QString& dataStatusSummary() const { return dataStatusSummary_; }
    const QString& dataStatusDetails() const { return dataStatusDetails_; }
    const QString& lastUpdatedText() const { return lastUpdatedText_; }
    bool isLoadingSatellites() const { return isLoadingSatellites_; }
    // The record of `satellites` with the selected number, or null.
    const TleRecord* selectedSatellite() const;
    std::optional<qint32> selectedNorad() const { return selectedNorad_; }

    // ---- Live data of the selected satellite and passes -----------------------------------
    const std::optional<PositionSnapshot>& position() const { return position_; }
    const std::vector<PositionSnapshot>& track() const { return track_; }
    const std::vector<PassSnapshot>& passes() const { return passes_; }
    const std::vector<NearbyPass>& nearbyPasses() const { return nearbyPasses_; }
    bool isSearchingPass() const { return isSearchingPass_; }
    bool isSearchingNearby() const { return isSearchingNearby_; }
    // The satellites the nearby search covers: the amateur subset (or the first 300 catalogue
    // records without one), then every satellite flagged for reminders not already in it.
    std::vector<TleRecord> nearbySatellites() const;
    // The next pass by number: the nearby passes, with the selected satellite's first pass.
    QHash<qint32, PassSnapshot> passByNorad() const;

    // ---- Favourites, transmitters, AMSAT -------------------------------------------------
    const QSet<qint32>& favorites() const { return favorites_; }
    const QHash<qint32, std::vector<Transmitter>>& transmittersByNorad() const { return transmittersByNorad_; }
    bool isTransmittersLoading() const { return isTransmittersLoading_; }
    const std::optional<QString>& transmitterError() const { return transmitterError_; }
    QString transmitterStatusText() const;
    const QHash<QString, QString>& amsatStatusByName() const { return amsatStatusByName_; }
    // The latest AMSAT status of a satellite, or nothing without a report name or report.
    std::optional<QString> amsatStatus(qint32 norad) const;
    // The list grouped by number, list order kept within each number.
    static QHash<qint32, std::vector<Transmitter>> group(const std::vector<Transmitter>& transmitters);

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
    void selectDefaultIfNeeded();
    Q_INVOKABLE virtual void refreshTrack();
    Q_INVOKABLE virtual void searchNextPass();
    // Debounced: one nearby search 0.8 s after the last call.
    void searchNearbyPasses();
    void performNearbySearch();
    Q_INVOKABLE virtual void loadTransmitters();
    void fetchTransmitters(int attempt);
    void loadAmsatStatus();
    // Replaces every waiting pass reminder with one per nearby pass of a flagged satellite,
    // and stores the same list as the plans the background re-posting uses.
    Q_INVOKABLE void refreshScheduledReminders();
    void rebuildScheduledReminders(const ReminderSettingsStore& settings);

    // Searches again what has gone stale by now: the selected satellite's passes once its
    // first pass has set, the nearby passes once one of them has set (run by the timer).
    void refreshStalePasses();
    // The key of the last nearby search that ran.
    const QString& nearbyFingerprint() const { return nearbyFingerprint_; }
    qint64 now() const;

    // ---- Direct setters (tests and the app's own wiring) ---------------------------------
    void setNearbyPasses(const std::vector<NearbyPass>& passes);
    void setSearchingNearby(bool v);
    void setSelectedNorad(std::optional<qint32> norad);
    // Calls `done` on the GUI thread once the catalogue files asked for so far are written.
    void afterFileWrites(std::function<void()> done);
    // Used when the environment gives no flag source.
    void setReminderFlags(const QSet<qint32>& flags) { reminderFlags_ = flags; }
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
    using RecordList = std::shared_ptr<const std::vector<TleRecord>>;

    void handleCatalogAnswer(facade::TleListSnapshot answer);
    void saveCatalogue(const TleDiskCache& cache, RecordList records, qint64 fetchedAtMs);
    void handleTransmitterAnswer(int attempt, const shared::TransmitterSnapshot& answer);
    void setSatellites(std::vector<TleRecord> records);
    void setAmateurSatellites(std::vector<TleRecord> records);
    // `summary` and `details` default to the text itself and nothing.
    void setDataStatusText(const QString& text, const QString& summary = {}, const QString& details = {});
    void setLastUpdatedText(const QString& text);
    void setLoadingSatellites(bool v);
    void setSearchingPass(bool v);
    void setTransmittersLoading(bool v);
    void setTransmitterError(std::optional<QString> error);
    void setErrorText(std::optional<QString> text);
    void setPosition(std::optional<PositionSnapshot> p);
    void setTrack(std::vector<PositionSnapshot> track);
    void setPasses(std::vector<PassSnapshot> passes);
    QString nearbyKey(const std::vector<TleRecord>& sats, qint64 nowMs) const;

    ReminderSettingsStore& reminderSettings_;
    NotificationManager& notifications_;
    BackgroundReminderScheduler& scheduler_;
    UserDefaults& defaults_;
    // Runs `operation` with the facade on the network thread (or at once without one).
    void onNetwork(std::function<void(facade::VelkorApi&)> operation);

    // Touched on the network thread only, once it exists.
    std::unique_ptr<facade::VelkorApi> api_;
    std::unique_ptr<NetworkThread> network_;
    QString mirrorHost_;
    std::shared_ptr<shared::net::HttpTransport> transport_;
    std::function<QSet<qint32>()> reminderFlagsSource_;
    std::function<qint64()> clock_;
    QSet<qint32> reminderFlags_;

    double latitude_ = DEFAULT_LATITUDE;
    double longitude_ = DEFAULT_LONGITUDE;
    double altitudeM_ = DEFAULT_ALTITUDE_M;
    std::optional<ZoneSnapshot> zone_;
    RecordList satellites_;
    RecordList amateurSatellites_;
    // What `satellites` holds, so that a stand-in gives way to real records.
    enum class CatalogueKind { Empty, Fallback, Partial, Complete };
    CatalogueKind satellitesKind_ = CatalogueKind::Empty;
    std::optional<qint32> selectedNorad_;
    QString dataStatusText_;
    QString dataStatusSummary_;
    QString dataStatusDetails_;
    QString lastUpdatedText_;
    bool isLoadingSatellites_ = false;
    std::optional<PositionSnapshot> position_;
    std::vector<PositionSnapshot> track_;
    std::vector<PassSnapshot> passes_;
    std::vector<NearbyPass> nearbyPasses_;
    bool isSearchingPass_ = false;
    bool isSearchingNearby_ = false;
    QSet<qint32> favorites_;
    QHash<qint32, std::vector<Transmitter>> transmittersByNorad_;
    bool isTransmittersLoading_ = false;
    std::optional<QString> transmitterError_;
    QHash<QString, QString> amsatStatusByName_;
    std::optional<QString> errorText_;

    QTimer* timer_ = nullptr;
    QTimer* nearbyTimer_ = nullptr;
    quint64 passRequestId_ = 0;
    quint64 nearbyRequestId_ = 0;
    quint64 trackRequestId_ = 0;
    QString nearbyFingerprint_;
    qint64 passSearchStartedMs_ = 0;
    qint64 nearbyKeySliceStarted_ = -1;
    quint64 tickCount_ = 0;
    TleDiskCache cache_;
    TleDiskCache amateurCache_;
    TransmitterDiskCache transmitterCache_;
};

}  // namespace velkor::app
