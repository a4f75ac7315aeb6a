#include "app/satellite/tracker_model.h"


#include "app/platform/app_locale.h"
#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/core_services.h"
#include "app/platform/network_thread.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/platform/url_session_transport.h"
#include "app/platform/user_defaults.h"
#include "app/satellite/tracker_values.h"
#include "core/data/satellite/pass/pass_finder.h"
#include "core/facade/velkor_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <unordered_set>

namespace velkor::app {

using facade::VelkorApi;

const QString TrackerModel::FAVORITES_KEY = QStringLiteral("velkor.favorites");

namespace {

const QString MIDDLE = QStringLiteral(" · ");

// A catalogue error names each failed source with its address and reason, separated by "；"
// ("amateur：https://… → 超时；https://… → HTTP 404；active 仅 12 条…"): one source per piece.
QStringList failedSources(const std::optional<QString>& error) {
    return error ? error->split(QStringLiteral("；"), Qt::SkipEmptyParts) : QStringList();
}
QString failedSourcesCount(const std::optional<QString>& error) {
    return QStringLiteral("%1 个来源失败").arg(failedSources(error).size());
}

QString q(const std::string& s) { return QString::fromStdString(s); }

std::shared_ptr<const std::vector<TleRecord>> recordList(std::vector<TleRecord> records) {
    return std::make_shared<const std::vector<TleRecord>>(std::move(records));
}

// The host as a user reads it: a test or deployment may give it with a scheme.
QString displayHost(const std::string& host) {
    QString h = q(host);
    const qsizetype scheme = h.indexOf(QStringLiteral("://"));
    return scheme < 0 ? h : h.mid(scheme + 3);
}

// Degrees × 100, truncated toward zero; garbage positions give a fixed value instead of
// an undefined conversion.
qint64 hundredths(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    return static_cast<qint64>(std::trunc(std::clamp(degrees, -1.0e6, 1.0e6) * 100.0));
}

QSet<qint32> readFavorites(const UserDefaults& defaults, const QString& key) {
    const std::optional<QJsonValue> stored = defaults.value(key);
    if (!stored || !stored->isArray()) return {};
    QSet<qint32> out;
    for (const QJsonValue& v : stored->toArray()) {
        // Anything but a whole 32-bit number makes the stored list unusable.
        if (!v.isDouble()) return {};
        const qint64 a = v.toInteger(0);
        if (a != v.toInteger(1) || a < std::numeric_limits<qint32>::min() ||
            a > std::numeric_limits<qint32>::max()) {
            return {};
        }
        out.insert(static_cast<qint32>(a));
    }
    return out;
}

}  // namespace

TrackerModel::TrackerModel(ReminderSettingsStore& reminderSettings, NotificationManager& notifications,
                           BackgroundReminderScheduler& scheduler, TrackerEnvironment environment,
                           QObject* parent)
    : QObject(parent),
      reminderSettings_(reminderSettings),
      notifications_(notifications),
      scheduler_(scheduler),
      defaults_(environment.defaults ? *environment.defaults : UserDefaults::standard()),
      reminderFlagsSource_(std::move(environment.reminderFlags)),
      clock_(std::move(environment.clock)),
      satellites_(recordList({})),
      amateurSatellites_(recordList({})),
      dataStatusText_(QStringLiteral("尚未加载")),
      lastUpdatedText_(QStringLiteral("—")),
      cache_(QStringLiteral("tle-cache.json"), environment.cacheDirectory),
      amateurCache_(QStringLiteral("tle-cache-amateur.json"), environment.cacheDirectory),
      transmitterCache_(QStringLiteral("transmitters-cache.json"), environment.cacheDirectory) {
    nearbyTimer_ = new QTimer(this);
    nearbyTimer_->setSingleShot(true);
    nearbyTimer_->setInterval(NEARBY_DEBOUNCE_MS);
    connect(nearbyTimer_, &QTimer::timeout, this, &TrackerModel::performNearbySearch);

    transport_ = environment.transport ? environment.transport : URLSessionTransport::makeShared();
    // A facade of the tracker's own: its element-set cache is then touched by the network
    // thread alone.
    api_ = std::make_unique<VelkorApi>(environment.hosts.value_or(shared::net::ServiceHosts{}));
    api_->installHttpTransport(transport_);
    if (environment.hosts) {
        mirrorHost_ = displayHost(environment.hosts->mirror);
    } else {
        // The weather and quote stores fetch through the process-wide facade.
        installHttpTransport(transport_);
        mirrorHost_ = displayHost(std::string(shared::net::DEFAULT_MIRROR_HOST));
    }
    if (environment.networkThread) network_ = std::make_unique<NetworkThread>(QStringLiteral("velkor-network"));
    favorites_ = readFavorites(defaults_, FAVORITES_KEY);
}

TrackerModel::~TrackerModel() {
    // Nothing runs on the network thread past this point, so the facade may go.
    if (network_) network_->stop();
}

void TrackerModel::onNetwork(std::function<void(VelkorApi&)> operation) {
    if (!network_) {
        operation(*api_);
        return;
    }
    network_->post([api = api_.get(), operation = std::move(operation)] { operation(*api); });
}

qint64 TrackerModel::now() const { return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch(); }

const TleRecord& TrackerModel::fallbackTle() {
    static const TleRecord record{"ISS (ZARYA) · 内置", 25544,
                                  "1 25544U 98067A   26220.50489838  .00004539  00000+0  89319-4 0  9991",
                                  "2 25544  51.6323  41.1734 0007358  25.6275 334.5077 15.49385107579869"};
    return record;
}

QString TrackerModel::formatTime(qint64 epochMs) {
    return chineseLocale().toString(QDateTime::fromMSecsSinceEpoch(epochMs), QStringLiteral("MM-dd HH:mm"));
}

QString TrackerModel::formatCount(qint64 count) { return chineseLocale().toString(count); }

// ---- Observer -------------------------------------------------------------------------------

void TrackerModel::setLatitude(double v) {
    if (latitude_ == v) return;
    latitude_ = v;
    emit latitudeChanged();
}

void TrackerModel::setLongitude(double v) {
    if (longitude_ == v) return;
    longitude_ = v;
    emit longitudeChanged();
}

void TrackerModel::setAltitudeM(double v) {
    if (altitudeM_ == v) return;
    altitudeM_ = v;
    emit altitudeMChanged();
}

void TrackerModel::refreshZone() {
    try {
        zone_ = VelkorApi::zone(latitude_, longitude_);
        setErrorText(std::nullopt);
    } catch (const std::exception& e) {
        zone_.reset();
        setErrorText(QStringLiteral("坐标非法：") + QString::fromUtf8(e.what()));
    }
    emit zoneChanged();
}

void TrackerModel::setErrorText(std::optional<QString> text) {
    if (errorText_ == text) return;
    errorText_ = std::move(text);
    emit errorTextChanged();
}

// ---- Start and tick -------------------------------------------------------------------------

void TrackerModel::start() {
    if (timer_) return;
    refreshZone();
    restoreCachedSatellites();
    loadSatellites(false);
    if (std::optional<std::vector<Transmitter>> cached = transmitterCache_.load()) {
        transmittersByNorad_ = group(*cached);
        emit transmittersByNoradChanged();
        emit transmitterStatusTextChanged();
    }
    loadTransmitters();
    loadAmsatStatus();
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] {
        tickPosition();
        refreshStalePasses();
    });
    timer_->start();
}

