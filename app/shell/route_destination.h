#pragma once
// Maps each route to the one screen that shows it: the QML file and the initial
// properties the screen is built with. Screens of features that are not in the app yet
// open a plain page with the screen's title; a feature replaces its rows here when it lands.

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "app/shell/route.h"

class QObject;

namespace velkor::app {

struct Destination {
  QUrl url;
  QVariantMap properties;
  bool placeholder = false;
};

class RouteDestination {
 public:
  // `model` is the window's tracker, `location` its location provider.
  static Destination resolve(const Route& route, QObject* model, QObject* location);
};

}  // namespace velkor::app
