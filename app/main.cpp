// The Velkor desktop application.
#include "app/platform/background_reminder_scheduler.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velkor"));
    QGuiApplication::setOrganizationName(QStringLiteral("Velkor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velkor"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VELKOR_APP_VERSION));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    using namespace velkor::app;
    // Re-posting of stored reminders is registered before the window exists.
    BackgroundReminderScheduler::shared().registerTask();

    registerAppTypes();
    AppObjects objects = createAppObjects(QGuiApplication::arguments(), true);
    setShell(objects.root.get());

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velkor/shell/Main.qml")));

    // For start-up measurements (tools/measure_startup.sh): leave once the first frame is shown.
    if (qEnvironmentVariableIsSet("VELKOR_QUIT_AFTER_FIRST_FRAME") && !engine.rootObjects().isEmpty()) {
        if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first()))
            QObject::connect(window, &QQuickWindow::frameSwapped, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);
    }
    return app.exec();
}
