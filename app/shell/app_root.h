#pragma once
// The top of the app: owns the window's tracker, location provider and the three tabs'
// navigation paths; puts the window's station into the tracker, runs the first-appearance
// steps, hands each location fix to the station (which moves unless a station typed by hand
// holds and the user did not ask for the fix), reacts to the app going to the background and
// coming back, and runs the "-smoke…" launch-argument scenario. QML reaches it as the `Shell`
// singleton.
//
// Features that must act on these moments connect to `firstAppeared`, `enteredBackground`
// and `becameActive`; a feature that opens screens for the user (the assistant) calls
// `appendHomeRoute`, which pushes onto the home tab whichever tab is showing.

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/shell/navigation_path.h"
#include "app/shell/route.h"

class QGeoCoordinate;
class QJSEngine;
class QQmlEngine;

namespace velkor::app {

class BackgroundReminderScheduler;
class LocationProvider;
class PrivacyConsentStore;
class StationStore;
class TrackerModel;

class AppRoot : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Shell)
  QML_SINGLETON
  Q_PROPERTY(QObject* model READ modelObject CONSTANT)
  Q_PROPERTY(QObject* location READ locationObject CONSTANT)
  Q_PROPERTY(velkor::app::NavigationPath* homePath READ homePath CONSTANT)
  Q_PROPERTY(velkor::app::NavigationPath* toolsPath READ toolsPath CONSTANT)
  Q_PROPERTY(velkor::app::NavigationPath* settingsPath READ settingsPath CONSTANT)

 public:
  enum class Phase { Active, Inactive, Background };

  // The tracker computes for `station`, which starts at the station typed by hand in an
  // earlier run; `station` outlives the tracker.
  AppRoot(TrackerModel& model, LocationProvider& location, PrivacyConsentStore& consent,
          BackgroundReminderScheduler& scheduler, StationStore& station, QStringList arguments,
          QObject* parent = nullptr);
  // The QML singleton `Shell`: the window's root as set by setShell, owned by C++.
  static AppRoot* create(QQmlEngine*, QJSEngine*);

  TrackerModel& model() { return model_; }
  LocationProvider& location() { return location_; }
  QObject* modelObject() const;
  QObject* locationObject() const;
  NavigationPath* homePath() { return &homePath_; }
  NavigationPath* toolsPath() { return &toolsPath_; }
  NavigationPath* settingsPath() { return &settingsPath_; }

  // The screen of a route: {"url": …, "properties": {…}}.
  Q_INVOKABLE QVariantMap destination(const QVariant& route) const;
  // Called by the window once it is shown (again on every later showing).
  Q_INVOKABLE void firstAppearance();
  // The consent screen's agree action.
  Q_INVOKABLE void agreeToPrivacy(bool aprsPublic);
  void appendHomeRoute(const Route& route) { homePath_.append(route); }
  void handlePhase(Phase phase);
  // Tests shorten the scenario's 10 s and 2 s waits.
  void setScenarioDelays(int manageMs, int detailMs);

 signals:
  void firstAppeared();
  void enteredBackground(qint64 atMs);
  void becameActive();

 private:
  void onLocationFix(const QGeoCoordinate& fix);
  void runLaunchScenario();

  TrackerModel& model_;
  LocationProvider& location_;
  PrivacyConsentStore& consent_;
  BackgroundReminderScheduler& scheduler_;
  StationStore& station_;
  QStringList arguments_;
  NavigationPath homePath_;
  NavigationPath toolsPath_;
  NavigationPath settingsPath_;
  int manageDelayMs_ = 10000;
  int detailDelayMs_ = 2000;
};

}  // namespace velkor::app
