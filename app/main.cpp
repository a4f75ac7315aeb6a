// The Velkor desktop application.
#include <cstdio>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>

#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/user_defaults.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/desktop_integration.h"
#include "app/shell/single_instance.h"
#include "app/shell/window_placement.h"

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  using namespace velkor::app;
  integrateWithDesktop();  // first: the program's names make the data folder's path

  // One process per data folder: a second one would overwrite the first one's saves.
  SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  QString why;
  switch (instance.claim(&why)) {
    case SingleInstance::Claim::HandedOver: return 0;
    case SingleInstance::Claim::Unreachable:
      std::fprintf(stderr, "%s\n", qUtf8Printable(QStringLiteral("Velkor 未启动：") + why));
      return 1;
    case SingleInstance::Claim::First: break;
  }

  registerAppTypes();
  QQuickStyle::setStyle(QStringLiteral("Material"));

  // Re-posting of stored reminders is registered before the window exists.
  BackgroundReminderScheduler::shared().registerTask();

  AppObjects objects = createAppObjects(QGuiApplication::arguments(), true);
  setShell(objects.root.get());

  QQmlApplicationEngine engine;
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
      Qt::QueuedConnection);
  engine.load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velkor/shell/Main.qml")));
  QObject::connect(&instance, &SingleInstance::activationRequested, &engine, [&engine] {
    if (engine.rootObjects().isEmpty()) return;
    if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first())) {
      window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
      window->show();
      window->raise();
      window->requestActivate();
    }
  });
  // The window is shown once the event loop runs: placed before that, it never jumps.
  if (!engine.rootObjects().isEmpty())
    WindowPlacement::attach(qobject_cast<QQuickWindow*>(engine.rootObjects().first()), UserDefaults::standard());

  // For start-up measurements (tools/measure_startup.sh): leave once the first frame is shown.
  if (qEnvironmentVariableIsSet("VELKOR_QUIT_AFTER_FIRST_FRAME") && !engine.rootObjects().isEmpty()) {
    if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first()))
      QObject::connect(window, &QQuickWindow::frameSwapped, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  }
  return app.exec();
}
