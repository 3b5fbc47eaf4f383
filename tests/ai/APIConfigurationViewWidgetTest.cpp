/*
 * Drives the API configuration page, its add sheet and its model against an in-memory keyring and
 * in-memory settings that the fixture installs as the shared ones. A test clicks or types, lets
 * settle() carry the work to the keyring's thread and back, then compares the keyring, the stored
 * profile list, the cards and the status line. A rule that runs through the tests is that a key
 * goes to the keyring first, and the page reports success or changes the list after the answer.
 * Where the keyring is held or made to fail, the moment matters: before or after the page loads
 * its keys.
 */
#include "ai/AIModelProfileStore.h"
#include "ai/APIConfigurationModel.h"
#include "ai/APIConfigurationView.h"
#include "ai/APIKeyText.h"
#include "ai/AddCollectionModelSheet.h"
#include "ai/AddModelSheetModel.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "core/NotificationCenter.h"
#include "core/support/FileSizeLimit.h"
#include "support/LockedKeyField.h"
#include "support/TestTime.h"
#include "ui/SymbolIcons.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cerrno>

#include <gtest/gtest.h>

namespace nubo {
namespace {

CollectionAIModelProfile userProfile(const QString& id) {
    return {id, "Mine " + id, "OpenAI-compatible", "m", "wexa.collection.profile." + id,
            QStringLiteral("https://llm.example.com/v1"), {}, {}, {}};
}

class APIConfigurationViewTest : public ::testing::Test {
protected:
    // The page and its model reach settings and keyring through these shared pointers, so both
    // must be set before a test builds a view.
    APIConfigurationViewTest() {
        Defaults::setShared(&defaults);
        KeyStore::setBackend(&keyring);
    }
    ~APIConfigurationViewTest() override {
        // The shared pointers are cleared here, while the two members still exist; members are
        // destroyed after this body has run.
        KeyStore::setBackend(nullptr);
        Defaults::setShared(nullptr);
    }

    // Gives null when the profile has no card, which tests use to check that a removed one is
    // gone. Cards are deleted later through the event loop, so call settle() first.
    QFrame* card(APIConfigurationView& view, const QString& id) {
        for (auto* c : view.findChildren<QFrame*>("card"))
            if (c->property("profileId") == id) return c;
        return nullptr;
    }
    QString status(APIConfigurationView& view) {
        auto* label = view.findChild<QLabel*>("status");
        // The view is not shown in these tests, so isVisible() would be false for the label;
        // isVisibleTo() tells whether it would show along with the page. A hidden label reads as
        // an empty text.
        return label->isVisibleTo(&view) ? label->text() : QString();
    }
    // Let queued clicks run and the keyring's thread finish, then its answers and deleteLater run.
    void settle() {
        QCoreApplication::processEvents();
        KeyStore::waitForBackground();
        // Unlike a plain processEvents(), qWait also carries out deferred deletes; without it
        // replaced or removed cards could still be found.
        QTest::qWait(20);
    }

