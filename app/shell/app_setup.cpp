#include "app/shell/app_setup.h"

#include "app/cw/cw_practice_models.h"
#include "app/cw/cw_settings_store.h"
#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/daily_quote_store.h"
#include "app/platform/location_provider.h"
#include "app/platform/map/geo_map_item.h"
#include "app/platform/notification_manager.h"
#include "app/platform/reminder_settings_store.h"
#include "app/platform/weather_store.h"
#include "app/satellite/radar_plot_item.h"
#include "app/satellite/satellite_card_format.h"
#include "app/satellite/satellite_category_manager.h"
#include "app/satellite/satellite_screen_types.h"
#include "app/satellite/satellite_screens.h"
#include "app/satellite/satellite_store.h"
#include "app/satellite/tracker_model.h"
#include "app/settings/app_info.h"
#include "app/sstv/sstv_types.h"
#include "app/shell/app_root.h"
#include "app/shell/navigation_path.h"
#include "app/shell/privacy_consent_store.h"
#include "app/shell/route.h"
#include "app/theme/theme_store.h"

#include <QQmlEngine>

static void initAppResources() { Q_INIT_RESOURCE(velkor_app); }

namespace velkor::app {

namespace {

AppRoot*& shellSlot() {
    static AppRoot* shell = nullptr;
    return shell;
}

template <class T>
void registerShared(const char* name, T& (*shared)()) {
    qmlRegisterSingletonType<T>("Velkor", 1, 0, name, [shared](QQmlEngine*, QJSEngine*) -> T* {
        T* object = &shared();
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    });
}

}  // namespace

AppObjects::~AppObjects() {
    root.reset();
    location.reset();
    model.reset();
}

void registerAppTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    initAppResources();
    qRegisterMetaType<Route>();
    qmlRegisterUncreatableMetaObject(Route::staticMetaObject, "Velkor", 1, 0, "Route",
                                     QStringLiteral("routes come from Routes"));
    qmlRegisterUncreatableType<NavigationPath>("Velkor", 1, 0, "NavigationPath",
                                               QStringLiteral("paths belong to the shell"));
    qmlRegisterSingletonType<RouteFactory>("Velkor", 1, 0, "Routes",
                                           [](QQmlEngine*, QJSEngine*) { return new RouteFactory(); });
    qmlRegisterType<map::GeoMapItem>("Velkor", 1, 0, "GeoMap");
    qmlRegisterType<satellite::RadarPlotItem>("Velkor", 1, 0, "RadarPlot");
    satellite::registerScreenTypes();
    registerShared<ThemeStore>("Theme", &ThemeStore::shared);
    registerShared<PrivacyConsentStore>("Consent", &PrivacyConsentStore::shared);
    registerShared<ReminderSettingsStore>("ReminderSettings", &ReminderSettingsStore::shared);
    registerShared<WeatherStore>("Weather", &WeatherStore::shared);
    registerShared<DailyQuoteStore>("Quote", &DailyQuoteStore::shared);
    registerShared<AppInfo>("AppInfo", &AppInfo::shared);
    registerShared<SatelliteStore>("SatelliteStore", &SatelliteStore::shared);
    registerShared<SatelliteCategoryManager>("CategoryManager", &SatelliteCategoryManager::shared);
    registerShared<SatelliteCardFormat>("SatelliteFormat", &SatelliteCardFormat::shared);
    registerSatelliteScreenTypes();
    registerShared<CwSettingsStore>("CwSettings", &CwSettingsStore::shared);
    registerCwTypes();
    registerSstvTypes();
    qmlRegisterSingletonType<AppRoot>("Velkor", 1, 0, "Shell", [](QQmlEngine*, QJSEngine*) {
        AppRoot* shell = shellSlot();
        QQmlEngine::setObjectOwnership(shell, QQmlEngine::CppOwnership);
        return shell;
    });
}

void setShell(AppRoot* shell) { shellSlot() = shell; }

AppObjects createAppObjects(const QStringList& arguments, bool useSystemLocation) {
    AppObjects objects;
    TrackerEnvironment environment;
    environment.reminderFlags = [] { return SatelliteCategoryManager::shared().snapshot().reminderFlags; };
    objects.model = std::make_unique<TrackerModel>(ReminderSettingsStore::shared(),
                                                   NotificationManager::shared(),
                                                   BackgroundReminderScheduler::shared(), std::move(environment));
    objects.location = std::make_unique<LocationProvider>(
        useSystemLocation ? LocationProvider::createDefaultSource() : nullptr);
    objects.root = std::make_unique<AppRoot>(*objects.model, *objects.location,
                                             PrivacyConsentStore::shared(),
                                             BackgroundReminderScheduler::shared(), arguments);
    // The list store binds to the window's tracker when the window is first shown.
    QObject::connect(objects.root.get(), &AppRoot::firstAppeared, objects.model.get(),
                     [model = objects.model.get()] { SatelliteStore::shared().configure(model); });
    return objects;
}

}  // namespace velkor::app
