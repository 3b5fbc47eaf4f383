// The pages of "Live & dynamic", "Sound & media" and "Shortcut ideas", and the
// default shortcuts a profile gets at sign-in, over the real application context.
#include "app/AppContext.h"
#include "app/sections/AppBuilderSection.h"
#include "builder/home/AIBuildersWorkspace.h"
#include "builder/home/BuilderAppRegistry.h"
#include "collection_builder/AICollectionBuilderView.h"
#include "collection_builder/CollectionBuilderModel.h"
#include "core/BuilderSettings.h"
#include "core/ReasonText.h"
#include "marketplace/MarketplaceStore.h"
#include "core/support/FileSizeLimit.h"
#include "app/SidebarModel.h"
#include "app/pages/LiveWorkspacePage.h"
#include "app/pages/MediaCard.h"
#include "app/pages/MediaWorkspacePage.h"
#include "app/pages/ShortcutIdeas.h"
#include "app/pages/ShortcutIdeasPage.h"
#include "apps/media/MediaPreview.h"
#include "core/DB.h"
#include "core/DefaultShortcuts.h"
#include "core/WexaAccountStore.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutRow.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "transfer/BulkMediaSheet.h"
#include "trigger/TriggerContext.h"
#include "ui/EmptyStateView.h"
#include "ui/SymbolIcons.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <cerrno>
#include <memory>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Gives each test its own application and window. A test usually calls open(), acts through a
// button or the context, and reads keys(), countLine() or the notice. After a change that filters
// the list again, settle() must run before the page is read.
class ContentPages : public ::testing::Test, protected test::TestApplication {
protected:
    DB& db() { return app->db(); }

    // Signs in, replaces the profile's shortcuts with `clips` and opens `section`
    // once the visible list has caught up.
    void open(const QString& section, QList<Clip> clips) {
        // Signing in adds the default shortcuts, so the clips are replaced afterwards; in the
        // other order the defaults would be mixed into every count.
        signIn();
        db().setClips(std::move(clips));
        app->navigation().setSection(section);
        settle();
    }
    // The visible list is filtered in the background.
    void settle() {
        // The spy is connected before the refresh, so a signal sent during the call is counted as
        // well. Waiting alone would miss it and run into the timeout.
        QSignalSpy applied(&app->shortcutList(), &ShortcutListModel::visibleClipsChanged);
        app->shortcutList().refreshVisibleClips();
        ASSERT_TRUE(applied.count() > 0 || applied.wait(nubo::test::scaledMs(3000)));
        QCoreApplication::processEvents();
    }
    // Searches by accessible name, not by the text on the button. isVisibleTo() asks whether the
    // button would show if the window did, so hidden buttons are passed over and the result is
    // null when nothing matches.
    QAbstractButton* button(const QString& name) {
        for (QAbstractButton* b : view->findChildren<QAbstractButton*>())
            if (b->accessibleName() == name && b->isVisibleTo(view.get())) return b;
        return nullptr;
    }
    // Without a count line the result is an empty string, so a missing page fails the comparison
    // instead of crashing the test.
    QString countLine() {
        auto* label = view->findChild<QLabel*>(QStringLiteral("countLine"));
        return label ? label->text() : QString();
    }
    QStringList keys() {
        QStringList out;
        for (const Clip& clip : db().clips()) out << clip.key;
        return out;
    }
};

// The name is the key without its first character: "/deck" gives "deck". Passing "" as the group
// makes a clip outside any collection.
Clip withFiles(const char* key, QStringList files, const char* group = "Sound & media") {
    return Clip{.key = key, .name = QString::fromLatin1(key).mid(1), .group = group, .files = std::move(files)};
}

}  // namespace

