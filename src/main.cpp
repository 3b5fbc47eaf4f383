#include "app/AppContext.h"
#include "app/MainView.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "platform/PlatformServices.h"
#include "platform/linux/LibsecretStore.h"
#include "trigger/LiveTokens.h"
#include "trigger/NuboAppDelegate.h"

#include <QApplication>
#include <QTimer>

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

    window.resize(nubo::MainView::minimumWidth, nubo::MainView::minimumHeight);
    window.show();
    QTimer::singleShot(0, &delegate, &nubo::NuboAppDelegate::applicationDidFinishLaunching);
    const int status = app.exec();
    nubo::Defaults::shared().flush();
    nubo::KeyStore::setBackend(nullptr);
    return status;
}