void TrackerModel::tickPosition() {
    const TleRecord* sat = selectedSatellite();
    if (!sat) {
        setPosition(std::nullopt);
        return;
    }
    const auto lines = sat->lines();
    setPosition(VelkorApi::satellitePosition(lines, latitude_, longitude_, altitudeM_, now()));
    ++tickCount_;
    if (tickCount_ % TICKS_PER_TRACK_REFRESH == 0) refreshTrack();
}

// Passes go stale as time runs on: once the selected satellite's first pass has set, its
// passes are searched again; once a nearby pass has set, the nearby search runs again
// (its key changes with the time slice, so at most once per slice).
void TrackerModel::refreshStalePasses() {
    const qint64 now = this->now();
    if (!isSearchingPass_ && !passes_.empty()) {
        const qint64 los = passes_.front().losMs;
        // A LOS is known only to one bisection step, so a search may answer a pass that is
        // setting or has just set. Search again when the first pass has set since the last
        // search began, or at most once a minute while such a pass stays first.
        constexpr qint64 STALE_RETRY_MS = 60'000;
        const bool setSinceSearch = passSearchStartedMs_ < los;
        if (los <= now && (setSinceSearch || now - passSearchStartedMs_ >= STALE_RETRY_MS)) searchNextPass();
    }
    if (nearbyTimer_->isActive() || isSearchingNearby_ || nearbyPasses_.empty()) return;
    if (now / NEARBY_KEY_PERIOD_MS == nearbyKeySliceStarted_) return;
    const bool anySet = std::any_of(nearbyPasses_.begin(), nearbyPasses_.end(),
                                    [now](const NearbyPass& p) { return p.pass.losMs <= now; });
    if (anySet) searchNearbyPasses();
}

