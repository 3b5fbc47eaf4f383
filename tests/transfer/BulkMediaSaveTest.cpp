/*
 * Drives TransferActions::saveBulkMedia on a real DB in a temporary folder and reads back the
 * clips, the collections and the notice. The fixture wires the actions to the store, the importers
 * and a file chooser that picks nothing, and collects the notice in a string. Each test hands over
 * ready-made drafts, so the media paths need not exist.
 */
#include "core/DB.h"
#include "core/Defaults.h"
#include "transfer/CsvTransfer.h"
#include "transfer/ProfileBackup.h"
#include "transfer/RowImport.h"
#include "transfer/TransferActions.h"
#include "ui/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Answers with an empty path at once, so no dialog can stop the run.
struct NoFiles : FileChooser {
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
};

class BulkMediaSave : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Defaults defaults;
    // The order of the members matters: each is built from those above it, so `folder` and
    // `defaults` must stand before `db`, and `setNotice` before the objects that receive it.
    DB db{defaults, folder.path()};
    QString notice;
    std::function<void(const QString&)> setNotice = [this](const QString& text) { notice = text; };
    RowImport rows{db, setNotice};
    CsvTransfer csv{db, rows, setNotice};
    ProfileBackup backup{db, setNotice};
    NoFiles files;
    TransferActions actions{TransferActions::Parts{db, csv, backup, rows, files, {}, setNotice}};

    // The seeded code is in capitals so that "/photo" collides with it only when case is ignored.
    void SetUp() override {
        db.setClips({Clip{.key = "/PHOTO", .name = "Existing", .text = "x", .group = "Personal"}});
        db.setCollections({"Personal", "Media files"});
    }

    static QList<BulkMediaDraft> drafts(const QStringList& codes) {
        QList<BulkMediaDraft> list;
        for (const QString& code : codes) list.append(BulkMediaDraft("/m/" + code + ".png", code, "Name " + code));
        return list;
    }
    // Reads from the front of the list, where new clips are inserted, so the last draft's key
    // comes first.
    QStringList newKeys(qsizetype count) const {
        QStringList keys;
        for (qsizetype i = 0; i < count; ++i) keys << db.clips()[i].key;
        return keys;
    }
};

TEST_F(BulkMediaSave, MakesCodesUniqueIgnoringCaseWithinTwentyCharacters) {
    struct Case {
        QStringList codes;
        QString group;
        QStringList stored;   // in draft order
    };
    const QString twenty = "/abcdefghijklmnopqrs";
    // "/abcdefghijklmnopqrs" is exactly 20 characters. ".media" takes 6, which leaves
    // "/abcdefghijklm" (14); a repeat also needs "-2", which leaves "/abcdefghijk" (12). The code
    // is cut, never the suffix or the number.
    const Case cases[] = {
        {{"/photo", "/photo"}, "Media files", {"/photo.media", "/photo-2.media"}},
        {{"\\photo", " photo "}, "Personal", {"/photo-2", "/photo-3"}},   // "/PHOTO" is taken already
        {{twenty}, "Media files", {"/abcdefghijklm.media"}},
        {{twenty}, "Imported", {twenty}},
        {{twenty, twenty}, "Media files", {"/abcdefghijklm.media", "/abcdefghijk-2.media"}},
        {{twenty + "tuv", twenty}, "Personal", {twenty, "/abcdefghijklmnopq-2"}},
    };
    for (const Case& c : cases) {
        // Starts each case from the one seeded clip again; codes stored by the case before would
        // otherwise count as taken.
        SetUp();
        actions.saveBulkMedia(drafts(c.codes), c.group);
        QStringList stored = newKeys(c.codes.size());
        std::reverse(stored.begin(), stored.end());
        EXPECT_EQ(stored, c.stored) << c.codes.join(", ").toStdString() << " in " << c.group.toStdString();
    }
}

TEST_F(BulkMediaSave, InsertsMediaShortcutsAtTheFrontAndSaysWhere) {
    QList<BulkMediaDraft> list = drafts({"/one", "/two"});
    list[1].name = "  \n";
    actions.saveBulkMedia(list, "Media files");

    ASSERT_EQ(db.clips().size(), 3);
    const Clip& two = db.clips()[0];   // the last draft stands first
    EXPECT_EQ(two.key, "/two.media");
    EXPECT_EQ(two.name, "/two.media");   // a blank name takes the code
    const Clip& one = db.clips()[1];
    EXPECT_EQ(one.name, "Name /one");
    EXPECT_EQ(one.group, "Media files");
    // The helper puts "/m/" before a code that has its own slash, hence the double one.
    EXPECT_EQ(one.files, QStringList{"/m//one.png"});
    EXPECT_EQ(one.directMediaPaste, true);
    EXPECT_TRUE(one.text.isEmpty());
    EXPECT_FALSE(one.groups.has_value());
    EXPECT_FALSE(one.webURL.has_value());
    EXPECT_EQ(db.clips()[2].key, "/PHOTO");
    EXPECT_EQ(db.collections(), (QStringList{"Personal", "Media files"}));
    EXPECT_EQ(notice, "Created 2 media shortcuts in Media files. Type each shortcut to paste its file.");
}

TEST_F(BulkMediaSave, NoCollectionMeansImportedInTheStoredSpelling) {
    // Even an empty list of drafts adds the collection, while the clips stay as they were.
    actions.saveBulkMedia({}, {});
    EXPECT_EQ(db.collections(), (QStringList{"Personal", "Media files", "Imported"}));
    EXPECT_EQ(notice, "Created 0 media shortcuts in Imported. Type each shortcut to paste its file.");
    EXPECT_EQ(db.clips().size(), 1);

    // The existing "imported" is matched without regard to case, so no second collection appears.
    db.setCollections({"Personal", "imported"});
    actions.saveBulkMedia(drafts({"/a"}), {});
    EXPECT_EQ(db.collections(), (QStringList{"Personal", "imported"}));
    EXPECT_EQ(db.clips()[0].group, "imported");
    EXPECT_EQ(notice, "Created 1 media shortcut in imported. Type each shortcut to paste its file.");
}

TEST_F(BulkMediaSave, ARefusedWriteIsSaidInsteadOfCreated) {
    const QString list = QDir(db.dir()).filePath(DB::clipsFile);
    // The file must go first: mkpath cannot make a folder where a file stands.
    QFile::remove(list);
    ASSERT_TRUE(QDir().mkpath(list));   // the store cannot write the list
    actions.saveBulkMedia(drafts({"/a"}), "Media files");
    EXPECT_TRUE(notice.startsWith("Could not save clips.json: ")) << notice.toStdString();
}

}  // namespace
