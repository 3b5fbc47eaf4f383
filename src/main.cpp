#include "app/MainView.h"
#include "app/SingleInstance.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "platform/PlatformServices.h"
#include "platform/linux/LibsecretStore.h"
#include "trigger/LiveTokens.h"
#include "trigger/NuboAppDelegate.h"
#include "trigger/WindowState.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nubo"));
    QApplication::setOrganizationName(QStringLiteral("Nubo"));
    QApplication::setDesktopFileName(QStringLiteral("nubo"));

    // Before anything grabs keys or reads the profile: a second start only
    // brings the running window forward.
    nubo::SingleInstance instance;
    switch (instance.claim()) {
    case nubo::SingleInstance::Claim::First: break;
    case nubo::SingleInstance::Claim::HandedOver: return 0;
    case nubo::SingleInstance::Claim::Failed:
        std::fputs("Nubo is already running but does not answer.\n", stderr);
        return 1;
    }

    nubo::LibsecretStore keyring;
    nubo::KeyStore::setBackend(&keyring);

    nubo::PlatformServices platform = nubo::createX11Platform();
    nubo::Pasteboard* pasteboard = platform.pasteboard.get();
    nubo::LiveTokens::shared().setClipboardReader([pasteboard] { return pasteboard->text(); });
    nubo::NuboAppDelegate delegate(*platform.keyTap);
    nubo::MainView window(platform);

    window.resize(nubo::MainView::minimumWidth, nubo::MainView::minimumHeight);
    window.show();
    QObject::connect(&instance, &nubo::SingleInstance::activationRequested, &window, [&window] {
        if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.state().activateSelf();
    });
    QTimer::singleShot(0, &delegate, &nubo::NuboAppDelegate::applicationDidFinishLaunching);
    const int status = app.exec();
    nubo::Defaults::shared().flush();
    nubo::KeyStore::setBackend(nullptr);
    return status;
}
