/*
 * Starts the application: sets the names and version Qt uses for settings and titles, installs the
 * main window's snapshot, builds the session controller from production services with the real
 * clock, and keeps the translation binder's language pair in step with the controller.
 */
#include "App/ProductionSessionServices.h"
#include "App/SessionController.h"
#include "Platform/AppIdentity.h"
#include "Platform/RealClock.h"
#include "Platform/Settings.h"
#include "Translate/TranslationTaskBinder.h"
#include "UI/MainWindow.h"
#include "UI/WidgetMainWindowSnapshot.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppIdentity::name());
    QApplication::setApplicationDisplayName(AppIdentity::displayName());
    QApplication::setApplicationVersion(AppIdentity::version());
    QApplication::setOrganizationName(AppIdentity::settingsOrganization());
    MainWindowSnapshot::setShared(std::make_unique<WidgetMainWindowSnapshot>());

    Settings settings;
    SessionController controller(productionSessionServices(RealClock::shared(), settings));
    TranslationTaskBinder binder(*controller.translator());
    QObject::connect(&controller, &SessionController::translationConfigChanged, &binder,
                     [&] { binder.setConfiguration(controller.translationConfig()); });
    // The connection covers only later changes; this call hands over the pair the controller
    // already has at startup.
    binder.setConfiguration(controller.translationConfig());
    MainWindow window;
    window.show();
    return QApplication::exec();
}
