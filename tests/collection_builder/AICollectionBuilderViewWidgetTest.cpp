/*
 * Drives the builder page as a user would, with clicks, typed keys, focus and resizing, and checks
 * what the widgets then show and what the model holds. The fixture shows a real view over an
 * in-memory keyring and a local provider server, and its two callbacks record what a save or a
 * publish hands over. A run goes from the create button through the model to the server's handler
 * and back as draft cards. Key reads and writes happen on a background thread, so a test that
 * depends on one waits for that thread and then lets the event loop deliver the answer.
 */
#include "collection_builder/AICollectionBuilderView.h"

#include "ai/support/FakeProviderServer.h"
#include "collection_builder/CollectionBuilderModel.h"
#include "core/Defaults.h"
#include "core/KeyStore.h"
#include "core/MemorySecretStore.h"
#include "support/ScrollVisibility.h"
#include "support/TestTime.h"
#include "ui/Theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::FakeResponse;
using test::providerServer;

// The callbacks answer at once with an empty string, which the model takes as success, so a test
// can read the counts right after the click that caused them.
class AICollectionBuilderViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        providerServer().reset();
        KeyStore::setBackend(&keyring);
        KeyStore::resetCache();
        // The key must be in the keyring before the view is built, since showing the page loads it
        // and the tests expect to start with a usable key.
        keyring.items.insert("openai", "sk-test");
        view = std::make_unique<AICollectionBuilderView>(
            new CollectionBuilderModel(
                defaults, "/tmp", [this](const QList<Clip>& clips, const QString&, const CollectionBuilderModel::Done& done) {
                    savedCount = clips.size();
                    done(QString());
                },
                [this](const QList<Clip>& clips, const QString&, const QString&, double price,
                       const CollectionBuilderModel::Done& done) {
                    publishedCount = clips.size();
                    publishedPrice = price;
                    done(QString());
                }));
        // One pixel above the width at which the side panel moves: at 1121 it stands beside the
        // content, at 1120 it no longer does.
        view->resize(1121, 900);
        view->show();
        // The stored key arrives from the keyring's thread.
        KeyStore::waitForBackground();
        // The wait only ends the background work; the answer reaches the view when the event loop
        // runs, so the two calls must stay in this order.
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The view goes first, while its keyring is still the backend, so that nothing it does on
        // closing meets a backend already taken away.
        view.reset();
        KeyStore::setBackend(nullptr);
        KeyStore::resetCache();
    }
    // Matches the whole text and skips buttons hidden within the view. Returns null when there is
    // none, which a test can use to check that a button is gone.
    QPushButton* button(const QString& text) {
        for (QPushButton* b : view->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisibleTo(view.get())) return b;
        return nullptr;
    }
    // Plays a successful run that yields the given number of drafts, named Term 1, Term 2 and so
    // on. The requested count must still be 20, because the create button is found by a text that
    // contains it. A timeout here ends only this helper, not the calling test.
    void generate(int entries) {
        QJsonArray list;
        for (int i = 1; i <= entries; ++i)
            list.append(QJsonObject{{"name", QString("Term %1").arg(i)}, {"phrase", QString("Phrase %1").arg(i)},
                                    {"sources", QJsonArray{"https://example.org/" + QString::number(i)}}});
        // The list is serialised on its own and then placed as a string inside the reply, so the
        // answer is JSON within JSON, as the model expects to unpack it.
        const QByteArray text = QJsonDocument(QJsonObject{{"shortcuts", list}}).toJson(QJsonDocument::Compact);
        providerServer().handler = [text](const test::RecordedRequest&) {
            return FakeResponse::json(QJsonDocument(QJsonObject{{"output_text", QString::fromUtf8(text)}}).toJson());
        };
        // Without a topic the create button is disabled and the click below would start nothing.
        view->model().setTopic("Research");
        button("Create collection \u00B7 20 shortcuts")->click();
        ASSERT_TRUE(nubo::test::waitFor([&] { return !view->model().busy(); }, 10000));
        QTest::qWait(20);
    }
    // What Tab reaches, in order, from the research prompt to the key field.
    QStringList tabStopsFromPromptToKey() {
        // When no prompt is found, start stays null, the loop never runs and the returned list is
        // empty.
        QWidget* start = nullptr;
        for (QWidget* w : view->findChildren<QWidget*>())
            if (w->accessibleName() == "Research prompt") start = w;
        QStringList stops;
        // The focus chain is a ring, so the walk also stops on coming back to the prompt, in case
        // the key field is never met.
        for (QWidget* w = start ? start->nextInFocusChain() : nullptr; w && w != start; w = w->nextInFocusChain()) {
            // The chain holds widgets that Tab passes over too: those without a Tab focus policy,
            // hidden ones and disabled ones are left out.
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(view.get()) || !w->isEnabled()) continue;
            stops << (w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName());
            if (w->accessibleName() == "API key") break;
        }
        return stops;
    }
    QString caption() { return view->findChild<QLabel*>("previewCaption")->text(); }

    // The defaults and the keyring are declared before the view, so they are destroyed after it
    // and outlive the model that refers to them.
    Defaults defaults;
    MemorySecretStore keyring;
    std::unique_ptr<AICollectionBuilderView> view;
    qsizetype savedCount = 0;
    qsizetype publishedCount = 0;
    // Starts below zero so that a listing published at the price 0 can be told from no publish at
    // all.
    double publishedPrice = -1;
};