TEST_F(ContentPages, SigningInAddsTheDefaultShortcutsOnceAndBringsBackADeletedOne) {
    signIn("ann");
    // The list after the first sign-in is the baseline for the second one, which must end with the
    // same number of shortcuts.
    const QStringList first = keys();
    for (const char* code : {"/google.web", "/chatgpt.ai", "/einstein.media", "/nubo"})
        EXPECT_TRUE(first.contains(code)) << code;
    for (const QString& name : defaultShortcuts::collections()) EXPECT_TRUE(db().collections().contains(name));
    const Clip& launch = *std::find_if(db().clips().cbegin(), db().clips().cend(),
                                       [](const Clip& c) { return c.key == "/nubo"; });
    EXPECT_EQ(launch.name, "Open Nubo");
    EXPECT_TRUE(launch.appPath && !launch.appPath->isEmpty());

    // The user deletes a link; the next sign-in brings it back and adds nothing else.
    QList<Clip> without = db().clips();
    without.removeIf([](const Clip& c) { return c.key == "/reddit.web"; });
    db().setClips(without);
    // The defaults are added at sign-in, so the same account has to leave and return. The list is
    // compared only after loading has finished.
    app->account().signOut();
    ASSERT_TRUE(app->account().signIn("ann", "password1"));
    waitUntilLoaded();
    // An equal size together with the returned "/reddit.web" means nothing else was added; the
    // count of "/google.web" would reveal a duplicate.
    EXPECT_EQ(keys().size(), first.size());
    EXPECT_TRUE(keys().contains("/reddit.web"));
    EXPECT_EQ(keys().count("/google.web"), 1);
}

TEST_F(ContentPages, AnIdeaIsAddedOnceAtTheFrontAndNotBesideTheSameCodeInOtherLetters) {
    open("Shortcut ideas", {Clip{.key = "/ty", .name = "Thanks"}, Clip{.key = "/MINUTES", .name = "Mine"}});
    // Taken before the first press: the idea is stored under "Ideas", yet the list of collections
    // must stay as it was.
    const QStringList collections = db().collections();
    QAbstractButton* followUp = button("Add Sales follow-up");
    ASSERT_NE(followUp, nullptr);
    followUp->click();
    // Success is announced only after the write has landed, so it is waited for. A refusal writes
    // nothing and can be read right after the click.
    EXPECT_TRUE(nubo::test::waitFor([&] { return app->state().notice() == "Added Sales follow-up"; }));
    // A second press adds nothing, and says so.
    followUp->click();
    EXPECT_EQ(app->state().notice(), "Sales follow-up was not added: your shortcut \\followup already uses this code.");
    EXPECT_EQ(keys(), (QStringList{"/followup", "/ty", "/MINUTES"}));
    EXPECT_EQ(db().clips().first().group, "Ideas");
    // Only the text is compared with a newly made idea, since every call to shortcutIdeas() gives
    // new ids.
    EXPECT_EQ(db().clips().first().text, shortcutIdeas().first().text);
    EXPECT_EQ(db().collections(), collections);

    // "/MINUTES" would expand in its place, so the idea is not added beside it.
    button("Add Meeting notes")->click();
    EXPECT_EQ(app->state().notice(), "Meeting notes was not added: your shortcut \\MINUTES already uses this code.");
    EXPECT_EQ(keys().size(), 3);

    // Once the added shortcut has another code, the idea can be added again.
    QList<Clip> renamed = db().clips();
    renamed[0].key = "/followup2";
    db().setClips(renamed);
    followUp->click();
    EXPECT_EQ(keys().first(), "/followup");
    // The list is now "/followup", "/followup2", "/ty", "/MINUTES": the renamed shortcut stays and
    // no longer blocks the code.
    EXPECT_EQ(keys().size(), 4);
}

// "Added" and "Saved" were said as the shortcut was handed to the store, before
// its write failed on a full disk.
TEST_F(ContentPages, AnIdeaOrABuilderOutputTheDiskCannotHoldIsNotSaidToBeSaved) {
    open("Shortcut ideas", {Clip{.key = "/ty", .name = "Thanks"}});
    // This page is built beside the window, which stays on "Shortcut ideas", so both cases can run
    // without changing section. It has no parent; the unique_ptr owns it.
    std::unique_ptr<QWidget> builder(AppBuilderSection().createPage(*app, nullptr));
    auto* workspace = qobject_cast<AIBuildersWorkspace*>(builder.get());
    ASSERT_NE(workspace, nullptr);
    // Every file the disk refused, named, as the store's own line names them.
    const auto notSaved = [] { return DB::saveFailedMessage(qt_error_string(EFBIG)); };
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"idea", [&] { button("Add Sales follow-up")->click(); }},
        {"builder output", [&] { workspace->saveOutput(Clip{.key = "/out", .name = "Out"}); }},
    };
    for (const Case& c : cases) {
        // Both cases end with the same message, so a notice left from the first would let the
        // second pass without doing anything.
        app->state().setNotice({});
        // The limit lasts until the end of this loop round. It must cover the wait below, because
        // the write happens after act() has returned.
        nubo::test::FileSizeLimit full(0);
        c.act();
        EXPECT_EQ(app->state().notice(), "") << c.name << ": nothing is said before the write lands";
        EXPECT_TRUE(nubo::test::waitFor([&] { return app->state().notice() == notSaved(); }))
            << c.name << ": " << app->state().notice().toStdString();
    }
}

