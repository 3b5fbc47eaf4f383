#include "app/MainView.h"
#include "platform/PlatformServices.h"
#include "trigger/NuboAppDelegate.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nubo"));
    QApplication::setOrganizationName(QStringLiteral("Nubo"));
    QApplication::setDesktopFileName(QStringLiteral("nubo"));

    nubo::PlatformServices platform = nubo::createX11Platform();
    nubo::MainView window;
    nubo::NuboAppDelegate delegate(*platform.keyTap);

    window.resize(nubo::MainView::minimumWidth, nubo::MainView::minimumHeight);
    window.show();
    QTimer::singleShot(0, &delegate, &nubo::NuboAppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