TEST_F(AICollectionBuilderViewTest, TheNumberOfShortcutsReadsInTheSingularForOne) {
    auto* count = view->findChild<QSpinBox*>();
    ASSERT_TRUE(count);
    for (const auto& [value, shown] : {std::pair{1, "1 shortcut"}, std::pair{2, "2 shortcuts"}}) {
        count->setValue(value);
        EXPECT_EQ(count->text(), shown);
    }
}

TEST_F(AICollectionBuilderViewTest, SidePanelStandsBesideOnlyAboveTheBreakWidth) {
    EXPECT_TRUE(view->sidePanelBeside());
    EXPECT_EQ(view->findChild<QWidget*>("builderSidePanel")->width(), AICollectionBuilderView::sidePanelWidth);
    // Exactly the break width already counts as narrow. The panel then takes more than its fixed
    // side width, which shows that it was laid out anew and not just moved.
    view->resize(1120, 900);
    QTest::qWait(10);
    EXPECT_FALSE(view->sidePanelBeside());
    EXPECT_GT(view->findChild<QWidget*>("builderSidePanel")->width(), AICollectionBuilderView::sidePanelWidth);
}

TEST_F(AICollectionBuilderViewTest, ButtonsAndTextsFollowTheRun) {
    QPushButton* create = button("Create collection \u00B7 20 shortcuts");
    ASSERT_TRUE(create);
    EXPECT_FALSE(create->isEnabled());   // no prompt yet
    EXPECT_FALSE(button("Enhance with AI")->isEnabled());
    EXPECT_EQ(caption(), "Sample preview \u00B7 5 of 20");

    generate(7);
    EXPECT_EQ(view->findChildren<QWidget*>("draftCard").size(), 7);
    EXPECT_EQ(caption(), "Showing 5 of 7 generated");
    auto* status = view->findChild<QLabel*>("builderStatus");
    EXPECT_TRUE(status->text().startsWith("Research draft ready"));
    // The colour is read from the theme in use, so the check holds in light and dark alike; its
    // absence further down marks a failure.
    const QString secondary = Theme::of(view.get()).css(Theme::Role::SecondaryText);
    EXPECT_TRUE(status->styleSheet().contains(secondary));

    // A code typed with separators keeps letters, numbers and dots.
    QLineEdit* code = view->findChildren<QWidget*>("draftCard").first()->findChild<QLineEdit*>();
    // Selecting first makes the typing replace the generated code. The hyphen and the space are
    // dropped as they are typed, so \"Vat-Rate 2\" becomes \"VatRate2\" in the field and in the
    // model.
    code->selectAll();
    QTest::keyClicks(code, "Vat-Rate 2");
    EXPECT_EQ(code->text(), "VatRate2");
    EXPECT_EQ(view->model().drafts().first().shortcut, "VatRate2");

    // The confirmation names the number of shortcuts; Publish hands them on.
    button("Publish to Marketplace")->click();
    QMessageBox* confirm = view->publishConfirmation();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "This will package 7 shortcuts and add the listing to your Marketplace. Review the "
                               "content and price before continuing.");
    // Clicking the box's own button takes the same path as a user's answer, and the publish
    // callback has run by the time the click returns.
    for (QAbstractButton* b : confirm->buttons())
        if (b->text() == "Publish") b->click();
    EXPECT_EQ(publishedCount, 7);
    EXPECT_EQ(publishedPrice, 0.0);

    // A failure shows in the warning colour.
    providerServer().handler = [](const test::RecordedRequest&) { return FakeResponse(401, R"({"error":"Nope"})"); };
    // The count is still 20, so the button keeps its text even though seven drafts are under
    // review.
    button("Create collection \u00B7 20 shortcuts")->click();
    ASSERT_TRUE(nubo::test::waitFor([&] { return !view->model().busy(); }, 10000));
    EXPECT_EQ(status->text(), "Could not create the collection: OpenAI error: Nope");
    EXPECT_FALSE(status->styleSheet().contains(secondary));
    EXPECT_EQ(view->findChildren<QWidget*>("draftCard").size(), 7);   // the reviewed drafts stay
}