void TrackerModel::setPosition(std::optional<PositionSnapshot> p) {
    if (!p && !position_) return;
    position_ = std::move(p);
    emit positionChanged();
}

// ---- Selection and favourites ---------------------------------------------------------------

const TleRecord* TrackerModel::selectedSatellite() const {
    if (!selectedNorad_) return nullptr;
    for (const TleRecord& r : *satellites_) {
        if (r.norad == *selectedNorad_) return &r;
    }
    return nullptr;
}

void TrackerModel::setSelectedNorad(std::optional<qint32> norad) {
    if (selectedNorad_ == norad) return;
    selectedNorad_ = norad;
    emit selectedNoradChanged();
    emit selectedSatelliteChanged();
}

void TrackerModel::selectSatellite(int norad) {
    if (selectedNorad_ == norad) return;
    setSelectedNorad(norad);
    tickPosition();
    refreshTrack();
    searchNextPass();
}

void TrackerModel::toggleFavorite(int norad) {
    if (!favorites_.remove(norad)) favorites_.insert(norad);
    QJsonArray stored;
    for (qint32 n : std::as_const(favorites_)) stored.append(n);
    defaults_.setValue(FAVORITES_KEY, stored);
    emit favoritesChanged();
}

// ---- Catalogue ------------------------------------------------------------------------------

void TrackerModel::setSatellites(std::vector<TleRecord> records) {
    satellites_ = recordList(std::move(records));
    emit satellitesChanged();
    emit selectedSatelliteChanged();
}

void TrackerModel::setAmateurSatellites(std::vector<TleRecord> records) {
    amateurSatellites_ = recordList(std::move(records));
    emit amateurSatellitesChanged();
}

void TrackerModel::setDataStatusText(const QString& text, const QString& summary, const QString& details) {
    const QString shown = summary.isEmpty() ? text : summary;
    if (dataStatusText_ == text && dataStatusSummary_ == shown && dataStatusDetails_ == details) return;
    dataStatusText_ = text;
    dataStatusSummary_ = shown;
    dataStatusDetails_ = details;
    emit dataStatusTextChanged();
}

void TrackerModel::setLastUpdatedText(const QString& text) {
    if (lastUpdatedText_ == text) return;
    lastUpdatedText_ = text;
    emit lastUpdatedTextChanged();
}

void TrackerModel::setLoadingSatellites(bool v) {
    if (isLoadingSatellites_ == v) return;
    isLoadingSatellites_ = v;
    emit isLoadingSatellitesChanged();
}

void TrackerModel::restoreCachedSatellites() {
    if (std::optional<TleDiskCache::Contents> amateur = amateurCache_.load()) {
        setAmateurSatellites(std::move(amateur->records));
    }
    if (std::optional<TleDiskCache::Contents> full = cache_.load()) {
        const qint64 count = static_cast<qint64>(full->records.size());
        setSatellites(std::move(full->records));
        satellitesKind_ = CatalogueKind::Complete;
        setLastUpdatedText(formatTime(full->fetchedAtMs));
        setDataStatusText(QStringLiteral("本地缓存") + MIDDLE + formatCount(count) + QStringLiteral(" 颗（刷新中…）"));
        selectDefaultIfNeeded();
        tickPosition();
        refreshTrack();
        searchNextPass();
    } else if (!amateurSatellites_->empty()) {
        satellites_ = amateurSatellites_;
        satellitesKind_ = CatalogueKind::Partial;
        emit satellitesChanged();
        emit selectedSatelliteChanged();
    }
}

