/*
 * Drives the bulk media sheet through its buttons, keys and labels, on top of a live model. A
 * chooser that answers from a list takes the place of the file dialog, so a test fills that list,
 * clicks to pick, clicks to prepare and then waits for the model's pending drafts. Preparation
 * runs in the background and leaves files in the attachments folder, which the closing tests read
 * to see that they are gone.
 */
#include "support/TestTime.h"
#include "transfer/BulkMediaSheet.h"

#include "support/FakeHttpServer.h"
#include "support/LongChoices.h"
#include "support/MnemonicText.h"
#include "support/QtPrinters.h"
#include "transfer/BulkMediaSheetModel.h"
#include "ui/FileChooser.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace nubo {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;

// Answers at once instead of opening a dialog: openFiles hands back whatever chosen holds at the
// click, so a test sets chosen first. The filter it was given is kept for the test to read.
struct ListedFiles : FileChooser {
    QStringList chosen;
    QString filter;
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString& f) override {
        filter = f;
        return chosen;
    }
};

// The members build on each other in the order they are declared: the attachments path needs the
// profile folder, the model needs that path, and the sheet needs the model and the chooser. Moving
// one up would use a member before it is constructed.
class BulkMediaSheetWidget : public ::testing::Test {
protected:
    QTemporaryDir sources;
    QTemporaryDir profile;
    QString attachments = QDir(profile.path()).filePath("Attachments");
    ListedFiles files;
    BulkMediaSheetModel model{attachments, {"Personal", "Media files"}, {}};
    BulkMediaSheet sheet{model, files};

    void SetUp() override { sheet.show(); }