// A screen reader hears which draft each card's delete button takes away.
TEST_F(AICollectionBuilderViewTest, EachDeleteButtonNamesItsDraft) {
    generate(3);
    const QList<QWidget*> cards = view->findChildren<QWidget*>("draftCard");
    ASSERT_EQ(cards.size(), 3);
    // The cast gives both return statements the same type; a bare nullptr would not compile, as
    // the lambda's return type is deduced.
    const auto remove = [](QWidget* card) {
        for (QPushButton* b : card->findChildren<QPushButton*>())
            if (b->toolTip() == "Delete draft") return b;
        return static_cast<QPushButton*>(nullptr);
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(remove(cards[i]));
        EXPECT_EQ(remove(cards[i])->accessibleName(), QString("Delete draft Term %1").arg(i + 1));
    }
    // It follows the name as it is typed, and the code when the name is cleared.
    QLineEdit* name = cards[1]->findChildren<QLineEdit*>().value(1);
    ASSERT_TRUE(name);
    name->selectAll();
    QTest::keyClicks(name, "VAT rate");
    EXPECT_EQ(remove(cards[1])->accessibleName(), "Delete draft VAT rate");
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(remove(cards[1])->accessibleName(), "Delete draft " + view->model().drafts().value(1).shortcut);
}

// The status line stands above the drafts under review and the create button
// below them: at the window's default size a failed run scrolls it into view
// instead of failing out of sight.
TEST_F(AICollectionBuilderViewTest, ACreateErrorIsScrolledIntoView) {
    view->resize(1280, 810);
    generate(7);
    providerServer().handler = [](const test::RecordedRequest&) { return FakeResponse(401, R"({"error":"Nope"})"); };
    QPushButton* create = button("Create collection \u00B7 20 shortcuts");
    auto* status = view->findChild<QLabel*>("builderStatus");
    // Scrolling down to the button pushes the status line out of sight. The check that follows
    // makes sure of it, or the test would pass without any scrolling by the view.
    view->findChild<QScrollArea*>()->ensureWidgetVisible(create);
    ASSERT_FALSE(nubo::test::shownInItsScrollArea(status));
    create->click();
    ASSERT_TRUE(nubo::test::waitFor([&] { return !view->model().busy(); }, 10000));
    ASSERT_TRUE(status->text().startsWith("Could not create the collection"));
    // The scroll may come a little after the run ends, so it gets up to two seconds.
    EXPECT_TRUE(nubo::test::waitFor([&] { return nubo::test::shownInItsScrollArea(status); }, 2000));
}

