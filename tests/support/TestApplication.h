#pragma once

#include "app/AppContext.h"
#include "app/KeyboardPermissionSetupView.h"
#include "app/MainView.h"
#include "app/RegularWorkspace.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/ProfileActivation.h"
#include "core/WexaAccountStore.h"
#include "platform/PlatformServices.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakePlatform.h"
#include "support/TestTime.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace nubo::test {

// The real application context over in-memory settings and keyring, a
// temporary data folder and fake desktop services, with its main window
// (never shown unless a test shows it, so no picker exists by default).
struct TestApplication {
    // `settingsOnDisk`: the settings are kept in defaults.json in the data folder.
    explicit TestApplication(bool withWindow = true, bool settingsOnDisk = false)
        : defaults(settingsOnDisk ? data.filePath(QStringLiteral("defaults.json")) : QString()) {
        platform.keyTap = std::make_unique<FakeKeyTap>();
        platform.keySender = std::make_unique<RecordingKeySender>();
        platform.workspace = std::make_unique<FakeWorkspace>();
        platform.pasteboard = std::make_unique<MemoryPasteboard>();
        qputenv("NUBO_DATA_DIR", data.path().toUtf8());
        // The installed applications become shortcuts after a sign-in: only the
        // ones a test puts here, not the machine's.
        qputenv("XDG_DATA_HOME", (data.path() + "/share").toUtf8());
        qputenv("XDG_DATA_DIRS", (data.path() + "/system-share").toUtf8());
        // Signing in seeds portraits whose pictures would come from the public
        // encyclopedia; tests never reach it (a closed local port refuses at once).
        if (!qEnvironmentVariableIsSet("NUBO_ENCYCLOPEDIA_BASE_URL"))
            qputenv("NUBO_ENCYCLOPEDIA_BASE_URL", "http://127.0.0.1:9");
        Defaults::setShared(&defaults);
        KeyStore::setBackend(&keyring);
        app = std::make_unique<AppContext>(platform, defaults);
        if (withWindow) view = std::make_unique<MainView>(*app);
    }
    ~TestApplication() {
        view.reset();
        app.reset();
        KeyStore::setBackend(nullptr);
        Defaults::setShared(nullptr);
    }

    // Registers `name` and waits until the profile has loaded behind the window.
    void signIn(const char* name = "alice") {
        ASSERT_TRUE(app->account().registerAccount(QString::fromLatin1(name), QStringLiteral("password1")));
        // The window opens the profile; until then the store may still count as
        // loaded with the folder it had before.
        const QString slug = wexaProfileSlug(QString::fromLatin1(name));
        if (view) ASSERT_TRUE(nubo::test::waitFor([&] { return app->db().dir().endsWith(slug); }, 5000));
        waitUntilLoaded();
    }
    // Puts away the keyboard permission sheet a sign-in opens over the window
    // (the fake key tap is not trusted), as a user would before using what is
    // behind it: nothing behind a sheet takes a press, a screen reader's included.
    void closeKeyboardSheet() {
        if (view)
            for (QDialog* sheet : view->findChildren<KeyboardPermissionSetupView*>()) sheet->close();
    }
    void waitUntilLoaded() { ASSERT_TRUE(nubo::test::waitFor([this] { return app->db().isLoaded(); }, 5000)); }

    // The current section's own widget of type T, under its hero if it has one.
    template <typename T>
    T* page() const {
        auto* workspace = view ? view->findChild<RegularWorkspace*>() : nullptr;
        QWidget* shown = workspace ? workspace->page() : nullptr;
        if (auto* own = qobject_cast<T*>(shown)) return own;
        return shown ? shown->findChild<T*>() : nullptr;
    }

    QTemporaryDir data;
    Defaults defaults;
    MemorySecretStore keyring;
    PlatformServices platform;
    std::unique_ptr<AppContext> app;
    std::unique_ptr<MainView> view;
};

}  // namespace nubo::test