    Defaults defaults;   // in memory
    MemorySecretStore keyring;
};

TEST_F(APIConfigurationViewTest, ShowsOneCardPerProfileAndNoTrashOnTheStarter) {
    APIConfigurationView view;
    settle();   // the cards' keys arrive from the keyring
    EXPECT_EQ(view.findChildren<QFrame*>("card").size(), 9);
    EXPECT_EQ(status(view), "");
    for (auto* c : view.findChildren<QFrame*>("card")) {
        const bool starter = c->property("profileId") == CollectionAIModelProfile::starter().id;
        // Comparing the two truths checks both directions: the starter has no remove button, and a
        // card of another profile must have one.
        EXPECT_EQ(c->findChild<QToolButton*>("removeButton") == nullptr, starter)
            << c->property("profileId").toString().toStdString();
    }
    EXPECT_EQ(card(view, "anthropic-opus")->findChild<QLabel*>("tile")->property("symbol"), "sun.max.fill");
}

TEST_F(APIConfigurationViewTest, TilesDrawTheirProvidersSymbols) {
    APIConfigurationView view;
    settle();   // the cards' keys arrive from the keyring
    const auto tiles = view.findChildren<QLabel*>("tile");
    ASSERT_EQ(tiles.size(), 10);   // the header's and one per card
    for (QLabel* tile : tiles) {
        const QString symbol = tile->property("symbol").toString();
        EXPECT_FALSE(tile->text().isEmpty()) << symbol.toStdString();
        EXPECT_EQ(tile->text(), symbolGlyph(symbol)) << symbol.toStdString();
        EXPECT_EQ(tile->font().family(), symbolFont(12).family()) << symbol.toStdString();
    }
    for (auto* remove : view.findChildren<QToolButton*>("removeButton")) EXPECT_FALSE(remove->icon().isNull());
}

TEST_F(APIConfigurationViewTest, AddModelStoresProfileAndTrimmedKeyWithoutLosingOtherAdds) {
    APIConfigurationView view;
    settle();   // the cards' keys arrive from the keyring
    // Another page adds a profile while this one is open.
    auto stored = AIModelProfileStore::load();
    // Written through the store, behind the back of the open page's model. If adding saved the
    // model's own older list, this row would be lost.
    stored.append(userProfile("ELSEWHERE"));
    AIModelProfileStore::save(stored);

    QPushButton* add = nullptr;
    for (auto* b : view.findChildren<QPushButton*>()) if (b->text() == "Add model") add = b;
    QTest::mouseClick(add, Qt::LeftButton);
    auto* sheet = view.findChild<AddCollectionModelSheet*>();
    ASSERT_TRUE(sheet);
    auto* combo = sheet->findChild<QComboBox*>();
    combo->setCurrentIndex(combo->findText("Google Gemini"));
    sheet->model()->setKey("  gk-1 ");
    QPushButton* save = nullptr;
    for (auto* b : sheet->findChildren<QPushButton*>()) if (b->text() == "Save model") save = b;
    QTest::mouseClick(save, Qt::LeftButton);
    settle();

    const auto list = AIModelProfileStore::load();
    // Nine built-in rows, ELSEWHERE and the new one make 11, in the order they were added.
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(list[9].id, "ELSEWHERE");
    const auto& added = list[10];
    EXPECT_EQ(added.provider, "Google Gemini");
    EXPECT_EQ(keyring.items.value(added.keyAccount), "gk-1");
    EXPECT_EQ(status(view), "Saved Google Gemini model. It is now available in both builders.");
    EXPECT_TRUE(card(view, added.id));
    EXPECT_TRUE(card(view, "ELSEWHERE"));

    view.model()->add(userProfile("NOKEY"), "");
    EXPECT_FALSE(keyring.items.contains("wexa.collection.profile.NOKEY"));
    EXPECT_EQ(view.model()->message(), "Saved Mine NOKEY. It is now available in both builders.");
}

TEST_F(APIConfigurationViewTest, RemoveDeletesAKeyOnlyWhenNoProfileStillUsesIt) {
    keyring.items.insert("openai", "sk-shared");
    keyring.items.insert("wexa.collection.profile.U", "sk-u");
    AIModelProfileStore::save({userProfile("U")});
    APIConfigurationView view;
    settle();   // the cards' keys arrive from the keyring

    QTest::mouseClick(card(view, "openai-gpt41")->findChild<QToolButton*>("removeButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(status(view), "Removed GPT-4.1.");
    // openai-default still names this account, so removing GPT-4.1 must leave its key.
    EXPECT_EQ(keyring.items.value("openai"), "sk-shared");

    QTest::mouseClick(card(view, "U")->findChild<QToolButton*>("removeButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(status(view), "Removed Mine U.");
    EXPECT_FALSE(keyring.items.contains("wexa.collection.profile.U"));
    EXPECT_FALSE(card(view, "U"));
    for (const auto& p : AIModelProfileStore::load()) EXPECT_NE(p.id, "U");
}

TEST_F(APIConfigurationViewTest, FailedKeyRemovalIsNotReportedAsRemoved) {
    keyring.items.insert("wexa.collection.profile.U", "sk-u");
    AIModelProfileStore::save({userProfile("U")});
    APIConfigurationView view;
    settle();   // the cards' keys arrive from the keyring
    // This load puts the key in KeyStore's cache, which the last lookup needs: by then the keyring
    // fails.
    ASSERT_EQ(KeyStore::load("wexa.collection.profile.U"), QStringLiteral("sk-u"));

    keyring.failing = true;
    view.model()->remove("U");
    settle();
    EXPECT_EQ(view.model()->message(),
              "Could not remove Mine U: its API key could not be deleted from the system keyring.");
    // The key has to go before the row does. With the deletion refused, the profile stays in the
    // cards, the stored list and the model, so its key is not left behind without an owner.
    EXPECT_TRUE(card(view, "U"));
    EXPECT_EQ(AIModelProfileStore::load().front().id, "U");
    EXPECT_EQ(KeyStore::load("wexa.collection.profile.U"), QStringLiteral("sk-u"));   // cache untouched
    EXPECT_EQ(view.model()->profiles().front().id, "U");
}

TEST_F(APIConfigurationViewTest, AKeyTheKeyringRefusesIsNeverReportedAsSaved) {
    APIConfigurationView view;
    settle();   // the cards' keys arrive from the keyring
    // Set after the first settle(), so the cards load their keys normally and just the writes
    // fail.
    keyring.failing = true;
    QPushButton* add = nullptr;
    for (auto* b : view.findChildren<QPushButton*>()) if (b->text() == "Add model") add = b;
    QTest::mouseClick(add, Qt::LeftButton);
    auto* sheet = view.findChild<AddCollectionModelSheet*>();
    ASSERT_TRUE(sheet);
    QLineEdit* keyField = nullptr;
    for (auto* e : sheet->findChildren<QLineEdit*>()) if (e->placeholderText() == "Provider API key") keyField = e;
    QTest::keyClicks(keyField, "sk-typed");
    QPushButton* save = nullptr;
    for (auto* b : sheet->findChildren<QPushButton*>()) if (b->text() == "Save model") save = b;
    QTest::mouseClick(save, Qt::LeftButton);
    settle();

    const QString failure = "Not saved: the API key of OpenAI model could not be stored in the system keyring.";
    ASSERT_EQ(view.findChild<AddCollectionModelSheet*>(), sheet);   // still open for another try
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(keyField->text(), "sk-typed");
    EXPECT_EQ(sheet->findChild<QLabel*>("problem")->text(), failure);
    EXPECT_EQ(status(view), failure);
    EXPECT_EQ(AIModelProfileStore::load().size(), 9);
    EXPECT_EQ(view.findChildren<QFrame*>("card").size(), 9);

    // Typed into a card: the field keeps the text and the page says it was not stored.
    auto* cardKey = card(view, "openai-gpt41")->findChild<QLineEdit*>("keyField");
    cardKey->setFocus();
    QTest::keyClicks(cardKey, "sk-card");
    settle();
    EXPECT_EQ(cardKey->text(), "sk-card");
    EXPECT_EQ(status(view), "The API key of GPT-4.1 could not be stored in the system keyring.");
    keyring.failing = false;
    // One more character writes the field's whole text again, so sk-card, refused before, arrives
    // as part of sk-card2, and the old message goes.
    QTest::keyClicks(cardKey, "2");
    settle();
    EXPECT_EQ(keyring.items.value("openai"), "sk-card2");
    EXPECT_EQ(status(view), "");
}

TEST_F(APIConfigurationViewTest, KeyFieldSavesLiveAndSharedAccountsFollow) {
    APIConfigurationView view;
    settle();   // the cards' keys arrive from the keyring
    auto* starterKey = card(view, "openai-default")->findChild<QLineEdit*>("keyField");
    auto* gpt41Key = card(view, "openai-gpt41")->findChild<QLineEdit*>("keyField");
    starterKey->setFocus();
    // The trailing space is trimmed on the way to the keyring. Both cards name the openai account,
    // so the second field follows the first.
    QTest::keyClicks(starterKey, "sk-live ");
    settle();
    EXPECT_EQ(keyring.items.value("openai"), "sk-live");
    EXPECT_EQ(gpt41Key->text(), "sk-live");

    starterKey->selectAll();
    // Emptying the field deletes the entry instead of storing an empty key.
    QTest::keyClick(starterKey, Qt::Key_Backspace);
    settle();
    EXPECT_FALSE(keyring.items.contains("openai"));
    EXPECT_EQ(gpt41Key->text(), "");

    // A line break inside the key cannot be trimmed away, so the key is refused and setKey answers
    // false; the account stays without an entry.
    EXPECT_FALSE(view.model()->setKey(view.model()->profiles().front(), "sk\nsplit"));
    EXPECT_FALSE(keyring.items.contains("openai"));
}

// Typed quickly into a card with the keyring locked: the first key opens the
// unlock prompt and the rest wait behind it as one write. Cancelled, the page
// says so once, and only the next key typed asks again.
TEST_F(APIConfigurationViewTest, KeysTypedBehindACancelledUnlockPromptAskOnceAndAreToldOnce) {
    APIConfigurationView view;
    settle();   // the cards' keys arrive from the keyring
    auto* key = card(view, "openai-gpt41")->findChild<QLineEdit*>("keyField");
    key->setFocus();
    // Counts messageChanged, so telling the same failure twice would show as 2 even though the
    // text is the same.
    int said = 0;
    QObject::connect(view.model(), &APIConfigurationModel::messageChanged, &view, [&] { ++said; });
    test::LockedKeyField field(keyring, [&](const QString& piece) { QTest::keyClicks(key, piece); });

    // The first piece opens the prompt and the other eight characters wait behind it; after the
    // cancel they must not open a second one.
    ASSERT_TRUE(field.typeAndCancel({"s", "k-live-1"}));
    EXPECT_EQ(keyring.prompts, 1);
    EXPECT_EQ(said, 1);
    EXPECT_EQ(status(view), "The API key of GPT-4.1 could not be stored in the system keyring.");
    EXPECT_EQ(key->text(), "sk-live-1");
    EXPECT_FALSE(keyring.items.contains("openai"));

    ASSERT_TRUE(field.typeAndUnlock("2"));
    EXPECT_EQ(keyring.prompts, 2);
    // The field's full text is written, not the single character typed: sk-live-1 survived the
    // cancel, and the 2 makes it sk-live-12.
    EXPECT_EQ(keyring.items.value("openai"), "sk-live-12");
    EXPECT_EQ(status(view), "");
}

// A key typed while a locked keyring has not answered yet is kept, written,
// and shown on every card of its account.
TEST_F(APIConfigurationViewTest, AKeyTypedWhileTheStoredOneLoadsIsKept) {
    keyring.items.insert("openai", "sk-stored");
    // Held before the view exists, because building the view asks for the keys.
    keyring.hold();
    APIConfigurationView view;
    // settle() would wait for a thread that the held keyring keeps waiting. This waits until the
    // request has reached the keyring, so that the typing surely falls inside the load.
    ASSERT_TRUE(nubo::test::waitFor([&] { return keyring.waiting > 0; }, 5000));
    auto* starterKey = card(view, "openai-default")->findChild<QLineEdit*>("keyField");
    auto* gpt41Key = card(view, "openai-gpt41")->findChild<QLineEdit*>("keyField");
    EXPECT_EQ(starterKey->placeholderText(), "Loading key\u2026");
    starterKey->setFocus();
    QTest::keyClicks(starterKey, "sk-mine");
    keyring.release();
    settle();
    // sk-stored arrives after the typing and must not replace it; the other card of the account
    // shows the typed key as well.
    EXPECT_EQ(starterKey->text(), "sk-mine");
    EXPECT_EQ(gpt41Key->text(), "sk-mine");
    EXPECT_EQ(starterKey->placeholderText(), "API key");
    EXPECT_EQ(keyring.items.value("openai"), "sk-mine");
}

// "Saved" and "Removed" were said while the profile list was still to be
// written to defaults.json, and stayed when it could not be.
TEST_F(APIConfigurationViewTest, SavedAndRemovedWaitForTheSettingsFile) {
    QTemporaryDir folder;
    Defaults onDisk(folder.filePath("defaults.json"));
    Defaults::setShared(&onDisk);
    APIConfigurationModel model;
    QStringList messages;
    QObject::connect(&model, &APIConfigurationModel::messageChanged, [&] { messages << model.message(); });
    const QString notSaved = onDisk.saveFailedMessage(qt_error_string(EFBIG));
    {
        test::FileSizeLimit full(0);
        model.add(userProfile("x"), "sk-x");
        // Both failures give the same text, so they are told apart by counting: one after the add,
        // two after the remove.
        ASSERT_TRUE(test::waitFor([&] { return messages.count(notSaved) == 1; })) << model.message().toStdString();
        model.remove("x");
        ASSERT_TRUE(test::waitFor([&] { return messages.count(notSaved) == 2; })) << model.message().toStdString();
    }
    EXPECT_FALSE(messages.contains("Saved Mine x. It is now available in both builders."));
    EXPECT_FALSE(messages.contains("Removed Mine x."));
    model.add(userProfile("y"), QString());
    EXPECT_TRUE(test::waitFor([&] { return model.message() == "Saved Mine y. It is now available in both builders."; }));
    // onDisk ends with this test, so the shared pointer goes back to the fixture's defaults first.
    Defaults::setShared(&defaults);
}

TEST(APIConfigurationModel, BillingPagesAndTileSymbols) {
    // The billing page is found by part of the provider name: "my grok proxy" leads to the same
    // page as xAI.
    const std::pair<const char*, const char*> billing[] = {
        {"xAI", "https://console.x.ai/team/default/billing"},
        {"my grok proxy", "https://console.x.ai/team/default/billing"},
        {"OpenAI-compatible", "https://platform.openai.com/settings/organization/billing/overview"},
        {"Google Gemini", "https://aistudio.google.com/plan_information"},
        {"anthropic", "https://console.anthropic.com/settings/billing"},
        {"SeaArt", "https://www.seaart.ai/"},
    };
    for (const auto& [provider, url] : billing) EXPECT_EQ(APIConfigurationModel::billingURL(provider), url) << provider;

    // Tile symbols go by the exact name instead: Anthropic has its own, while anthropic in small
    // letters gets the general one.
    const std::pair<const char*, const char*> tiles[] = {
        {"Anthropic", "sun.max.fill"}, {"anthropic", "circle.hexagongrid.fill"},
        {"Google Gemini", "sparkle"}, {"google", "circle.hexagongrid.fill"}, {"OpenAI", "circle.hexagongrid.fill"}};
    for (const auto& [provider, symbol] : tiles) EXPECT_EQ(APIConfigurationModel::tileSymbol(provider), symbol) << provider;
}

TEST_F(APIConfigurationViewTest, OpenBillingAsksTheBrowserForTheProviderPage) {
    APIConfigurationView view;
    settle();   // the cards' keys arrive from the keyring
    QString opened;
    QObject observer;
    // The page asks for the address to be opened through a notification, so the test can read the
    // URL without a browser.
    NotificationCenter::shared().observe(notifications::wexaOpenAPIConfiguration, &observer,
                                         [&](const Notification& n) { opened = n.stringValue("url"); });
    QPushButton* billing = nullptr;
    for (auto* b : card(view, "xai-grok")->findChildren<QPushButton*>()) if (b->text() == "Open billing") billing = b;
    QTest::mouseClick(billing, Qt::LeftButton);
    EXPECT_TRUE(nubo::test::waitFor([&] { return !opened.isEmpty(); }, 2000));
    EXPECT_EQ(opened, "https://console.x.ai/team/default/billing");
}


// A keyring waiting for its unlock prompt keeps the sheet open with Save off;
// the page may close meanwhile, and the key it said yes to still gets its card.
TEST_F(APIConfigurationViewTest, APageClosedWhileTheKeyringWaitsStillListsTheSavedKey) {
    auto view = std::make_unique<APIConfigurationView>();
    settle();   // the cards' keys arrive from the keyring
    AddCollectionModelSheet* sheet = view->showAddSheet();
    sheet->model()->setKey("sk-late");
    QPushButton* save = nullptr;
    for (auto* b : sheet->findChildren<QPushButton*>()) if (b->text() == "Save model") save = b;
    keyring.hold();
    QTest::mouseClick(save, Qt::LeftButton);
    // settle() would wait for the held write here; handling the click's events is enough to see
    // Save switched off.
    QCoreApplication::processEvents();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(sheet->findChild<QLabel*>("problem")->text(), keySavingText);
    // Nothing is listed before the keyring says yes.
    EXPECT_EQ(AIModelProfileStore::load().size(), 9);

    // The sheet is a child of the page and goes with it, so sheet and save must not be used after
    // this.
    view.reset();
    keyring.release();
    settle();
    const auto list = AIModelProfileStore::load();
    // The list is written although no page is left to show it: 9 + 1 = 10.
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(keyring.items.value(list.back().keyAccount), "sk-late");
}

}  // namespace
}  // namespace nubo
