#include "app/AppContext.h"
#include "app/MainView.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "platform/PlatformServices.h"
#include "platform/linux/LibsecretStore.h"
#include "trigger/LiveTokens.h"
#include "trigger/NuboAppDelegate.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nubo"));
    QApplication::setOrganizationName(QStringLiteral("Nubo"));
    QApplication::setDesktopFileName(QStringLiteral("nubo"));

    nubo::LibsecretStore keyring;
    nubo::KeyStore::setBackend(&keyring);

    nubo::PlatformServices platform = nubo::createX11Platform();
    nubo::Pasteboard* pasteboard = platform.pasteboard.get();
    nubo::LiveTokens::shared().setClipboardReader([pasteboard] { return pasteboard->text(); });
    nubo::NuboAppDelegate delegate(*platform.keyTap);
    nubo::AppContext context(platform, nubo::Defaults::shared());
    nubo::MainView window(context);

    // The observer is installed before the window appears, so a desktop that
    // allows it never sees the keyboard sheet flash up at start.
    delegate.applicationDidFinishLaunching();
    window.resize(nubo::MainView::minimumWidth, nubo::MainView::minimumHeight);
    window.show();
    const int status = app.exec();
    nubo::Defaults::shared().flush();
    nubo::KeyStore::setBackend(nullptr);
    return status;
}
