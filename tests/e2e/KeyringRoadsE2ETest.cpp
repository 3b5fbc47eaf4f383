#include "browser/BrowserPrivateVault.h"
#include "browser/WexaBrowserTabs.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/WexaAccountStore.h"
#include "support/DesktopKeyring.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace nubo;

// The keyring is locked and an action waits for its unlock prompt while the
// Bill editor opens and asks for its key; the user cancels the prompt once.
// Private mode's setup and a new account each go through the keyring's one
// queue: the editor's read takes the cancelled answer, so the user meets one
// prompt, and nothing of the action is left in the keyring.
TEST(KeyringRoads, AnActionOnALockedKeyringMeetsOnePromptAndLeavesNothingHalfMade) {
    struct Road {
        const char* name;
        // Starts the action; `answered` runs once it has its answer.
        std::function<void(Defaults&, QObject& context, std::function<void()> answered)> start;
        QStringList accounts;   // what the action would store
    };
    const Road roads[] = {
        {"Browser, Private, Create passcode",
         [](Defaults& settings, QObject& context, std::function<void()> answered) {
             auto* tabs = new WexaBrowserTabs(settings, &context);
             tabs->unlockPrivateModeInBackground("123456", QString("123456"), &context,
                                                 [tabs, answered](const BrowserPrivateVault::Opened& opened) {
                                                     EXPECT_EQ(opened.outcome, BrowserPrivateVault::Outcome::KeyringUnreadable);
                                                     EXPECT_FALSE(tabs->isPrivateMode());
                                                     answered();
                                                 });
         },
         {BrowserPrivateVault::pinAccount, BrowserPrivateVault::keyAccount}},
        {"Create local account",
         [](Defaults& settings, QObject& context, std::function<void()> answered) {
             auto* account = new WexaAccountStore(settings, &context);
             QObject::connect(account, &WexaAccountStore::attemptFinished, &context, [answered](bool signedIn) {
                 EXPECT_FALSE(signedIn);
                 answered();
             });
             account->startRegistration("ann", "correct horse");
         },
         {WexaAccountStore::accountName("ann")}},
    };
    const QString editorKey = QStringLiteral("e2e.bill-editor-key");
    {
        LibsecretStore unlocked;
        ASSERT_EQ(unlocked.write(editorKey, "sk-bill"), SecretStore::Status::Ok);
    }
    ASSERT_TRUE(test::lockKeyring());

    for (const Road& road : roads) {
        test::HeldKeyring keyring;
        KeyStore::setBackend(&keyring);
        Defaults settings;
        {
            QObject context;
            bool answered = false;
            road.start(settings, context, [&] { answered = true; });
            ASSERT_TRUE(test::waitFor([&] { return keyring.waiting.load(); })) << road.name;
            std::optional<KeyStore::Lookup> editor;
            KeyStore::lookupLater(editorKey, nullptr, [&](const KeyStore::Lookup& found) { editor = found; });
            keyring.let();
            ASSERT_TRUE(test::waitFor([&] { return answered && editor; }, 15000)) << road.name;
            EXPECT_EQ(editor->status, SecretStore::Status::Error) << road.name;
            EXPECT_EQ(keyring.failures, 1) << road.name << ": one prompt per action";
        }
        KeyStore::setBackend(nullptr);
        for (const QString& account : road.accounts) EXPECT_EQ(test::itemCount(account), 0) << road.name;
        EXPECT_EQ(test::itemCount(editorKey), 1) << road.name;
    }
}