// On a full disk the builder's publish said only the store's reason and went on
// to "Collections", so the reviewed drafts went with the builder.
TEST_F(ContentPages, ABuilderPublishTheDiskCannotHoldStaysInTheBuilderWithItsDrafts) {
    open("Shortcut ideas", {Clip{.key = "/ty", .name = "Thanks"}});
    // Both settings are written before the page is created, because its content is read straight
    // after and has to be the collection builder.
    builderSettings::hasSeenHome.write(app->defaults(), true);
    builderSettings::currentApp.write(app->defaults(), BuilderAppRegistry::collectionBuilder);
    std::unique_ptr<QWidget> builder(AppBuilderSection().createPage(*app, nullptr));
    auto* page = qobject_cast<AICollectionBuilderView*>(static_cast<AIBuildersWorkspace*>(builder.get())->content());
    ASSERT_NE(page, nullptr);
    CollectionBuilderModel& model = page->model();
    model.setTitle("Tax terms");
    model.setDrafts({{QUuid::createUuid(), "gst", "GST", "Goods and services tax", {}},
                     {QUuid::createUuid(), "vat", "VAT", "Value added tax", {}}});
    {
        // The limit holds for this block only. The wait for the failure is inside it, so the write
        // cannot succeed late, and the retry further down finds room again.
        nubo::test::FileSizeLimit full(0);
        // Publishing takes two steps: the request, then the answer, where true lets it go ahead.
        model.requestPublish();
        model.answerPublish(true);
        ASSERT_TRUE(nubo::test::waitFor([&] { return model.statusIsFailure(); })) << model.status().toStdString();
    }
    // The status joins two parts: the store's reason, made into a sentence, and the note that the
    // listing did not go out.
    EXPECT_EQ(model.status(),
              reasonSentence(DB::saveFailedMessage(qt_error_string(EFBIG))) + " The listing was not published.");
    EXPECT_EQ(model.drafts().size(), 2);
    EXPECT_EQ(app->navigation().section(), "Shortcut ideas");
    // Both drafts are gone from the shortcuts again, though the model still holds them for another
    // try.
    EXPECT_EQ(keys(), QStringList{"/ty"});
    EXPECT_FALSE(app->db().collections().contains("Tax terms")) << "the collection it made goes with its shortcuts";
    EXPECT_TRUE(app->marketplace().listings().isEmpty());

    // With room again the same drafts go in, once.
    model.addToMyShortcuts();
    ASSERT_TRUE(nubo::test::waitFor([&] { return app->navigation().section() == "Collections"; }));
    EXPECT_EQ(model.status(), "Added 2 shortcuts to Tax terms.");
    // New shortcuts go in front of the existing one and keep the order of the drafts.
    EXPECT_EQ(keys(), (QStringList{"/gst", "/vat", "/ty"}));
}

TEST_F(ContentPages, TheIdeaCardsShowTheFixedIdeasWithTheirShownCodes) {
    // The page needs only the list of ideas, so this test neither signs in nor opens a section.
    ShortcutIdeasPage page(shortcutIdeas());
    QStringList codes;
    for (QLabel* code : page.findChildren<QLabel*>(QStringLiteral("ideaCode"))) codes << code->text();
    // The cards show a backslash where the stored keys have a slash, as in "/followup" and
    // "\followup".
    EXPECT_EQ(codes, (QStringList{"\\followup", "\\minutes", "\\invoice"}));
    const QList<Clip> ideas = shortcutIdeas();
    EXPECT_NE(ideas.first().id, shortcutIdeas().first().id);   // new ids each time
    EXPECT_TRUE(ideas[1].text.contains(QStringLiteral("[owner] \u2014 [date]")));
}