// Tiles made while the page is shown keep their place between the ideas and the key.
TEST_F(AICollectionBuilderViewTest, ModelTilesStayInTheKeyboardOrderWhenRebuilt) {
    const QStringList before = tabStopsFromPromptToKey();
    // Only the end of the order is compared: the stops before it belong to the inputs and ideas,
    // and the size check below covers them.
    ASSERT_EQ(before.mid(before.size() - 3), QStringList({"GPT-4.1 Mini", "Add model", "API key"}));
    view->model().addModel({"x", "Custom x", "OpenAI", "model-x", "acc-x", std::nullopt, {}, {}, {}}, "");
    QCoreApplication::processEvents();
    const QStringList after = tabStopsFromPromptToKey();
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.mid(after.size() - 4), QStringList({"GPT-4.1 Mini", "Custom x", "Add model", "API key"}));
}

// A key typed while the stored one is still on its way is the key: the late
// answer neither replaces nor blanks it.
TEST_F(AICollectionBuilderViewTest, AKeyTypedWhileTheStoredOneLoadsIsKept) {
    // With the cache emptied and the keyring held, selecting the profile again has to ask the
    // keyring and stays without an answer until release().
    KeyStore::resetCache();
    keyring.hold();
    view->model().selectProfile(view->model().profiles().first());
    QLineEdit* key = nullptr;
    for (QLineEdit* edit : view->findChildren<QLineEdit*>())
        if (edit->accessibleName() == "API key") key = edit;
    ASSERT_TRUE(key);
    EXPECT_EQ(key->placeholderText(), "Loading key\u2026");
    EXPECT_TRUE(key->isEnabled());
    QTest::keyClicks(key, "sk-mine");
    keyring.release();
    KeyStore::waitForBackground();
    // Here the late answer \"sk-test\" reaches the view; checking before this line would prove
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(key->text(), "sk-mine");
    EXPECT_EQ(view->model().apiKey(), "sk-mine");
    view->model().setTopic("Research");
    EXPECT_TRUE(button("Create collection \u00B7 20 shortcuts")->isEnabled());
}

TEST_F(AICollectionBuilderViewTest, ReviewSavesAndDiscards) {
    generate(3);
    button("Add to My Shortcuts")->click();
    EXPECT_EQ(savedCount, 3);
    // Saving leaves the drafts under review, so the discard button is still there to click
    // afterwards.
    button("Discard drafts")->click();
    QTest::qWait(20);
    EXPECT_TRUE(view->findChildren<QWidget*>("draftCard").isEmpty());
    EXPECT_FALSE(button("Add to My Shortcuts"));
    EXPECT_EQ(caption(), "Sample preview \u00B7 5 of 20");
}

// Leaving the page (a sign-out leaves it too) right after typing a key hands it to the keyring.
TEST_F(AICollectionBuilderViewTest, LeavingThePageWritesTheKeyTypedLast) {
    QLineEdit* key = nullptr;
    for (QLineEdit* edit : view->findChildren<QLineEdit*>())
        if (edit->accessibleName() == "API key") key = edit;
    ASSERT_TRUE(key);
    // A widget gets keyboard focus only in the active window, and without focus there would be no
    // field to leave when the page hides.
    QApplication::setActiveWindow(view.get());
    key->setFocus();
    key->selectAll();
    QTest::keyClicks(key, "sk-left");
    // Hiding comes straight after the last keystroke, with no wait for the delayed write, so the
    // key can only arrive if leaving the page stores it.
    view->hide();
    KeyStore::waitForBackground();
    EXPECT_EQ(keyring.items.value("openai"), "sk-left");
}

}  // namespace
}  // namespace nubo
