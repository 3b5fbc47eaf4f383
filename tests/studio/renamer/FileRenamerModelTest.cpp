/*
 * Runs the renamer's model against real files in a temporary folder, with a fake picker supplying
 * the chosen paths. Each test creates files, lists them through the picker, sets a rule and
 * renames, then compares the status text with what is on disk. Nothing here waits, so the tests
 * rely on a rename being finished when renameFiles returns.
 */
#include "studio/renamer/FileRenamerModel.h"

#include "support/FakeFilePicker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nubo {

namespace {

class FileRenamerModelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::FakeFilePicker picker;
    // Holds on to the picker passed here, so the picker has to be declared first.
    FileRenamerModel model{picker};

    // Without content the file holds its own name, so after a rename its text still tells which
    // original it was.
    QString make(const QString& name, const QByteArray& content = {}) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.isEmpty() ? name.toUtf8() : content);
        return dir.filePath(name);
    }
    QString contentOf(const QString& name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QStringList names() { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    void choose(const QStringList& paths) {
        picker.answer = paths;
        model.chooseFiles();
    }
};

}  // namespace

TEST_F(FileRenamerModelTest, RenamesInPlaceKeepingExtensionsAndListsTheNewFiles) {
    choose({make("a.txt"), make("Photo.JPG"), make("notes")});
    EXPECT_EQ(model.status(), "Preview the changes, then click Rename files to update the originals.");
    EXPECT_EQ(picker.titles.value(0), "Choose files to rename");
    model.setInputs({"Add prefix", "x-", "", "1"});
    model.renameFiles();
    EXPECT_EQ(model.status(), "Renamed 3 files.");
    EXPECT_EQ(names(), QStringList({"x-Photo.JPG", "x-a.txt", "x-notes"}));
    EXPECT_EQ(contentOf("x-Photo.JPG"), "Photo.JPG");
    // The list keeps the order of choosing, whereas names() sorts capitals first.
    EXPECT_EQ(model.files().value(0), dir.filePath("x-a.txt"));
    // The list now names the new files, so the rule applies again.
    EXPECT_EQ(model.previews().value(0).name, "x-x-a");

    model.setInputs({"Lowercase", "", "", "1"});
    model.renameFiles();   // a case-only change and two unchanged names
    EXPECT_EQ(model.status(), "Renamed 1 file.");
    EXPECT_TRUE(names().contains("x-photo.JPG"));
}

TEST_F(FileRenamerModelTest, RefusesCollisionsOverwritesAndUnusableNamesWithoutTouchingAFile) {
    struct Case { const char* mode; const char* value; const char* replacement; const char* status; };
    make("taken.txt", "keep me");
    // Both listed files, A.txt and a.txt, go through each rule. Lowercase turns both into a.txt.
    // Prefix matching heeds case, so only A.txt becomes taken.txt, a file on disk that is not
    // listed. Finding ignores case, so both become ../up.txt, and the unusable name is reported
    // ahead of the collision. Numbering gives the first file the largest number and has none left
    // for the second.
    const Case cases[] = {
        {"Lowercase", "", "", "Some preview names collide. Change the rule before renaming."},
        {"Replace prefix", "A", "taken", "A target filename already exists: taken.txt. Change the rule before renaming."},
        {"Replace prefix", "A", "", "“.txt” is not a usable file name. Change the rule before renaming."},
        {"Find & replace", "a", "../up", "“../up.txt” is not a usable file name. Change the rule before renaming."},
        {"Sequential numbering", "", "", "The numbers would go past the largest supported number. Choose a smaller starting number."},
    };
    // Needs a file system that tells A.txt from a.txt. One pair serves all the cases, since a
    // refused rename leaves it in place.
    choose({make("A.txt"), make("a.txt")});
    for (const Case& c : cases) {
        model.setInputs({c.mode, c.value, c.replacement, "9223372036854775807"});
        model.renameFiles();
        EXPECT_EQ(model.status(), c.status) << c.mode << " " << c.replacement;
        EXPECT_EQ(names(), QStringList({"A.txt", "a.txt", "taken.txt"}));
        EXPECT_EQ(contentOf("taken.txt"), "keep me");
    }
}

TEST_F(FileRenamerModelTest, ATakenNameOfALaterListedFileStopsAtTheFirstMoveAndLosesNothing) {
    // a -> a-1 (listed, so both checks pass), a-1 -> a-1-2: the first move refuses to overwrite.
    choose({make("a.txt"), make("a-1.txt")});
    model.setInputs({"Sequential numbering", "", "", "1"});
    model.renameFiles();
    EXPECT_EQ(model.status(), "Stopped after 0 renames: File exists");
    EXPECT_EQ(names(), QStringList({"a-1.txt", "a.txt"}));
    EXPECT_EQ(contentOf("a.txt"), "a.txt");
    EXPECT_EQ(contentOf("a-1.txt"), "a-1.txt");
    // A rename that stops on an error must also end the busy state.
    EXPECT_FALSE(model.busy());
}

TEST_F(FileRenamerModelTest, ChoosingKeepsOrderDropsDuplicatesAndVanishedFiles) {
    const QString a = make("a.txt");
    const QString b = make("b.txt");
    choose({a, b});
    // A new choice adds to the list, and a path already there keeps its place.
    choose({a});
    EXPECT_EQ(model.files(), QStringList({a, b}));
    // The list still names this file; the next choice drops it.
    QFile::remove(a);
    choose({make("c.txt")});
    EXPECT_EQ(model.files(), QStringList({b, dir.filePath("c.txt")}));
    model.removeFile(b);
    EXPECT_EQ(model.files().size(), 1);
    EXPECT_EQ(model.status(), "Preview the changes, then click Rename files to update the originals.");
    model.setInputs({"Add prefix", "", "", "1"});
    EXPECT_FALSE(model.canRename());
    // No listed name starts with x, yet renaming is allowed: what counts is that the rule has its
    // input, not that a name would change.
    model.setInputs({"Replace prefix", "x", "", "1"});
    EXPECT_TRUE(model.canRename());
    model.clearList();
    EXPECT_TRUE(model.status().isEmpty());
    EXPECT_FALSE(model.canRename());
}

}  // namespace nubo
