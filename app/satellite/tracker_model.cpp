#include "app/satellite/tracker_model.h"

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/core_services.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/platform/url_session_transport.h"

#include <QPointer>
#include <QTimer>

namespace velkor::app {

TrackerModel::TrackerModel(ReminderSettingsStore& reminderSettings,
                           NotificationManager& notifications,
                           BackgroundReminderScheduler& scheduler, QObject* parent)
    : QObject(parent),
      reminderSettings_(reminderSettings),
      notifications_(notifications),
      scheduler_(scheduler),
      transport_(std::make_shared<URLSessionTransport>()) {
    installHttpTransport(transport_);
}

TrackerModel::~TrackerModel() = default;

void TrackerModel::setLatitude(double v) {
    latitude_ = v;
    emit latitudeChanged();
}

void TrackerModel::setLongitude(double v) {
    longitude_ = v;
    emit longitudeChanged();
}

void TrackerModel::setAltitudeM(double v) {
    altitudeM_ = v;
    emit altitudeMChanged();
}

QVariantList TrackerModel::nearbyPassesVariant() const {
    QVariantList out;
    out.reserve(nearbyPasses_.size());
    for (const NearbyPass& p : nearbyPasses_) {
        out.append(QVariantMap{{"name", p.name},
                               {"norad", p.norad},
                               {"aosMs", p.aosMs},
                               {"losMs", p.losMs},
                               {"maxElevationDeg", p.maxElevationDeg},
                               {"isCurrentlyVisible", p.isCurrentlyVisible}});
    }
    return out;
}

void TrackerModel::setNearbyPasses(const QList<NearbyPass>& passes) {
    nearbyPasses_ = passes;
    emit nearbyPassesChanged();
}

void TrackerModel::setSearchingNearby(bool v) {
    if (isSearchingNearby_ == v) return;
    isSearchingNearby_ = v;
    emit isSearchingNearbyChanged();
}

QVariant TrackerModel::selectedNoradVariant() const {
    return selectedNorad_ ? QVariant(*selectedNorad_) : QVariant();
}

void TrackerModel::setSelectedNorad(std::optional<qint32> norad) {
    selectedNorad_ = norad;
    emit selectedNoradChanged();
}

QString TrackerModel::transmitterStatusText() const { return QStringLiteral("尚未加载"); }

void TrackerModel::start() {
    if (timer_) return;
    refreshZone();
    loadSatellites(false);
    loadTransmitters();
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &TrackerModel::tickPosition);
    timer_->start(1000);
}

void TrackerModel::refreshZone() {}
void TrackerModel::tickPosition() {}
void TrackerModel::refreshTrack() {}
void TrackerModel::searchNextPass() {}
void TrackerModel::loadSatellites(bool) {}
void TrackerModel::loadTransmitters() {}

void TrackerModel::refreshScheduledReminders() {
    QPointer<TrackerModel> self(this);
    notifications_.cancelPassReminders([self] {
        if (!self) return;
        QList<BackgroundReminderScheduler::Plan> plans;
        const ReminderSettingsStore& settings = self->reminderSettings_;
        if (settings.enabled() && !self->reminderFlags_.isEmpty()) {
            const double leadSeconds = static_cast<double>(settings.leadMinutes()) * 60.0;
            for (const NearbyPass& p : self->nearbyPasses_) {
                if (!self->reminderFlags_.contains(p.norad)) continue;
                self->notifications_.schedulePassReminder(p.name, p.norad, p.aosMs, leadSeconds);
                plans.append({p.name, p.aosMs, p.norad});
            }
            self->scheduler_.updatePlans(plans);
            self->scheduler_.schedule();
        } else {
            self->scheduler_.updatePlans({});
        }
        emit self->remindersReplanned();
    });
}

}  // namespace velkor::app
