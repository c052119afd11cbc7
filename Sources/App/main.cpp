#include "Platform/AppIdentity.h"
#include "UI/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppIdentity::name());
    QApplication::setApplicationDisplayName(AppIdentity::displayName());
    QApplication::setApplicationVersion(AppIdentity::version());
    QApplication::setOrganizationName(AppIdentity::settingsOrganization());

    MainWindow window;
    window.show();
    return QApplication::exec();
}