void TrackerModel::loadSatellites(bool force) {
    if (isLoadingSatellites_) return;
    setLoadingSatellites(true);
    setDataStatusText(force ? QStringLiteral("正在从 ") + mirrorHost_ + QStringLiteral(" 拉取…")
                            : QStringLiteral("加载中…"));
    // The answers are read and merged on the network thread; the tracker is alive while
    // anything runs there.
    QPointer<TrackerModel> self(this);
    onNetwork([self, force, at = now()](VelkorApi& api) {
        api.fetchCatalog(force, at, [self](const facade::TleListSnapshot& answer) {
            if (!self) return;
            // Handled from the GUI thread's event loop, also when the facade answers before
            // returning.
            QMetaObject::invokeMethod(
                self.data(),
                [self, answer]() mutable {
                    if (self) self->handleCatalogAnswer(std::move(answer));
                },
                Qt::QueuedConnection);
        });
    });
}

void TrackerModel::saveCatalogue(const TleDiskCache& cache, RecordList records, qint64 fetchedAtMs) {
    // In order, off the GUI thread, and finished before the tracker goes.
    auto save = [cache, records = std::move(records), fetchedAtMs] { cache.save(*records, fetchedAtMs); };
    if (network_) network_->post(std::move(save));
    else save();
}

void TrackerModel::afterFileWrites(std::function<void()> done) {
    if (!network_) {
        done();
        return;
    }
    QPointer<TrackerModel> self(this);
    network_->post([self, done = std::move(done)] {
        if (self) QMetaObject::invokeMethod(self.data(), done, Qt::QueuedConnection);
    });
}

void TrackerModel::handleCatalogAnswer(facade::TleListSnapshot answer) {
    const std::optional<QString> error = answer.error ? std::optional<QString>(q(*answer.error)) : std::nullopt;
    const qint64 count = static_cast<qint64>(answer.records.size());
    if (!answer.records.empty()) {
        if (answer.fetchedAtMs > 0) setLastUpdatedText(formatTime(answer.fetchedAtMs));
        if (answer.catalogComplete) {
            setLoadingSatellites(false);
            setSatellites(std::move(answer.records));
            satellitesKind_ = CatalogueKind::Complete;
            QString status = (answer.fromCache ? QStringLiteral("缓存") : QStringLiteral("已更新")) + MIDDLE +
                             formatCount(count) + QStringLiteral(" 颗");
            if (!error) setDataStatusText(status);
            else
                setDataStatusText(status + QStringLiteral("（") + *error + QStringLiteral("）"),
                                  status + QStringLiteral("（") + failedSourcesCount(error) + QStringLiteral("）"),
                                  failedSources(error).join(u'\n'));
            // A catalogue that came with an error is not the whole picture: keep the file.
            if (!error) saveCatalogue(cache_, satellites_, answer.fetchedAtMs);
        } else {
            setAmateurSatellites(std::move(answer.records));
            saveCatalogue(amateurCache_, amateurSatellites_, answer.fetchedAtMs);
            // The first partial answer fills an empty catalogue (or replaces the built-in
            // stand-in); the last one of a load also replaces an earlier partial one.
            const bool replace = satellitesKind_ == CatalogueKind::Empty || satellitesKind_ == CatalogueKind::Fallback ||
                                 (answer.isFinal && satellitesKind_ == CatalogueKind::Partial);
            if (replace) {
                satellites_ = amateurSatellites_;
                satellitesKind_ = CatalogueKind::Partial;
                emit satellitesChanged();
                emit selectedSatelliteChanged();
            }
            if (answer.isFinal) {
                // The large group failed or was refused: the load ends here with what came,
                // and the catalogue file keeps its last complete version.
                setLoadingSatellites(false);
                const bool keptComplete = satellitesKind_ == CatalogueKind::Complete;
                const QString reason = error ? *error : QStringLiteral("全量目录未完成");
                const QString head = (keptComplete ? QStringLiteral("缓存") : QStringLiteral("已更新")) + MIDDLE +
                                     formatCount(static_cast<qint64>(satellites_->size())) + QStringLiteral(" 颗（");
                setDataStatusText(head + reason + QStringLiteral("）"),
                                  head + (error ? failedSourcesCount(error) : reason) + QStringLiteral("）"),
                                  failedSources(error).join(u'\n'));
            } else {
                setDataStatusText(QStringLiteral("已更新") + MIDDLE + formatCount(count) +
                                  QStringLiteral(" 颗（正在拉取全量目录…）"));
            }
        }
    } else {
        if (!answer.catalogComplete && !answer.isFinal) return;
        setLoadingSatellites(false);
        if (satellites_->empty()) {
            setSatellites({fallbackTle()});
            satellitesKind_ = CatalogueKind::Fallback;
        }
        setLastUpdatedText(QStringLiteral("内置示例"));
        setDataStatusText(QStringLiteral("离线") + MIDDLE + QStringLiteral("内置示例 TLE（") +
                              error.value_or(QStringLiteral("无数据")) + QStringLiteral("）"),
                          error ? QStringLiteral("离线：%1 个卫星数据源均未取到数据，正在使用内置示例 TLE。")
                                      .arg(failedSources(error).size())
                                : QStringLiteral("离线：没有拿到卫星数据，正在使用内置示例 TLE。"),
                          failedSources(error).join(u'\n'));
    }
    selectDefaultIfNeeded();
    tickPosition();
    refreshTrack();
    searchNextPass();
    emit catalogAnswerHandled();
}

