// Voice search in the real main window over fake desktop services: where the
// button floats and what each destination does to the window's state.
#include "app/AppContext.h"
#include "app/MainView.h"
#include "app/SidebarModel.h"
#include "app/VoiceSearchActions.h"
#include "core/DB.h"
#include "core/WexaAccountStore.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "speech/VoiceSearchAssistant.h"
#include "support/TestApplication.h"
#include "trigger/TriggerContext.h"


#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace nubo;

namespace {

// The main window over the application context with fake desktop services.
class VoiceSearchInWindow : public ::testing::Test, protected test::TestApplication {};

}  // namespace

TEST_F(VoiceSearchInWindow, TheButtonFloatsInTheLowerTrailingCornerOnlyWhileSignedIn) {
    VoiceSearchAssistant* assistant = app->voiceSearch().assistant();
    ASSERT_TRUE(assistant);
    // Being a child of the view puts the button's geometry in the view's coordinates, which the
    // corner checks below depend on.
    EXPECT_EQ(assistant->parentWidget(), view.get());
    view->resize(1000, 700);
    // isVisibleTo tells whether the button would show if the view were shown, so the window itself
    // need not be on screen.
    EXPECT_FALSE(assistant->isVisibleTo(view.get()));
    signIn();
    EXPECT_TRUE(assistant->isVisibleTo(view.get()));
    const int inset = VoiceSearchActions::floatingInset;
    // QRect::right() is left + width - 1, hence the added 1 to reach the true edge; bottom() works
    // the same way.
    EXPECT_EQ(assistant->geometry().right() + 1, view->width() - inset);
    EXPECT_EQ(assistant->geometry().bottom() + 1, view->height() - inset);
    app->account().signOut();
    EXPECT_FALSE(assistant->isVisibleTo(view.get()));
}

TEST_F(VoiceSearchInWindow, DestinationsSwitchSectionsFiltersAndTheSearch) {
    signIn();
    DB& db = app->db();
    TriggerContext& state = app->state();
    ShortcutListModel& list = app->shortcutList();
    VoiceSearchActions& voice = app->voiceSearch();

    // Filter, hidden switch and search all start away from their defaults, so the checks after the
    // command prove that each was reset.
    list.chooseCollection(QStringLiteral("Personal"));
    list.setShowHiddenInShortcuts(true);
    db.setSearch(QStringLiteral("old"));
    voice.openVoiceDestination(QStringLiteral("Open my shortcuts"));
    EXPECT_EQ(app->navigation().section(), "My shortcuts");
    EXPECT_EQ(list.shortcutCollectionFilter(), "All collections");
    EXPECT_FALSE(list.showHiddenInShortcuts());
    EXPECT_EQ(db.search(), "");
    EXPECT_EQ(state.notice(), "Opened My shortcuts");

    // The prefixed form takes the name as given: the filter is set although no such collection was
    // created.
    voice.openVoiceDestination(QStringLiteral("collection:Nowhere"));
    EXPECT_EQ(app->navigation().section(), "Collections");
    EXPECT_EQ(list.collectionFilter(), "Nowhere");
    EXPECT_EQ(state.notice(), "Opened collection · Nowhere");

    voice.openVoiceDestination(QStringLiteral("open settings"));
    EXPECT_EQ(app->navigation().section(), "Settings");
    EXPECT_EQ(state.notice(), "Opened Settings");

    // Sets a filter again because a spoken search must clear it; otherwise matches from other
    // collections would stay out of the list.
    list.chooseCollection(QStringLiteral("Personal"));
    voice.openVoiceDestination(QStringLiteral("Open search for thanks"));
    EXPECT_EQ(app->navigation().section(), "My shortcuts");
    EXPECT_EQ(list.shortcutCollectionFilter(), "All collections");
    EXPECT_EQ(db.search(), "for thanks");
    EXPECT_EQ(state.notice(), "Searching shortcuts for “for thanks”");

    // Blank speech must leave everything alone, so the checks repeat the previous section, search
    // and notice.
    voice.openVoiceDestination(QStringLiteral("  \n"));
    EXPECT_EQ(app->navigation().section(), "My shortcuts");
    EXPECT_EQ(db.search(), "for thanks");
    EXPECT_EQ(state.notice(), "Searching shortcuts for “for thanks”");
}

TEST_F(VoiceSearchInWindow, ASpokenCollectionOfTheProfileWinsOverASection) {
    signIn();
    // The new name is added to the existing list, since setting it alone would drop the profile's
    // other collections.
    QStringList collections = app->db().collections();
    collections << QStringLiteral("Home office");
    app->db().setCollections(collections);
    // The sentence also holds "home", a spoken name of the dashboard, so only the order of
    // matching makes the collection win.
    app->voiceSearch().openVoiceDestination(QStringLiteral("open home office"));
    EXPECT_EQ(app->navigation().section(), "Collections");
    EXPECT_EQ(app->shortcutList().collectionFilter(), "Home office");
    // A hidden collection is not heard: "home" then names the dashboard.
    app->db().setHiddenCollections({QStringLiteral("home office")});
    // The hidden list says "home office" in lower case while the collection is "Home office", so
    // hiding must ignore case for this same sentence to reach the dashboard.
    app->voiceSearch().openVoiceDestination(QStringLiteral("open home office"));
    EXPECT_EQ(app->navigation().section(), "Dashboard");
}
