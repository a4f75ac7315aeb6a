#pragma once
// The whole app as main() builds it, for tests that load screens: a settings file of its own,
// every warning collected, the app's objects created and installed as the shell.

#include <functional>
#include <memory>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "app/platform/user_defaults.h"
#include "app/shell/app_setup.h"
#include "app/shell/desktop_integration.h"
#include "app/shell/route_destination.h"
#include "test_support.h"

namespace velkor::test {

// Through the item tree: a Repeater's rows and a page's content are no QObject children.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  return nullptr;
}

class AppFixture {
 public:
  // Call from initTestCase: the collector goes in after QTest's own handler, so that every
  // warning passes through it. beforeApp runs once settings are fresh, before the app starts.
  void start(const std::function<void()>& beforeApp = {}) { start(false, beforeApp); }
  // As main() does on a desktop: window icon, desktop file name, the process locale.
  void startAsDesktop(const std::function<void()>& beforeApp = {}) { start(true, beforeApp); }

  void stop() {
    engine_.reset();
    objects_ = {};
  }

  // The app's window as main() loads it, shown and active (for keyboard tests); null when
  // it cannot be loaded. It lives until `stop`.
  QQuickWindow* openMainWindow() {
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->load(QUrl("qrc:/qt-project.org/imports/Velkor/shell/Main.qml"));
    auto* window =
        engine_->rootObjects().size() == 1 ? qobject_cast<QQuickWindow*>(engine_->rootObjects().at(0)) : nullptr;
    if (!window || !QTest::qWaitForWindowExposed(window)) return nullptr;
    window->requestActivate();
    return QTest::qWaitFor([window] { return window->isActive(); }) ? window : nullptr;
  }

  app::AppObjects& objects() { return objects_; }
  const QTemporaryDir& dir() const { return dir_; }

  app::Destination resolve(const app::Route& route) const {
    return app::RouteDestination::resolve(route, objects_.model.get(), objects_.location.get());
  }

  QStringList takeWarnings() { return warnings_->take(); }
  void expectNoWarnings() {
    const QStringList w = warnings_->take();
    QVERIFY2(w.isEmpty(), qPrintable(w.join("\n")));
  }

 private:
  void start(bool desktop, const std::function<void()>& beforeApp) {
    warnings_ = std::make_unique<WarningCollector>();
    enterTestMode();
    app::UserDefaults::resetStandard(dir_.filePath("settings.ini"));
    if (beforeApp) beforeApp();
    QQuickStyle::setStyle("Material");
    app::registerAppTypes();
    if (desktop) app::integrateWithDesktop();
    objects_ = app::createAppObjects({}, false);
    app::setShell(objects_.root.get());
  }

  QTemporaryDir dir_;
  std::unique_ptr<WarningCollector> warnings_;
  app::AppObjects objects_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
};

}  // namespace velkor::test