void TrackerModel::selectDefaultIfNeeded() {
    if (selectedSatellite()) return;
    const std::vector<TleRecord>& sats = *satellites_;
    const bool hasDefault =
        std::any_of(sats.begin(), sats.end(), [](const TleRecord& r) { return r.norad == DEFAULT_NORAD; });
    if (hasDefault) setSelectedNorad(DEFAULT_NORAD);
    else if (!sats.empty()) setSelectedNorad(sats.front().norad);
    else setSelectedNorad(std::nullopt);
}

// ---- Track and passes -----------------------------------------------------------------------

void TrackerModel::setTrack(std::vector<PositionSnapshot> track) {
    if (track.empty() && track_.empty()) return;
    track_ = std::move(track);
    emit trackChanged();
}

void TrackerModel::setPasses(std::vector<PassSnapshot> passes) {
    passes_ = std::move(passes);
    emit passesChanged();
}

void TrackerModel::setSearchingPass(bool v) {
    if (isSearchingPass_ == v) return;
    isSearchingPass_ = v;
    emit isSearchingPassChanged();
}

void TrackerModel::setSearchingNearby(bool v) {
    if (isSearchingNearby_ == v) return;
    isSearchingNearby_ = v;
    emit isSearchingNearbyChanged();
}

void TrackerModel::setNearbyPasses(const std::vector<NearbyPass>& passes) {
    nearbyPasses_ = passes;
    emit nearbyPassesChanged();
}

void TrackerModel::refreshTrack() {
    const TleRecord* sat = selectedSatellite();
    if (!sat) {
        setTrack({});
        return;
    }
    const quint64 id = ++trackRequestId_;
    QtConcurrent::run([lines = sat->lines(), lat = latitude_, lon = longitude_, alt = altitudeM_, at = now()] {
        return VelkorApi::satelliteTrack(lines, lat, lon, alt, at - TRACK_HALF_WINDOW_MS, at + TRACK_HALF_WINDOW_MS,
                                         TRACK_STEP_SECONDS);
    }).then(this, [this, id](std::vector<PositionSnapshot> track) {
        if (id == trackRequestId_) setTrack(std::move(track));
    });
}

