/*
 * Wires the window's top-level services together when constructed. Location fixes go to
 * onLocationFix, the station is attached to the tracker and restored, and application state
 * changes map onto handlePhase. firstAppearance starts the tracker, requests a location only when
 * consent is already given, and may run the smoke scenario, which pushes screens onto the home
 * path after timed waits. destination resolves a QML route to a screen URL and properties through
 * RouteDestination.
 */
#include "app/shell/app_root.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QTimer>

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/location_provider.h"
#include "app/satellite/station_store.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/privacy_consent_store.h"
#include "app/shell/route_destination.h"

namespace velkor::app {

AppRoot::AppRoot(TrackerModel& model, LocationProvider& location, PrivacyConsentStore& consent,
                 BackgroundReminderScheduler& scheduler, StationStore& station, QStringList arguments, QObject* parent)
    : QObject(parent),
      model_(model),
      location_(location),
      consent_(consent),
      scheduler_(scheduler),
      station_(station),
      arguments_(std::move(arguments)) {
  // `fixed` fires for real fixes only, so the provider's initial empty value never
  // reaches the station.
  connect(&location_, &LocationProvider::fixed, this, &AppRoot::onLocationFix);
  // Attaching the station before restore means the tracker is already bound when the earlier run's
  // station is put back.
  model_.setStation(station_);
  station_.restore();
  // Without a QGuiApplication no state changes arrive, and handlePhase runs only when called
  // directly.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      switch (state) {
        case Qt::ApplicationActive: handlePhase(Phase::Active); break;
        case Qt::ApplicationInactive: handlePhase(Phase::Inactive); break;
        // Hidden and suspended are both treated as background.
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended: handlePhase(Phase::Background); break;
      }
    });
  }
}

QObject* AppRoot::modelObject() const { return &model_; }
QObject* AppRoot::locationObject() const { return &location_; }

QVariantMap AppRoot::destination(const QVariant& route) const {
  const Destination d = RouteDestination::resolve(route.value<Route>(), &model_, &location_);
  return {{"url", d.url}, {"properties", d.properties}};
}

void AppRoot::firstAppearance() {
  emit firstAppeared();
  model_.start();
  // Without consent no location is requested here; agreeToPrivacy requests one once the user
  // agrees.
  if (consent_.accepted()) location_.requestLocation(LocationProvider::Origin::App);
  runLaunchScenario();
}

void AppRoot::agreeToPrivacy(bool aprsPublic) {
  consent_.accept(aprsPublic);
  location_.requestLocation(LocationProvider::Origin::App);
}

void AppRoot::onLocationFix(const QGeoCoordinate& fix) {
  // The station refreshes the tracker when it moves.
  if (fix.isValid()) station_.acceptFix(fix.latitude(), fix.longitude(), location_.lastRequestByUser());
}

void AppRoot::handlePhase(Phase phase) {
  // Background and Active both reschedule reminders; Inactive changes nothing.
  switch (phase) {
    case Phase::Background:
      scheduler_.schedule();
      emit enteredBackground(QDateTime::currentMSecsSinceEpoch());
      break;
    case Phase::Active:
      // A desktop has no shared audio session to re-activate; each audio feature
      // opens its own device when it starts.
      scheduler_.schedule();
      emit becameActive();
      break;
    case Phase::Inactive: break;
  }
}

void AppRoot::setScenarioDelays(int manageMs, int detailMs) {
  manageDelayMs_ = manageMs;
  detailDelayMs_ = detailMs;
}

void AppRoot::runLaunchScenario() {
  // Any argument beginning "-smoke" turns the scenario on and grants session consent, even one not
  // checked for below.
  const bool smoke =
      std::any_of(arguments_.begin(), arguments_.end(), [](const QString& a) { return a.startsWith("-smoke"); });
  if (!smoke) return;
  // The scenario's consent holds for this run only; it never stands in for the user's.
  if (!consent_.accepted()) consent_.acceptForSession(false);
  const bool detail = arguments_.contains("-smokeDetail");
  // Screens are pushed only for -smokeManage or -smokeDetail, and -smokeDetail alone still opens
  // the management screen first.
  if (!detail && !arguments_.contains("-smokeManage")) return;
  // Both delays are read when the scenario starts, so a later setScenarioDelays call does not
  // affect this run.
  const int detailDelay = detailDelayMs_;
  // With the defaults, management appears 10 s after the first appearance and satellite 25544's
  // detail 2 s later, 12 s in all. Both timers use this object as context and are dropped if it is
  // destroyed first.
  QTimer::singleShot(manageDelayMs_, this, [this, detail, detailDelay] {
    homePath_.append(Route::plain(Route::SatelliteManagement));
    if (detail) {
      QTimer::singleShot(detailDelay, this,
                         [this] { homePath_.append(Route::satellite(Route::SatelliteDetail, 25544)); });
    }
  });
}

}  // namespace velkor::app
