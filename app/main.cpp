// The Velkor desktop application.
#include "app/platform/background_reminder_scheduler.h"
#include "app/platform/user_defaults.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/desktop_integration.h"
#include "app/shell/window_placement.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    using namespace velkor::app;
    registerAppTypes();
    integrateWithDesktop();
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // Re-posting of stored reminders is registered before the window exists.
    BackgroundReminderScheduler::shared().registerTask();

    AppObjects objects = createAppObjects(QGuiApplication::arguments(), true);
    setShell(objects.root.get());

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velkor/shell/Main.qml")));
    // The window is shown once the event loop runs: placed before that, it never jumps.
    if (!engine.rootObjects().isEmpty())
        WindowPlacement::attach(qobject_cast<QQuickWindow*>(engine.rootObjects().first()), UserDefaults::standard());

    // For start-up measurements (tools/measure_startup.sh): leave once the first frame is shown.
    if (qEnvironmentVariableIsSet("VELKOR_QUIT_AFTER_FIRST_FRAME") && !engine.rootObjects().isEmpty()) {
        if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first()))
            QObject::connect(window, &QQuickWindow::frameSwapped, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);
    }
    return app.exec();
}