void TrackerModel::searchNextPass() {
    const TleRecord* sat = selectedSatellite();
    if (!sat) return;
    setSearchingPass(true);
    const quint64 id = ++passRequestId_;
    passSearchStartedMs_ = now();
    QtConcurrent::run([lines = sat->lines(), lat = latitude_, lon = longitude_, alt = altitudeM_,
                       from = passSearchStartedMs_] {
        return VelkorApi::nextPasses(lines, lat, lon, alt, from, PASS_SEARCH_HOURS, PASS_MAX_COUNT);
    }).then(this, [this, id](std::vector<PassSnapshot> passes) {
        if (id != passRequestId_) return;
        setPasses(std::move(passes));
        setSearchingPass(false);
    });
    searchNearbyPasses();
}

std::vector<TleRecord> TrackerModel::nearbySatellites() const {
    std::vector<TleRecord> out;
    if (!amateurSatellites_->empty()) {
        out = *amateurSatellites_;
    } else {
        const std::size_t n = std::min<std::size_t>(satellites_->size(), NEARBY_CATALOGUE_PREFIX);
        out.assign(satellites_->begin(), satellites_->begin() + static_cast<std::ptrdiff_t>(n));
    }
    // A satellite flagged for reminders is searched too, wherever it sits in the catalogue:
    // the reminder switch promises a notification before each of its passes.
    const QSet<qint32> flags = reminderFlags();
    if (flags.isEmpty()) return out;
    std::unordered_set<qint32> present;
    for (const TleRecord& r : out) present.insert(r.norad);
    for (const TleRecord& r : *satellites_) {
        if (flags.contains(r.norad) && present.insert(r.norad).second) out.push_back(r);
    }
    return out;
}

QHash<qint32, PassSnapshot> TrackerModel::passByNorad() const {
    QHash<qint32, PassSnapshot> out;
    for (const NearbyPass& entry : nearbyPasses_) out.insert(entry.norad, entry.pass);
    if (selectedNorad_ && !passes_.empty()) out.insert(*selectedNorad_, passes_.front());
    return out;
}

QString TrackerModel::nearbyKey(const std::vector<TleRecord>& sats, qint64 now) const {
    return QStringLiteral("%1-%2-%3-%4-%5-%6")
        .arg(sats.size())
        .arg(sats.front().norad)
        .arg(sats.back().norad)
        .arg(hundredths(latitude_))
        .arg(hundredths(longitude_))
        .arg(now / NEARBY_KEY_PERIOD_MS);
}

void TrackerModel::searchNearbyPasses() {
    nearbyTimer_->stop();
    const bool anything = !amateurSatellites_->empty() || !satellites_->empty();
    setSearchingNearby(anything);
    nearbyTimer_->start();
}

void TrackerModel::performNearbySearch() {
    std::vector<TleRecord> sats = nearbySatellites();
    if (sats.empty()) {
        setSearchingNearby(false);
        return;
    }
    const qint64 now = this->now();
    const QString key = nearbyKey(sats, now);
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
    QtConcurrent::run([sats = std::move(sats), lat = latitude_, lon = longitude_, alt = altitudeM_, maxCount, now] {
        return VelkorApi::nextPassesAcrossSatellites(sats, lat, lon, alt, now, PASS_SEARCH_HOURS, maxCount);
    }).then(this, [this, id](std::vector<NearbyPass> passes) {
        if (id != nearbyRequestId_) return;
        setNearbyPasses(passes);
        setSearchingNearby(false);
        refreshScheduledReminders();
    });
}

// ---- Transmitters and AMSAT -----------------------------------------------------------------

QHash<qint32, std::vector<Transmitter>> TrackerModel::group(const std::vector<Transmitter>& transmitters) {
    QHash<qint32, std::vector<Transmitter>> out;
    for (const Transmitter& t : transmitters) out[t.norad].push_back(t);
    return out;
}

QString TrackerModel::transmitterStatusText() const {
    if (isTransmittersLoading_) return QStringLiteral("正在拉取…");
    if (transmitterError_) return QStringLiteral("失败：") + *transmitterError_;
    if (transmittersByNorad_.isEmpty()) return QStringLiteral("暂无数据");
    return formatCount(transmittersByNorad_.size()) + QStringLiteral(" 颗卫星有频率");
}

