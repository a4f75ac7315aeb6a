/*
 * Builds the window's long-lived objects and registers the module's QML types. createAppObjects
 * makes the tracker over the process-wide reminder, notification and scheduler singletons, then
 * the station store and the location provider, and last the shell root, which is built from
 * references to those three. It then connects the root's background, active and first-appeared
 * signals to lambdas that reach the APRS store, the satellite list store and the assistant facade
 * only when those signals fire. The Shell QML singleton returns whatever setShell stored, so
 * setShell must have stored a non-null root before the engine first creates Shell, because create
 * dereferences that pointer.
 */
#include "app/shell/app_setup.h"

#include <QDateTime>
#include <QQmlEngine>

#include "app/ai/ai_app_facade_impl.h"
#include "app/ai/ai_store_readers.h"
#include "app/aprs/aprs_store.h"
#include "app/cw/cw_practice_models.h"
#include "app/cw/cw_settings_store.h"
#include "app/ft8/ft8_log_store.h"
#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/daily_quote_store.h"
#include "app/platform/location_provider.h"
#include "app/platform/map/geo_map_item.h"
#include "app/platform/notification_manager.h"
#include "app/platform/qml_shared.h"
#include "app/platform/reminder_settings_store.h"
#include "app/platform/user_defaults.h"
#include "app/platform/weather_store.h"
#include "app/qso/qso_store.h"
#include "app/satellite/radar_plot_item.h"
#include "app/satellite/satellite_card_format.h"
#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_screens.h"
#include "app/satellite/satellite_store.h"
#include "app/satellite/station_store.h"
#include "app/satellite/tracker_model.h"
#include "app/settings/app_info.h"
#include "app/shell/app_root.h"
#include "app/shell/navigation_path.h"
#include "app/shell/privacy_consent_store.h"
#include "app/shell/route.h"
#include "app/theme/theme_store.h"

// The module's types register themselves from the object file that defines this function;
// taking its address keeps the linker from dropping that file out of the static library.
extern void qml_register_types_Velkor();

namespace velkor::app {

namespace {

// A function-local static, initialized on first use; setShell and AppRoot::create both go through
// this one pointer.
AppRoot*& shellSlot() {
  static AppRoot* shell = nullptr;
  return shell;
}

}  // namespace

// Destroys the root first, since it was built from references to the location provider, tracker
// and station store, then the tracker before the station store it computes for; this is the order
// member destruction would give anyway, made explicit.
AppObjects::~AppObjects() {
  root.reset();
  location.reset();
  model.reset();
  station.reset();
}

// A static flag makes every call after the first return at once; the flag is not synchronized, so
// calls are meant to come from one thread. Registering Route as a metatype lets it travel inside
// QVariant, as NavigationPath::appended sends it.
void registerAppTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // The volatile variable keeps the otherwise unused address from being optimized away.
  volatile auto keepRegistration = &qml_register_types_Velkor;
  Q_UNUSED(keepRegistration);
  qRegisterMetaType<Route>();
}

AppRoot* AppRoot::create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(*shellSlot()); }

void setShell(AppRoot* shell) { shellSlot() = shell; }

// The SSTV receive screen opens with no preset mode and auto-start on; the gallery opens with
// pickForTx false.
Route routeFor(AiScreen screen) {
  switch (screen) {
    case AiScreen::SstvReceive: return Route::sstvMain(std::nullopt, true);
    case AiScreen::SstvGallery: return Route::sstvGallery(false);
    case AiScreen::Cw: return Route::plain(Route::CwPractice);
    case AiScreen::Ft8: return Route::plain(Route::Ft8Main);
    case AiScreen::Aprs: return Route::plain(Route::AprsMain);
    case AiScreen::QsoLog: return Route::plain(Route::QsoLogList);
    case AiScreen::SatelliteList: return Route::plain(Route::SatelliteManagement);
    case AiScreen::ReminderList: return Route::plain(Route::ReminderList);
    case AiScreen::AiSettings: return Route::plain(Route::AiSettings);
  }
  return Route::plain(Route::Home);  // not reached: every screen has a case above
}

AppObjects createAppObjects(const QStringList& arguments, bool useSystemLocation) {
  AppObjects objects;
  TrackerEnvironment environment;
  // Evaluated on each call, so every call takes a fresh category snapshot and changed reminder
  // flags reach the tracker without rewiring.
  environment.reminderFlags = [] { return SatelliteCategoryManager::shared().snapshot().reminderFlags; };
  objects.model = std::make_unique<TrackerModel>(ReminderSettingsStore::shared(), NotificationManager::shared(),
                                                 BackgroundReminderScheduler::shared(), std::move(environment));
  objects.station = std::make_unique<StationStore>(UserDefaults::standard());
  objects.location =
      std::make_unique<LocationProvider>(useSystemLocation ? LocationProvider::createDefaultSource() : nullptr);
  objects.root = std::make_unique<AppRoot>(*objects.model, *objects.location, PrivacyConsentStore::shared(),
                                           BackgroundReminderScheduler::shared(), *objects.station, arguments);
  // The APRS store hears of the app's phases only once it exists.
  QObject::connect(objects.root.get(), &AppRoot::enteredBackground, objects.root.get(), [] {
    if (auto* aprs = aprs::AprsStore::existing()) aprs->setBackgroundedAt(QDateTime::currentDateTime());
  });
  QObject::connect(objects.root.get(), &AppRoot::becameActive, objects.root.get(), [] {
    if (auto* aprs = aprs::AprsStore::existing()) aprs->appDidBecomeActive();
  });
  // The list store binds to the window's tracker when the window is first shown.
  // Then the assistant's facade gets the tracker, a cleared satellite cache and the
  // navigation onto the home tab; all before the tracker starts.
  QObject::connect(objects.root.get(), &AppRoot::firstAppeared, objects.model.get(),
                   [model = objects.model.get(), root = objects.root.get()] {
                     SatelliteStore::shared().configure(model);
                     AiAppFacadeImpl& facade = AiAppFacadeImpl::shared();
                     facade.setModel(model);
                     facade.resetSatelliteCache();
                     facade.setOnNavigate([root](AiScreen screen) { root->appendHomeRoute(routeFor(screen)); });
                     // Function-local statics are built on the first emission only and live for
                     // the process, so the pointers handed to the facade stay valid; a later
                     // emission reuses the same readers.
                     static const Ft8LogStoreReader ft8Log(Ft8LogStore::shared());
                     static const QsoStoreReader qsoLog(QsoStore::shared());
                     facade.setFt8Log(&ft8Log);
                     facade.setQsoLog(&qsoLog);
                     static const AprsStoreReader aprs;
                     facade.setAprs(&aprs);
                   });
  return objects;
}

}  // namespace velkor::app
