/*
 * Resolves a route to a QML file inside the module's resource and the initial properties the
 * screen is built with. Screens that need the tracker or the location provider get them as QObject
 * pointers wrapped in QVariant under "model" and "location"; satellite screens also get the
 * route's norad, the SSTV screens their payload flags and name, and the APRS symbol picker the
 * common symbol list. Every case of the enum has its own row and returns placeholder false; the
 * placeholder page is reached only by a kind value outside the enum.
 */
#include "app/shell/route_destination.h"

#include <QObject>
#include <QVariant>

#include "app/aprs/aprs_symbols.h"

namespace velkor::app {

namespace {

// Paths are relative to the module prefix: screen("ai/AiSettingsView.qml") gives
// qrc:/qt-project.org/imports/Velkor/ai/AiSettingsView.qml.
QUrl screen(const char* path) {
  return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velkor/") + QLatin1String(path));
}

// Marks the result as a placeholder and passes the title as the page's one property.
Destination placeholder(const QString& title) {
  return {screen("shell/PlaceholderPage.qml"), {{"title", title}}, true};
}

}  // namespace

Destination RouteDestination::resolve(const Route& route, QObject* model, QObject* location) {
  // Wrapped once and shared by every case; a null model or location is passed on as a null
  // pointer, not checked here.
  const QVariant m = QVariant::fromValue(model);
  const QVariant loc = QVariant::fromValue(location);
  switch (route.kind()) {
    case Route::Home: return {screen("shell/ContentView.qml"), {{"model", m}, {"location", loc}}};
    case Route::Settings: return {screen("settings/SettingsView.qml"), {{"model", m}}};
    case Route::About: return {screen("settings/AboutView.qml"), {}};
    case Route::PrivacyPolicy: return {screen("settings/PrivacyPolicyView.qml"), {}};
    case Route::ColorPalette: return {screen("theme/ColorPaletteView.qml"), {}};
    case Route::Permissions: return {screen("settings/PermissionsView.qml"), {{"location", loc}}};
    // Satellite screens.
    case Route::SatelliteManagement:
      return {screen("satellite/SatelliteManagementView.qml"), {{"model", m}, {"location", loc}}};
    case Route::SatelliteFilter: return {screen("satellite/SatelliteFilterView.qml"), {{"model", m}}};
    case Route::SatelliteCategoryManager: return {screen("satellite/SatelliteCategoryManagerView.qml"), {{"model", m}}};
    case Route::SatelliteAssignment:
      // The route's norad goes in as given: Routes.satellite(Route.SatelliteDetail, 25544) yields
      // norad 25544 for the detail screen.
      return {screen("satellite/SatelliteAssignmentView.qml"), {{"model", m}, {"norad", route.norad()}}};
    case Route::SatelliteDetail:
      return {screen("satellite/SatelliteDetailScreen.qml"), {{"model", m}, {"norad", route.norad()}}};
    case Route::SatelliteRadar:
      return {screen("satellite/SatelliteRadarView.qml"), {{"model", m}, {"norad", route.norad()}}};
    case Route::SatelliteMap:
      return {screen("satellite/SatelliteMapView.qml"), {{"model", m}, {"norad", route.norad()}}};
    case Route::ReminderList: return {screen("satellite/ReminderListView.qml"), {{"model", m}}};
    case Route::LocationDetail: return {screen("satellite/LocationDetailView.qml"), {{"model", m}, {"location", loc}}};
    // APRS.
    case Route::AprsMain: return {screen("aprs/AprsMainView.qml"), {{"model", m}, {"location", loc}}};
    case Route::AprsSettings: return {screen("aprs/AprsSettingsView.qml"), {}};
    case Route::AprsStations: return {screen("aprs/AprsStationsView.qml"), {}};
    case Route::AprsMessages: return {screen("aprs/AprsMessagesView.qml"), {}};
    case Route::AprsMap: return {screen("aprs/AprsMapView.qml"), {}};
    case Route::AprsSymbolPicker:
      // The symbol list is fetched on each resolve of this route and stored by value in the
      // properties.
      return {screen("aprs/AprsSymbolPickerView.qml"), {{"symbols", aprs::commonSymbols()}}};
    // FT8 and the QSO log.
    case Route::Ft8Main: return {screen("ft8/Ft8MainView.qml"), {}};
    case Route::Ft8Settings: return {screen("ft8/Ft8SettingsView.qml"), {}};
    case Route::QsoLogList: return {screen("qso/QsoLogListView.qml"), {}};
    // SSTV and HF fax.
    case Route::SstvMain:
      // An absent preset reaches the view as an invalid QVariant rather than as a string.
      return {screen("sstv/SstvMainView.qml"),
              {{"presetModeName", route.presetModeNameVariant()}, {"autoStart", route.autoStart()}}};
    case Route::SstvSettings: return {screen("sstv/SstvSettingsView.qml"), {}};
    case Route::SstvGallery: return {screen("sstv/SstvGalleryView.qml"), {{"pickForTx", route.pickForTx()}}};
    case Route::SstvTx: return {screen("sstv/SstvTxView.qml"), {}};
    case Route::HfFax: return {screen("hffax/HfFaxView.qml"), {}};
    // The assistant.
    case Route::AiAssistant: return {screen("ai/AiAssistantView.qml"), {}};
    case Route::AiSettings: return {screen("ai/AiSettingsView.qml"), {}};
    case Route::AiHistory: return {screen("ai/AiHistoryView.qml"), {}};
    // CW practice.
    case Route::CwPractice: return {screen("cw/CwPracticeHomeView.qml"), {}};
    case Route::CwFreePractice: return {screen("cw/CwPracticeView.qml"), {}};
    case Route::CwTutorial: return {screen("cw/CwTutorialView.qml"), {}};
    case Route::CwMorseCodec: return {screen("cw/CwMorseCodecView.qml"), {}};
  }
  // Reached only with a kind value outside the enum; it opens the plain page with no title text.
  return placeholder(QString());
}

}  // namespace velkor::app
