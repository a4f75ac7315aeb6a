/*
 * Makes five satellite-screen view models creatable from QML as types of the "Velkor" module,
 * version 1.0, each under its own C++ class name. registerScreenTypes must run before any QML that
 * names these types is loaded.
 */
#include "app/satellite/satellite_screen_types.h"

#include <QQmlEngine>

#include "app/satellite/reminder_list_view_model.h"
#include "app/satellite/satellite_detail_view_model.h"
#include "app/satellite/satellite_map_view_model.h"
#include "app/satellite/satellite_radar_view_model.h"
#include "app/satellite/station_view_model.h"

namespace velkor::app::satellite {

void registerScreenTypes() {
  qmlRegisterType<SatelliteDetailViewModel>("Velkor", 1, 0, "SatelliteDetailViewModel");
  qmlRegisterType<SatelliteRadarViewModel>("Velkor", 1, 0, "SatelliteRadarViewModel");
  qmlRegisterType<SatelliteMapViewModel>("Velkor", 1, 0, "SatelliteMapViewModel");
  qmlRegisterType<ReminderListViewModel>("Velkor", 1, 0, "ReminderListViewModel");
  qmlRegisterType<StationViewModel>("Velkor", 1, 0, "StationViewModel");
}

}  // namespace velkor::app::satellite