void TrackerModel::setTransmittersLoading(bool v) {
    if (isTransmittersLoading_ == v) return;
    isTransmittersLoading_ = v;
    emit isTransmittersLoadingChanged();
    emit transmitterStatusTextChanged();
}

void TrackerModel::setTransmitterError(std::optional<QString> error) {
    if (transmitterError_ == error) return;
    transmitterError_ = std::move(error);
    emit transmitterErrorChanged();
    emit transmitterStatusTextChanged();
}

void TrackerModel::loadTransmitters() {
    if (isTransmittersLoading_) return;
    setTransmittersLoading(true);
    fetchTransmitters(0);
}

void TrackerModel::fetchTransmitters(int attempt) {
    QPointer<TrackerModel> self(this);
    onNetwork([self, attempt](VelkorApi& api) {
        api.fetchTransmitters([self, attempt](const shared::TransmitterSnapshot& answer) {
            if (!self) return;
            qInfo().noquote() << QStringLiteral("[Velkor] transmitters attempt=%1 count=%2 error=%3")
                                     .arg(attempt)
                                     .arg(answer.transmitters.size())
                                     .arg(answer.error ? q(*answer.error) : QStringLiteral("-"));
            QMetaObject::invokeMethod(
                self.data(),
                [self, attempt, answer] {
                    if (self) self->handleTransmitterAnswer(attempt, answer);
                },
                Qt::QueuedConnection);
        });
    });
}

void TrackerModel::handleTransmitterAnswer(int attempt, const shared::TransmitterSnapshot& answer) {
    QHash<qint32, std::vector<Transmitter>> grouped = group(answer.transmitters);
    setTransmittersLoading(false);
    if (grouped.isEmpty() && answer.error) {
        setTransmitterError(q(*answer.error));
        if (attempt > 0) return;
        setTransmittersLoading(true);
        QTimer::singleShot(TRANSMITTER_RETRY_MS, this, [this, attempt] { fetchTransmitters(attempt + 1); });
        return;
    }
    setTransmitterError(std::nullopt);
    if (grouped.isEmpty()) return;
    transmittersByNorad_ = std::move(grouped);
    emit transmittersByNoradChanged();
    emit transmitterStatusTextChanged();
    QThreadPool::globalInstance()->start(
        [cache = transmitterCache_, list = answer.transmitters] { cache.save(list); });
}

void TrackerModel::loadAmsatStatus() {
    QPointer<TrackerModel> self(this);
    onNetwork([self](VelkorApi& api) {
        api.fetchAmsatStatus([self](const shared::AmsatStatusSnapshot& answer) {
            if (!self || answer.error) return;
            QHash<QString, QString> byName;
            for (const shared::AmsatStatusSummary& s : answer.summaries) byName.insert(q(s.name), q(s.status));
            QMetaObject::invokeMethod(
                self.data(),
                [self, byName] {
                    if (!self) return;
                    self->amsatStatusByName_ = byName;
                    emit self->amsatStatusByNameChanged();
                },
                Qt::QueuedConnection);
        });
    });
}

std::optional<QString> TrackerModel::amsatStatus(qint32 norad) const {
    const std::string name = VelkorApi::amsatStatusName(norad);
    if (name.empty()) return std::nullopt;
    const auto it = amsatStatusByName_.constFind(q(name));
    if (it == amsatStatusByName_.constEnd()) return std::nullopt;
    return *it;
}

// ---- Reminders ------------------------------------------------------------------------------

QSet<qint32> TrackerModel::reminderFlags() const {
    return reminderFlagsSource_ ? reminderFlagsSource_() : reminderFlags_;
}

void TrackerModel::refreshScheduledReminders() {
    QPointer<TrackerModel> self(this);
    ReminderSettingsStore* settings = &reminderSettings_;
    notifications_.cancelPassReminders([self, settings] {
        // The completion may come from another thread: plan on the GUI thread.
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, settings] {
                if (self) self->rebuildScheduledReminders(*settings);
            },
            Qt::AutoConnection);
    });
}