    // Writes files numbered from 1 and returns their paths in that order, so a count of 2 gives
    // "photo 1.png" and "photo 2.png". A second call in the same test writes over the first files.
    // Each holds three bytes of text, not a picture that could be decoded.
    QStringList sourceFiles(int count) {
        QStringList paths;
        for (int i = 1; i <= count; ++i) {
            const QString path = QDir(sources.path()).filePath(QStringLiteral("photo %1.png").arg(i));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("PNG") == 3);
            paths << path;
        }
        return paths;
    }
    // Null when no button shows the text. The sheet renames buttons as its state changes ("+
    // Choose up to 10 files" is looked up as "Choose files" during the review), so look a button
    // up by the label it has at that moment.
    QPushButton* button(const QString& text) const {
        for (QPushButton* b : sheet.findChildren<QPushButton*>())
            if (shownText(b->text()) == text) return b;
        return nullptr;
    }
    // The counters and the status read what they show; what they are is their description.
    QLabel* labelNamed(const QString& name) const {
        for (QLabel* label : sheet.findChildren<QLabel*>())
            if (label->accessibleDescription() == name) return label;
        return nullptr;
    }
    QString css(Theme::Role role) const { return Theme::css(Theme::of(&sheet).color(role)); }
    // Picks and prepares in one go. A failed ASSERT returns from this helper alone and the test
    // carries on, so callers check the outcome themselves.
    void prepareFiles(int count) {
        files.chosen = sourceFiles(count);
        button("+ Choose up to 10 files")->click();
        button("Prepare & review")->click();
        ASSERT_TRUE(nubo::test::waitFor([&] { return !model.pending().isEmpty(); }, 15'000)) << model.status().toStdString();
    }
    // Hidden files count too, so a partly written file under a dotted name would show up here.
    QStringList leftovers() const { return QDir(attachments).entryList(QDir::Files | QDir::Hidden); }
};

// A collection's name may be a stranger's of 700,000 characters: the
// collection box cuts it short, in the box and its list.
TEST(BulkMediaSheetNames, TheCollectionBoxCutsAStrangersLongName) {
    QTemporaryDir profile;
    ListedFiles files;
    // Built without the fixture because the long name has to be in the collections the model is
    // constructed with.
    BulkMediaSheetModel model{QDir(profile.path()).filePath("Attachments"), {"Personal", test::strangersLongName(700'000)}, {}};
    BulkMediaSheet sheet{model, files};
    sheet.show();
    QComboBox* box = nullptr;
    for (auto* each : sheet.findChildren<QComboBox*>())
        if (each->accessibleName() == "Collection") box = each;
    test::expectLongChoiceCut(box);
}

TEST_F(BulkMediaSheetWidget, TenPickedFilesDisableTheChooserUntilOneIsRemoved) {
    QPushButton* choose = button("+ Choose up to 10 files");
    ASSERT_NE(choose, nullptr);
    files.chosen = sourceFiles(10);
    choose->click();
    EXPECT_TRUE(files.filter.contains("*.png") && files.filter.contains("*.mp4") && files.filter.contains("*.mp3"))
        << files.filter.toStdString();
    EXPECT_EQ(labelNamed("Picked files")->text(), "10/10");
    EXPECT_EQ(labelNamed("Picked files")->accessibleName(), "10/10");
    EXPECT_FALSE(choose->isEnabled());

    // Any one of the ten rows will do: the test needs the count to fall from 10 to 9, not a
    // certain file to go.
    QPushButton* remove = sheet.findChild<QPushButton*>("removeFile");
    ASSERT_NE(remove, nullptr);
    remove->click();
    EXPECT_EQ(labelNamed("Picked files")->text(), "9/10");
    EXPECT_TRUE(choose->isEnabled());
}

// Screen readers heard "Remove" on every row of the review, where the picked
// files' buttons had named their files.
TEST_F(BulkMediaSheetWidget, EveryRemoveButtonNamesItsFileBeforeAndDuringTheReview) {
    const auto removeNames = [&](const char* objectName) {
        QStringList names;
        for (QPushButton* remove : sheet.findChildren<QPushButton*>(objectName)) names << remove->accessibleName();
        // Sorted so that the comparison does not depend on the order in which the widgets are
        // found.
        names.sort();
        return names;
    };
    const QStringList named{"Remove photo 1.png", "Remove photo 2.png"};
    files.chosen = sourceFiles(2);
    button("+ Choose up to 10 files")->click();
    EXPECT_EQ(removeNames("removeFile"), named);
    button("Prepare & review")->click();
    ASSERT_TRUE(nubo::test::waitFor([&] { return !model.pending().isEmpty(); }, 15'000)) << model.status().toStdString();
    // The review builds its rows from drafts, whose buttons have another object name than those of
    // the picked files; both must give the same two names.
    EXPECT_EQ(removeNames("removeDraft"), named);
}

TEST_F(BulkMediaSheetWidget, ElevenPastedURLsTurnTheCounterRed) {
    button("Paste URLs")->click();
    auto* editor = sheet.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    QStringList eleven;
    for (int i = 0; i < 11; ++i) eleven << QStringLiteral("https://a.example/%1.png").arg(i);
    // Ten URLs joined by semicolons here and eleven joined by line breaks below, so both
    // separators have to split the text for the counts to come out right. Ten is still within the
    // limit.
    editor->setPlainText(eleven.mid(0, 10).join(';'));
    QLabel* counter = labelNamed("Pasted URLs");
    EXPECT_EQ(counter->text(), "10/10 URLs");
    EXPECT_FALSE(counter->styleSheet().contains(css(Theme::Role::Danger)));
    EXPECT_TRUE(button("Download & review")->isEnabled());

    editor->setPlainText(eleven.join('\n'));
    EXPECT_EQ(counter->text(), "11/10 URLs");
    EXPECT_EQ(counter->accessibleName(), "11/10 URLs");
    EXPECT_TRUE(counter->styleSheet().contains(css(Theme::Role::Danger))) << counter->styleSheet().toStdString();
    EXPECT_FALSE(button("Download & review")->isEnabled());
}

TEST_F(BulkMediaSheetWidget, ReviewLocksTheSourceAndLimitsCodesToTwentyCharacters) {
    // A status is green only when it says "ready".
    files.chosen = sourceFiles(11);
    // Eleven files go in against a limit of ten: the status warns, and the button "Save 10
    // shortcuts" further down shows that ten were taken.
    button("+ Choose up to 10 files")->click();
    QLabel* status = labelNamed("Status");
    EXPECT_EQ(status->text(), BulkMediaSheetModel::limitMessage);
    EXPECT_EQ(status->accessibleName(), BulkMediaSheetModel::limitMessage);
    EXPECT_TRUE(status->styleSheet().contains(css(Theme::Role::WarningText)));

    button("Prepare & review")->click();
    ASSERT_TRUE(nubo::test::waitFor([&] { return !model.pending().isEmpty(); }, 15'000));
    EXPECT_TRUE(status->styleSheet().contains(css(Theme::Role::SuccessText)));
    EXPECT_FALSE(button("Choose files")->isEnabled());
    EXPECT_FALSE(button("Paste URLs")->isEnabled());
    EXPECT_TRUE(sheet.findChild<QComboBox*>()->isEnabled());
    ASSERT_NE(button("Save 10 shortcuts"), nullptr);

    // Every draft row has such a field and the loop keeps the last one it meets. The counter is
    // then sought under the same parent, so that it belongs to this row.
    QLineEdit* code = nullptr;
    for (QLineEdit* edit : sheet.findChildren<QLineEdit*>())
        if (edit->placeholderText() == "Shortcut (max 20)") code = edit;
    ASSERT_NE(code, nullptr);
    code->selectAll();
    // The slash and the 19 letters from a to s make exactly 20 characters, so the trigger counts
    // towards the limit.
    QTest::keyClicks(code, "/abcdefghijklmnopqrs");
    QLabel* counter = nullptr;
    for (QLabel* label : code->parentWidget()->findChildren<QLabel*>())
        if (label->text().endsWith("/20")) counter = label;
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), "20/20");
    QTest::keyClick(code, Qt::Key_T);   // a 21st character
    EXPECT_EQ(code->text(), "/abcdefghijklmnopqrs");
    EXPECT_EQ(counter->text(), "20/20");
    EXPECT_TRUE(counter->styleSheet().contains(css(Theme::Role::WarningText))) << counter->styleSheet().toStdString();

    code->selectAll();
    QTest::keyClicks(code, "\\");   // nothing to type after the trigger
    // One draft with a bare trigger is enough to hold back the saving of all ten.
    EXPECT_FALSE(button("Save 10 shortcuts")->isEnabled());
}

TEST_F(BulkMediaSheetWidget, CancelAndClosingDeleteThePreparedFiles) {
    prepareFiles(2);
    ASSERT_EQ(leftovers().size(), 2);
    button("Cancel")->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(leftovers().isEmpty());

    sheet.show();
    // The model outlives the hidden sheet. Its drafts are emptied before the second round because
    // prepareFiles waits for pending drafts, and old ones would end that wait at once.
    model.setSourceMode(BulkMediaSheetModel::filesMode);
    while (!model.pending().isEmpty()) model.removeDraft(model.pending()[0].id);
    prepareFiles(1);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(BulkMediaSheetWidget, EscapeWaitsWhileThePreparationRuns) {
    FakeHttpServer server;
    server.handler = [](const RecordedRequest&) {
        // The body arrives in a trickle, which keeps the model working while the checks below try
        // to close the sheet.
        FakeResponse slow(200, QByteArray(40, 'x'), "image/png");
        slow.trickleMs = 20;
        return slow;
    };
    button("Paste URLs")->click();
    sheet.findChild<QPlainTextEdit*>()->setPlainText(server.baseURL() + "/slow.png");
    button("Download & review")->click();
    ASSERT_TRUE(model.isWorking());
    EXPECT_FALSE(button("Cancel")->isEnabled());
    QTest::keyClick(&sheet, Qt::Key_Escape);
    // Neither the Escape key nor a direct close may hide the sheet while the model works; the same
    // key closes it once the work has ended.
    sheet.close();
    EXPECT_TRUE(sheet.isVisible());

    ASSERT_TRUE(nubo::test::waitFor([&] { return !model.isWorking(); }, 15'000));
    EXPECT_EQ(model.pending().size(), 1);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
}  // namespace nubo
