/*
 * Checks what renaming, saving collections and hiding them do to the store, the selection and the
 * list's filter. The tests call the host's methods directly, without opening a sheet; the host
 * writes to the DB and reports through its notice and saved signals. The fixture starts with
 * select mode on and two of its three clips ticked, so a test can see who leaves the selection.
 */
#include "shortcuts/sheets/ShortcutSheetsHost.h"

#include "core/DB.h"
#include "core/support/FileSizeLimit.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "shortcuts/support/EditorFixture.h"

#include <QSignalSpy>

#include <cerrno>

#include <gtest/gtest.h>

namespace nubo {
namespace {

// The name is the key without its slash: "/a" is named "a".
Clip stored(const QString& key, const QString& group) {
    Clip clip;
    clip.key = key;
    clip.name = key.mid(1);
    clip.group = group;
    return clip;
}

struct ShortcutSheetsHostTest : ::testing::Test {
    test::EditorFixture f;
    // The selection needs the store and the host needs both, so they must be declared in this
    // order.
    ShortcutSelection selection{*f.db};
    ShortcutSheetsHost host{*f.db, selection};
    // These copies stay as they are when the store changes; the tests use their IDs to point at
    // the stored clips.
    Clip work = stored("/a", "Work");
    Clip ideas = stored("/b", "Ideas");
    Clip other = stored("/c", "Work");

    ShortcutSheetsHostTest() {
        f.db->setCollections({"Work", "Ideas"});
        f.db->setClips({work, ideas, other});
        selection.toggleMode();
        selection.toggleSelection(work);
        selection.toggleSelection(ideas);
    }
};

TEST_F(ShortcutSheetsHostTest, RenameWritesCodesAndNamesAndEndsSelection) {
    QSignalSpy notices(&host, &ShortcutSheetsHost::notice);
    // Clips are found by ID and changed in place, so the order stays, and "/c", which is not
    // listed here, is untouched.
    host.applyRename({{work.id, {"/x", "X"}}, {ideas.id, {"/y", "Y"}}});
    ASSERT_EQ(f.db->clips().size(), 3);
    EXPECT_EQ(f.db->clips()[0].key, "/x");
    EXPECT_EQ(f.db->clips()[0].name, "X");
    EXPECT_EQ(f.db->clips()[1].key, "/y");
    EXPECT_EQ(f.db->clips()[2].key, "/c");
    EXPECT_FALSE(selection.selectingShortcuts());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(), "Renamed 2 selected shortcuts.");
}

// "Renamed" and "Moved" were said as the shortcuts were handed to the store,
// whether the write then failed or not.
TEST_F(ShortcutSheetsHostTest, RenameOrMoveTheDiskCannotHoldSaysWhyInstead) {
    QSignalSpy renames(&host, &ShortcutSheetsHost::notice);
    QSignalSpy moves(&selection, &ShortcutSelection::notice);
    {
        // Lives for this block only: the rename and the move are both written under the limit, and
        // the checks run after it.
        test::FileSizeLimit full(0);
        host.applyRename({{work.id, {"/x", "X"}}});
        selection.toggleMode();
        selection.toggleSelection(other);
        selection.moveSelectedShortcuts({"Ideas"});
    }
    // EFBIG is the system's error for a file that would grow past its size limit, so the notice
    // must carry that reason.
    const QString notSaved = DB::saveFailedMessage(qt_error_string(EFBIG));
    ASSERT_EQ(renames.count(), 1);
    EXPECT_EQ(renames[0][0].toString(), notSaved);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves[0][0].toString(), notSaved);
}

TEST_F(ShortcutSheetsHostTest, HiddenNamesMustExistAndHiddenShortcutsLeaveTheSelection) {
    host.saveCollections({"Work", "Ideas"});
    // "ideas" matches "Ideas" and is kept as written here; "Deleted" names no collection and is
    // dropped. Hiding it also unticks "/b", which leaves "/a".
    host.saveHidden({"ideas", "Deleted"});
    EXPECT_EQ(f.db->hiddenCollections(), QStringList({"ideas"}));
    EXPECT_EQ(selection.selectedShortcutIDs(), QSet<QUuid>({work.id}));
}

TEST_F(ShortcutSheetsHostTest, ACollectionFilterLetsGoOfADeletedOrHiddenCollection) {
    ShortcutListModel list(*f.db);
    // The host has no pointer to the list; these connections carry its saves there.
    QObject::connect(&host, &ShortcutSheetsHost::collectionsSaved, &list, &ShortcutListModel::collectionsSaved);
    QObject::connect(&host, &ShortcutSheetsHost::hiddenCollectionsSaved, &list,
                     &ShortcutListModel::hiddenCollectionsSaved);
    struct Case {
        const char* filter;
        QStringList names;
        QStringList hidden;   // saved after the names; empty: not saved
        const char* after;
    };
    // Names that remain are compared letter by letter, so "work" is let go although "Work" is
    // still there. Hiding ignores case, so "IDEAS" lets go of "Ideas".
    const Case cases[] = {
        {"Work", {"Work", "Ideas"}, {}, "Work"},                 // still there and shown
        {"Work", {"Ideas"}, {}, "All collections"},              // deleted
        {"work", {"Work", "Ideas"}, {}, "All collections"},      // kept only under another spelling
        {"Ideas", {"Work", "Ideas"}, {"IDEAS"}, "All collections"},   // hidden, in any letter case
        {"All collections", {"Work"}, {}, "All collections"},
    };
    for (const auto& c : cases) {
        // The case before may have left a collection hidden, which could reset this one's filter
        // too.
        f.db->setHiddenCollections({});
        list.setCollectionFilter(c.filter);
        host.saveCollections(c.names);
        if (!c.hidden.isEmpty()) host.saveHidden(c.hidden);
        EXPECT_EQ(list.collectionFilter(), c.after) << c.filter;
    }
    // Saved with the same names after hiding: let go as well.
    list.setCollectionFilter("Work");
    // Set in the store directly, so saveHidden() plays no part in the reset.
    f.db->setHiddenCollections({"Work"});
    host.saveCollections({"Work", "Ideas"});
    EXPECT_EQ(list.collectionFilter(), "All collections");
}

}  // namespace
}  // namespace nubo
