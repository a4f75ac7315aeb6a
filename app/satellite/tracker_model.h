#pragma once
// The app's one satellite tracker, as far as the shell uses it: the observer position, the
// nearby passes shown on the home screen, the selected satellite, the start-up entry and
// the refresh steps that follow a location fix, and the planning of pass reminders.
// The catalogue, positions, tracks and pass searches fill these in as the tracker grows.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QTimer;

namespace velkor::app {

class BackgroundReminderScheduler;
class NotificationManager;
class ReminderSettingsStore;
class URLSessionTransport;

// One entry of the nearby-pass list: a satellite and its next pass.
struct NearbyPass {
    QString name;
    qint32 norad = 0;
    qint64 aosMs = 0;
    qint64 losMs = 0;
    double maxElevationDeg = 0;
    bool isCurrentlyVisible = false;
};

class TrackerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY latitudeChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY longitudeChanged)
    Q_PROPERTY(double altitudeM READ altitudeM WRITE setAltitudeM NOTIFY altitudeMChanged)
    Q_PROPERTY(QVariantList nearbyPasses READ nearbyPassesVariant NOTIFY nearbyPassesChanged)
    Q_PROPERTY(bool isSearchingNearby READ isSearchingNearby NOTIFY isSearchingNearbyChanged)
    Q_PROPERTY(QVariant selectedNorad READ selectedNoradVariant NOTIFY selectedNoradChanged)
    Q_PROPERTY(int satelliteCount READ satelliteCount NOTIFY satellitesChanged)
    Q_PROPERTY(int amateurSatelliteCount READ amateurSatelliteCount NOTIFY satellitesChanged)
    Q_PROPERTY(QString lastUpdatedText READ lastUpdatedText NOTIFY satellitesChanged)
    Q_PROPERTY(bool isLoadingSatellites READ isLoadingSatellites NOTIFY isLoadingSatellitesChanged)
    Q_PROPERTY(QString transmitterStatusText READ transmitterStatusText NOTIFY transmittersChanged)
    Q_PROPERTY(bool isTransmittersLoading READ isTransmittersLoading NOTIFY transmittersChanged)

public:
    static constexpr double DEFAULT_LATITUDE = 39.9042;
    static constexpr double DEFAULT_LONGITUDE = 116.4074;
    static constexpr double DEFAULT_ALTITUDE_M = 50;

    TrackerModel(ReminderSettingsStore& reminderSettings, NotificationManager& notifications,
                 BackgroundReminderScheduler& scheduler, QObject* parent = nullptr);
    ~TrackerModel() override;

    double latitude() const { return latitude_; }
    double longitude() const { return longitude_; }
    double altitudeM() const { return altitudeM_; }
    void setLatitude(double v);
    void setLongitude(double v);
    void setAltitudeM(double v);

    const QList<NearbyPass>& nearbyPasses() const { return nearbyPasses_; }
    QVariantList nearbyPassesVariant() const;
    void setNearbyPasses(const QList<NearbyPass>& passes);
    bool isSearchingNearby() const { return isSearchingNearby_; }
    void setSearchingNearby(bool v);
    std::optional<qint32> selectedNorad() const { return selectedNorad_; }
    QVariant selectedNoradVariant() const;
    void setSelectedNorad(std::optional<qint32> norad);
    // Satellites flagged for pass reminders (kept by the category configuration).
    void setReminderFlags(const QSet<qint32>& flags) { reminderFlags_ = flags; }

    int satelliteCount() const { return 0; }
    int amateurSatelliteCount() const { return 0; }
    QString lastUpdatedText() const { return QStringLiteral("—"); }
    bool isLoadingSatellites() const { return false; }
    QString transmitterStatusText() const;
    bool isTransmittersLoading() const { return false; }

    bool isStarted() const { return timer_ != nullptr; }
    // Start-up, once per instance.
    Q_INVOKABLE virtual void start();
    Q_INVOKABLE virtual void refreshZone();
    Q_INVOKABLE virtual void tickPosition();
    Q_INVOKABLE virtual void refreshTrack();
    Q_INVOKABLE virtual void searchNextPass();
    Q_INVOKABLE virtual void loadSatellites(bool force);
    Q_INVOKABLE virtual void loadTransmitters();
    // Replaces every waiting pass reminder with one per nearby pass of a flagged satellite,
    // and stores the same list as the plans the background re-posting uses.
    Q_INVOKABLE void refreshScheduledReminders();

signals:
    void latitudeChanged();
    void longitudeChanged();
    void altitudeMChanged();
    void nearbyPassesChanged();
    void isSearchingNearbyChanged();
    void selectedNoradChanged();
    void satellitesChanged();
    void isLoadingSatellitesChanged();
    void transmittersChanged();
    void remindersReplanned();

private:
    ReminderSettingsStore& reminderSettings_;
    NotificationManager& notifications_;
    BackgroundReminderScheduler& scheduler_;
    double latitude_ = DEFAULT_LATITUDE;
    double longitude_ = DEFAULT_LONGITUDE;
    double altitudeM_ = DEFAULT_ALTITUDE_M;
    QList<NearbyPass> nearbyPasses_;
    bool isSearchingNearby_ = false;
    std::optional<qint32> selectedNorad_;
    QSet<qint32> reminderFlags_;
    QTimer* timer_ = nullptr;
    std::shared_ptr<URLSessionTransport> transport_;
};

}  // namespace velkor::app
