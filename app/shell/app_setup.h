#pragma once
// Wiring shared by the executable and the tests: the QML resource, the QML-visible types
// and singletons, and the window's long-lived objects.

#include <memory>

#include <QStringList>

#include "app/ai/ai_screen.h"
#include "app/shell/route.h"

class QQmlEngine;

namespace velkor::app {

class AppRoot;
class LocationProvider;
class StationStore;
class TrackerModel;

// Registers the resource and every QML type once per process. The singletons are the
// process-wide stores; `Shell` is whatever `setShell` last set.
void registerAppTypes();
void setShell(AppRoot* shell);

// The window's objects, created the way the app creates them.
struct AppObjects {
  // Over the standard settings; outlives the tracker, which computes for it.
  std::unique_ptr<StationStore> station;
  std::unique_ptr<TrackerModel> model;
  std::unique_ptr<LocationProvider> location;
  std::unique_ptr<AppRoot> root;
  AppObjects() = default;
  AppObjects(AppObjects&&) = default;
  AppObjects& operator=(AppObjects&&) = default;
  ~AppObjects();
};
AppObjects createAppObjects(const QStringList& arguments, bool useSystemLocation);

// Where the assistant's `open_screen` lands: pushed onto the home tab.
Route routeFor(AiScreen screen);

}  // namespace velkor::app
