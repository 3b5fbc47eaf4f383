/*
 * Exercises two helpers that change a profile's DB: one adds missing collection names, the other
 * stores a shortcut and returns a notice. Each test works on a new Profile with two collections
 * and one clip in a temporary folder. It calls a helper, then compares the notice, clips or
 * collections with what is expected.
 */
#include "app/pages/BuilderHomeCallbacks.h"
#include "core/DB.h"
#include "core/Defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct Profile {
    QTemporaryDir folder;
    Defaults defaults;   // in memory
    // Built from the two members above, so it must stay below them; destruction runs in reverse
    // and ends the DB before its folder.
    DB db{defaults, folder.path()};

    Profile() {
        db.setCollections({"Work", "Sales"});
        db.setClips({Clip{.key = "/inv-1", .name = "First", .group = "Work"}});
    }
};

}  // namespace

TEST(BuilderHomeCallbacks, EnsuringCollectionsAddsEachMissingNameOnceAndSkipsBlankNames) {
    Profile p;
    // "invoices" repeats the first name and "SALES" matches the existing "Sales". Only wholly
    // blank names are skipped: " Quotes " keeps its spaces.
    ensureBuilderCollections(p.db, {"Invoices", "invoices", "", "   ", "SALES", " Quotes "});
    EXPECT_EQ(p.db.collections(), (QStringList{"Work", "Sales", "Invoices", " Quotes "}));
}

TEST(BuilderHomeCallbacks, ASavedShortcutNeedsAFreeCodeAndLandsInANamedCollection) {
    struct Case {
        const char* code;
        const char* group;
        const char* notice;
        const char* storedGroup;   // null: nothing stored
    };
    // The first row collides with "/inv-1" despite its capitals. A leading slash is shown as a
    // backslash, while "inv-5" has none to change.
    const Case cases[] = {
        {"/INV-1", "Work", "That shortcut already exists. Change the code or remove the old shortcut first.", nullptr},
        {"/inv-2", "Invoices", "Saved \\inv-2 in Invoices.", "Invoices"},
        {"/inv-3", "", "Saved \\inv-3 in Imported.", "Imported"},
        {"/inv-4", "  ", "Saved \\inv-4 in Imported.", "Imported"},
        {"inv-5", "work", "Saved inv-5 in work.", "work"},
    };
    for (const Case& c : cases) {
        Profile p;
        const QString notice = saveBuilderShortcut(p.db, Clip{.key = c.code, .name = "New", .group = c.group});
        EXPECT_EQ(notice, c.notice) << c.code;
        if (!c.storedGroup) {
            EXPECT_EQ(p.db.clips().size(), 1) << c.code;
            continue;
        }
        ASSERT_EQ(p.db.clips().size(), 2) << c.code;
        EXPECT_EQ(p.db.clips().last().key, c.code);
        EXPECT_EQ(p.db.clips().last().group, c.storedGroup) << c.code;
        // The collection list holds the group once, in whatever spelling it already had.
        EXPECT_EQ(p.db.collections().filter(c.storedGroup, Qt::CaseInsensitive).size(), 1) << c.code;
    }
}
