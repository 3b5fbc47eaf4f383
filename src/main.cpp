#include "app/AppContext.h"
#include "app/MainView.h"
#include "app/WindowPlacement.h"
#include "app/QuitSequence.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/TrayIcon.h"
#include "core/AtomicFile.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/WorkerPool.h"
#include "platform/PlatformServices.h"
#include "platform/linux/CursorThemeFolders.h"
#include "platform/linux/LibsecretStore.h"
#include "trigger/LiveTokens.h"
#include "trigger/NuboAppDelegate.h"
#include "ui/AccessibleControls.h"
#include "ui/BundledIcons.h"
#include "ui/ManyLineBoxes.h"
#include "ui/PlainTextLabels.h"
#include "ui/DeleteOutsideLoops.h"
#include "ui/MediaFramework.h"
#include "ui/ReturnPresses.h"
#include "ui/ScreenSizedToolTips.h"
#include "ui/WheelGuard.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

int main(int argc, char** argv) {
    // The web engine's sandbox refuses to start as root and takes the whole
    // process down with it at the first page; as root it runs without it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    nubo::keepCursorThemesReadable();
    QApplication app(argc, argv);
    // Before the accessibility bridge first asks for the application object.
    nubo::installAccessibleControls();
    // Before the first widget is polished: value controls no longer take the wheel's focus.
    nubo::installWheelGuard();
    nubo::installManyLineBoxes();
    nubo::installReturnPresses();
    // Before the first label is given a text: names and titles from outside are shown as written.
    nubo::installPlainTextLabels();
    // Before the first tool tip: a stranger's long text never runs off the screen.
    nubo::installScreenSizedToolTips();
    // Before the first window: Qt draws its own icons from the bundle, never the desktop's pictures.
    nubo::installBundledIcons();
    QApplication::setApplicationName(QStringLiteral("Nubo"));
    QApplication::setOrganizationName(QStringLiteral("Nubo"));
    QApplication::setDesktopFileName(QStringLiteral("nubo"));
    // Expansion goes on with the window closed; the tray menu, Control+Q in the
    // window or a logout end the event loop, and the quit sequence follows.
    QApplication::setQuitOnLastWindowClosed(false);
    nubo::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &nubo::QuitSignals::received, &app, [] { QCoreApplication::exit(0); });

    // Before anything grabs keys or reads the profile: a second start only
    // brings the running window forward.
    nubo::SingleInstance instance(nubo::DB::defaultDataFolder());
    switch (instance.claim()) {
    case nubo::SingleInstance::Claim::First: break;
    case nubo::SingleInstance::Claim::HandedOver: return 0;
    case nubo::SingleInstance::Claim::Failed:
    case nubo::SingleInstance::Claim::DataInUse:
    case nubo::SingleInstance::Claim::DataUnusable:
        std::fprintf(stderr, "%s\n", qPrintable(instance.message()));
        QMessageBox::warning(nullptr, QStringLiteral("Nubo"), instance.message());
        return 1;
    }

    // A new home's first start of the media framework scans every plugin for
    // seconds: begun now beside the window, it has mostly ended before a page
    // plays media, and such a page waits for it without holding the window.
    nubo::MediaFramework::startInBackground();

    nubo::LibsecretStore keyring;
    nubo::KeyStore::setBackend(&keyring);

    nubo::PlatformServices platform = nubo::createX11Platform();
    nubo::Pasteboard* pasteboard = platform.pasteboard.get();
    nubo::LiveTokens::shared().setClipboardReader([pasteboard] { return pasteboard->text(); });
    auto context = std::make_unique<nubo::AppContext>(platform, nubo::Defaults::shared());
    auto window = std::make_unique<nubo::MainView>(*context);
    nubo::QuitSequence quit(nubo::Defaults::shared(), context->db(), &context->marketplace());

    // The observer is installed before the window appears, so a desktop that
    // allows it never sees the keyboard sheet flash up at start.
    context->delegate().applicationDidFinishLaunching();
    window->placement().restore();
    window->show();
    const auto bringBack = [view = window.get()] {
        if (view->isMinimized()) view->setWindowState(view->windowState() & ~Qt::WindowMinimized);
        view->bringForward();
    };
    QObject::connect(&instance, &nubo::SingleInstance::activationRequested, window.get(), bringBack);
    auto tray = std::make_unique<nubo::TrayIcon>(window.get());
    QObject::connect(tray.get(), &nubo::TrayIcon::openRequested, window.get(), bringBack);
    QObject::connect(tray.get(), &nubo::TrayIcon::quitRequested, &app, [] { QCoreApplication::exit(0); });
    const int status = [&app] {
        const nubo::ApplicationLoopMark running;
        return app.exec();
    }();
    const bool keyringDone = quit.finish([&] {
        tray.reset();
        window.reset();
        context.reset();
        // The notes of unfinished files that went land: a clean quit leaves none.
        nubo::AtomicFile::noteUnfinishedIn({});
    });
    // A keyring call did not end even when dismissed, or work on another
    // thread did not end in time: everything is written, nothing waits for it.
    if (!keyringDone || !nubo::endPoolsWithin(nubo::QuitSequence::poolsBoundMs)) std::_Exit(status);
    nubo::KeyStore::setBackend(nullptr);
    return status;
}