TEST_F(ContentPages, LivePageListsTokenAndLiveCollectionShortcutsAndOpensTheEditorInThatCollection) {
    // "/now" counts for its {{time}} token and "/plain" for its collection, matched without regard
    // to case. "/braces" has single braces and another collection, so it is left out.
    QList<Clip> clips{
        Clip{.key = "/now", .text = "It is {{time}}", .group = "Work"},
        Clip{.key = "/plain", .text = "no token", .group = "live & DYNAMIC"},
        Clip{.key = "/braces", .text = "{single}", .group = "Work"},
    };
    // 49 more with a token make 2 + 49 = 51, one more than the 50 rows of a page, so "Next" leads
    // to a page with a single row.
    for (int i = 0; i < 49; ++i) clips << Clip{.key = QStringLiteral("/t%1").arg(i), .text = "{{date}}"};
    open("Live & dynamic", clips);
    EXPECT_EQ(countLine(), "51 dynamic shortcuts");
    auto* page = view->findChild<LiveWorkspacePage*>();
    ASSERT_NE(page, nullptr);
    QStringList shown;
    for (ShortcutRow* row : page->findChildren<ShortcutRow*>()) shown << row->clip().key;
    EXPECT_EQ(shown.size(), 50);
    EXPECT_EQ(shown.mid(0, 2), (QStringList{"/now", "/plain"}));
    EXPECT_TRUE(button("Next")->isEnabled());
    button("Next")->click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->findChildren<ShortcutRow*>().size(), 1);

    auto* values = page->findChild<QLabel*>(QStringLiteral("liveValues"));
    EXPECT_EQ(values->text(), LiveWorkspacePage::liveValues);
    EXPECT_TRUE(values->textInteractionFlags() & Qt::TextSelectableByMouse);

    // The search is the store's one search text.
    auto* search = page->findChild<QLineEdit*>();
    // Typing reaches the store's search text at once, but the rows and the count follow only when
    // the background filter is done, hence settle() before the count is read.
    QTest::keyClicks(search, "plain");
    EXPECT_EQ(db().search(), "plain");
    settle();
    EXPECT_EQ(countLine(), "1 dynamic shortcut");

    for (const char* name : {"Add live shortcut", "New live shortcut"}) {
        // Closed before each press, so an editor left open by the first button cannot pass for the
        // work of the second. No chosen clip means a new shortcut.
        app->editor().setEditor(false);
        button(name)->click();
        EXPECT_TRUE(app->editor().editor()) << name;
        EXPECT_FALSE(app->editor().chosen()) << name;
        EXPECT_EQ(app->editor().editorDefaultGroup(), "Live & dynamic") << name;
    }
    app->editor().setEditor(false);
}