void TrackerModel::rebuildScheduledReminders(const ReminderSettingsStore& settings) {
    const QSet<qint32> flags = reminderFlags();
    QList<BackgroundReminderScheduler::Plan> plans;
    if (!settings.enabled() || flags.isEmpty()) {
        scheduler_.updatePlans(plans);
        emit remindersReplanned();
        return;
    }
    const double leadSeconds = static_cast<double>(settings.leadMinutes()) * 60.0;
    for (const NearbyPass& entry : nearbyPasses_) {
        if (!flags.contains(entry.norad)) continue;
        const QString name = q(entry.name);
        plans.append({name, entry.pass.aosMs, entry.norad});
        notifications_.schedulePassReminder(name, entry.norad, entry.pass.aosMs, leadSeconds);
    }
    scheduler_.updatePlans(plans);
    scheduler_.schedule();
    emit remindersReplanned();
}

// ---- QML forms ------------------------------------------------------------------------------

QVariant TrackerModel::zoneVariant() const { return zone_ ? QVariant(toVariant(*zone_)) : QVariant(); }
QVariantList TrackerModel::satellitesVariant() const { return toVariantList(*satellites_); }
QVariantList TrackerModel::amateurSatellitesVariant() const { return toVariantList(*amateurSatellites_); }
QVariant TrackerModel::selectedNoradVariant() const {
    return selectedNorad_ ? QVariant(*selectedNorad_) : QVariant();
}
QVariant TrackerModel::selectedSatelliteVariant() const {
    const TleRecord* sat = selectedSatellite();
    return sat ? QVariant(toVariant(*sat)) : QVariant();
}
QVariant TrackerModel::positionVariant() const { return position_ ? QVariant(toVariant(*position_)) : QVariant(); }
QVariantList TrackerModel::trackVariant() const { return toVariantList(track_); }
QVariantList TrackerModel::passesVariant() const { return toVariantList(passes_); }
QVariantList TrackerModel::nearbyPassesVariant() const { return toVariantList(nearbyPasses_); }

QVariantList TrackerModel::favoritesVariant() const {
    QList<qint32> sorted(favorites_.begin(), favorites_.end());
    std::sort(sorted.begin(), sorted.end());
    QVariantList out;
    for (qint32 n : sorted) out.append(n);
    return out;
}

QVariantMap TrackerModel::transmittersByNoradVariant() const {
    QVariantMap out;
    for (auto it = transmittersByNorad_.constBegin(); it != transmittersByNorad_.constEnd(); ++it) {
        out.insert(QString::number(it.key()), toVariantList(it.value()));
    }
    return out;
}

QVariant TrackerModel::transmitterErrorVariant() const {
    return transmitterError_ ? QVariant(*transmitterError_) : QVariant();
}

QVariantMap TrackerModel::amsatStatusByNameVariant() const {
    QVariantMap out;
    for (auto it = amsatStatusByName_.constBegin(); it != amsatStatusByName_.constEnd(); ++it) {
        out.insert(it.key(), it.value());
    }
    return out;
}

QVariant TrackerModel::errorTextVariant() const { return errorText_ ? QVariant(*errorText_) : QVariant(); }

QVariant TrackerModel::satellite(int norad) const {
    for (const TleRecord& r : *satellites_) {
        if (r.norad == norad) return toVariant(r);
    }
    return {};
}

QVariantList TrackerModel::transmittersFor(int norad) const {
    const auto it = transmittersByNorad_.constFind(norad);
    return it == transmittersByNorad_.constEnd() ? QVariantList() : toVariantList(it.value());
}

QVariant TrackerModel::passFor(int norad) const {
    const QHash<qint32, PassSnapshot> byNorad = passByNorad();
    const auto it = byNorad.constFind(norad);
    return it == byNorad.constEnd() ? QVariant() : QVariant(toVariant(it.value()));
}

QVariant TrackerModel::amsatStatusFor(int norad) const {
    const std::optional<QString> status = amsatStatus(norad);
    return status ? QVariant(*status) : QVariant();
}

}  // namespace velkor::app