TEST_F(ContentPages, MediaPageCountsAttachmentsAndShowsOneCardPerMediaShortcut) {
    // Files decide what is listed, not the collection: "/deck" has no collection and "/song" is in
    // "Work", while "/none" has the right collection but no files. That gives 3 + 1 = 4
    // attachments in 2 shortcuts.
    open("Sound & media", {withFiles("/deck", {"/m/a.PNG", "/m/b.mp3", "/m/c.bin"}, ""),
                           withFiles("/song", {"/m/d.mov"}, "Work"), withFiles("/none", {})});
    EXPECT_EQ(countLine(), "4 attachments · 2 shortcuts");
    auto* page = view->findChild<MediaWorkspacePage*>();
    ASSERT_NE(page, nullptr);
    // The empty state is part of the page even when there are cards; it is only hidden, so
    // visibility is checked rather than existence.
    EXPECT_FALSE(page->findChild<EmptyStateView*>()->isVisibleTo(page));
    const QList<MediaCard*> cards = page->findChildren<MediaCard*>();
    ASSERT_EQ(cards.size(), 2);
    QStringList kinds;
    for (QLabel* kind : cards[0]->findChildren<QLabel*>(QStringLiteral("kind"))) kinds << kind->text();
    // The kind comes from the extension in either case, so "a.PNG" is an image, and an extension
    // such as ".bin" falls back to "FILE".
    EXPECT_EQ(kinds, (QStringList{"IMAGE", "AUDIO", "FILE"}));
    // Each attachment is a media tile with its hover preview, 130 high.
    QStringList tiles;
    for (MediaPreview* tile : cards[0]->findChildren<MediaPreview*>()) {
        tiles << tile->path();
        EXPECT_EQ(tile->height(), 130) << tile->path().toStdString();
    }
    EXPECT_EQ(tiles, (QStringList{"/m/a.PNG", "/m/b.mp3", "/m/c.bin"}));
    ASSERT_EQ(cards[1]->findChildren<MediaPreview*>().size(), 1);
    EXPECT_EQ(cards[1]->findChild<MediaPreview*>()->kind(), MediaKind::Video);
    EXPECT_EQ(cards[0]->findChild<QLabel*>(QStringLiteral("code"))->text(), "\\deck");
    // Cards carry a selection mark only in selection mode, which is switched on further down.
    EXPECT_EQ(cards[0]->findChild<QToolButton*>(QStringLiteral("selectionMark")), nullptr);

    // "Edit shortcut" opens the stored shortcut in its own (here empty) collection; a
    // screen reader hears which one.
    for (QAbstractButton* b : cards[0]->findChildren<QAbstractButton*>())
        if (b->text() == "Edit shortcut") {
            EXPECT_EQ(b->accessibleName(), "Edit shortcut deck");
            b->click();
        }
    EXPECT_TRUE(app->editor().editor());
    EXPECT_EQ(app->editor().chosen()->key, "/deck");
    EXPECT_EQ(app->editor().editorDefaultGroup(), "");
    app->editor().setEditor(false);

    // In selection mode a selected card's mark deselects it.
    app->selection().toggleMode();
    app->selection().toggleSelection(db().clips()[1]);
    QCoreApplication::processEvents();
    // The cards are looked up again after the mode change, as the earlier pointers would dangle if
    // the page had rebuilt them.
    MediaCard* song = page->findChildren<MediaCard*>()[1];
    auto* mark = song->findChild<QToolButton*>(QStringLiteral("selectionMark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isChecked());
    EXPECT_EQ(mark->accessibleName(), "Deselect shortcut song");
    mark->click();
    EXPECT_FALSE(app->selection().isSelected(db().clips()[1].id));

    button("Add media shortcuts")->click();
    // The sheet opens as a child of the window, which is how it is found; exactly one may exist.
    // It is dismissed without adding anything.
    const auto sheets = view->findChildren<BulkMediaSheet*>();
    ASSERT_EQ(sheets.size(), 1);
    sheets[0]->reject();
}

TEST_F(ContentPages, MediaPageWithNothingToShowSaysSoWithoutAPageBar) {
    open("Sound & media", {withFiles("/deck", {"/m/a.png"})});
    // The stored shortcut does have a file, so the page is empty because of the search alone. The
    // counts and the empty state follow the filtered list.
    db().setSearch("nothing matches this");
    settle();
    EXPECT_EQ(countLine(), "0 attachments · 0 shortcuts");
    auto* page = view->findChild<MediaWorkspacePage*>();
    EXPECT_TRUE(page->findChild<EmptyStateView*>()->isVisibleTo(page));
    EXPECT_EQ(page->findChild<EmptyStateView*>()->title(), "No media attached yet");
    // button() also gives null for a hidden button, so this holds whether the page bar is absent
    // or just not shown.
    EXPECT_EQ(button("Next"), nullptr);
    EXPECT_TRUE(page->findChildren<MediaCard*>().isEmpty());
}

TEST(ContentPageSymbols, EverySymbolThePagesDrawHasAGlyph) {
    // Stops here if the symbol font is missing; otherwise every name below would fail for that one
    // reason.
    ASSERT_TRUE(symbolFontAvailable());
    // size() counts UTF-16 units, so each name must give exactly one; an empty result would count
    // 0.
    for (const char* name : {"sparkle.text.clipboard", "lightbulb.fill", "plus", "photo.stack", "waveform",
                             "waveform.path", "checkmark.circle.fill", "circle", "chevron.left", "chevron.right"})
        EXPECT_EQ(symbolGlyph(QString::fromLatin1(name)).size(), 1) << name;
}
