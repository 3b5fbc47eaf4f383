#include "shortcuts/editor/EditSheet.h"

#include "apps/media/MediaPreview.h"
#include "core/AttachmentCopy.h"
#include "core/DB.h"
#include "core/support/FileBytes.h"
#include "core/SessionWork.h"
#include "core/WorkerPool.h"
#include "shortcuts/editor/EditSheetModel.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/support/EditorFixture.h"
#include "support/FileDialogKeys.h"
#include "support/HeldPool.h"
#include "support/KeyboardTab.h"
#include "support/MnemonicText.h"
#include "support/TestTime.h"
#include "support/WindowActivation.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"
#include "ui/FileChooser.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace nubo {
namespace {

template <typename T>
T* namedIn(QWidget* root, const QString& accessibleName) {
    for (T* widget : root->findChildren<T*>())
        if (widget->accessibleName() == accessibleName || widget->property("text").toString() == accessibleName) return widget;
    return nullptr;
}

struct EditSheetWidgetTest : ::testing::Test {
    test::EditorFixture f;
    QWidget mainWindow;
    ShortcutEditorHost host{*f.window};

    EditSheetWidgetTest() {
        f.db->setCollections({"Work", "Media files"});
        host.setDialogParent(&mainWindow);
        mainWindow.show();
    }
    EditSheet* sheet() const { return mainWindow.findChild<EditSheet*>(); }
};

TEST_F(EditSheetWidgetTest, FilledFormIsSavedIntoTheProfile) {
    host.newShortcut("Work");
    EditSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    auto* save = namedIn<QPushButton>(s, "Save shortcut");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());

    QTest::keyClicks(namedIn<QLineEdit>(s, "Shortcut · e.g. \\thanks"), "\\thanks");
    QTest::keyClicks(namedIn<QLineEdit>(s, "Shortcut name"), "Thanks");
    QTest::keyClicks(namedIn<QPlainTextEdit>(s, "Expands to"), "Thank you!");
    QTest::mouseClick(namedIn<QPushButton>(s, "Date"), Qt::LeftButton);
    EXPECT_EQ(namedIn<QPlainTextEdit>(s, "Expands to")->toPlainText(), "Thank you! {{date}} ");
    EXPECT_EQ(namedIn<QComboBox>(s, "Primary collection")->currentText(), "Work");
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);

    ASSERT_EQ(f.db->clips().size(), 1);
    const Clip& stored = f.db->clips().first();
    EXPECT_EQ(stored.key, "/thanks");
    EXPECT_EQ(stored.name, "Thanks");
    EXPECT_EQ(stored.text, "Thank you! {{date}} ");
    EXPECT_EQ(stored.group, "Work");
    EXPECT_EQ(f.window->notice(), "Shortcut saved");
    QFile file(QDir(f.db->dir()).filePath(DB::clipsFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).array()[0].toObject()["key"].toString(), "/thanks");
    EXPECT_TRUE(nubo::test::waitFor([this] { return !host.editor(); }, 2000));
}

// The first keys typed into a new sheet land in its first field, the code.
TEST_F(EditSheetWidgetTest, TheCodeFieldTakesTheKeyboardAsTheSheetOpens) {
    mainWindow.activateWindow();
    host.newShortcut(QString());
    EditSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(test::waitUntilActiveItself(s));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, namedIn<QLineEdit>(s, "Shortcut · e.g. \\thanks"))
        << (focused ? focused->metaObject()->className() : "nothing");
    QTest::keyClicks(focused, "\\ty");
    EXPECT_EQ(s->model().key(), "\\ty");
}

TEST_F(EditSheetWidgetTest, RefusedSaveKeepsTheSheetOpenAndSaysWhy) {
    f.db->setClips({Clip{.key = "/meet", .text = "Zoom link"}});
    host.newShortcut();
    EditSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    auto* code = namedIn<QLineEdit>(s, "Shortcut · e.g. \\thanks");
    auto* refusal = s->findChild<QLabel*>("saveRefusalLabel");
    ASSERT_NE(refusal, nullptr);
    QTest::keyClicks(code, "\\Meet");
    QTest::keyClicks(namedIn<QPlainTextEdit>(s, "Expands to"), "Another room");
    QTest::mouseClick(namedIn<QPushButton>(s, "Save shortcut"), Qt::LeftButton);
    EXPECT_EQ(refusal->text(), "That shortcut already exists. Change the code or remove the old shortcut first.");
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(host.editor());

    QTest::keyClicks(code, " room");
    EXPECT_TRUE(refusal->text().isEmpty()) << "an edit clears the old reason";
    QTest::mouseClick(namedIn<QPushButton>(s, "Save shortcut"), Qt::LeftButton);
    EXPECT_TRUE(refusal->text().startsWith("That code cannot be typed")) << refusal->text().toStdString();

    code->clear();
    QTest::keyClicks(code, "\\room");
    QTest::mouseClick(namedIn<QPushButton>(s, "Save shortcut"), Qt::LeftButton);
    ASSERT_EQ(f.db->clips().size(), 2);
    EXPECT_EQ(f.db->clips().last().key, "/room");
    EXPECT_EQ(f.db->clips().last().text, "Another room");
}

TEST_F(EditSheetWidgetTest, CancelStoresNothing) {
    host.newShortcut();
    EditSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    QTest::keyClicks(namedIn<QLineEdit>(s, "Shortcut · e.g. \\thanks"), "\\x");
    QTest::keyClicks(namedIn<QPlainTextEdit>(s, "Expands to"), "y");
    QTest::mouseClick(namedIn<QPushButton>(s, "Cancel"), Qt::LeftButton);
    EXPECT_TRUE(f.db->clips().isEmpty());
    EXPECT_FALSE(host.editor());
}

TEST_F(EditSheetWidgetTest, CollectionMenuShowsNamesWithTheirAmpersand) {
    f.db->setCollections({"Work", "Websites & URLs"});
    host.newShortcut();
    ASSERT_NE(sheet(), nullptr);
    QStringList shown;
    for (QMenu* menu : sheet()->findChildren<QMenu*>()) {
        emit menu->aboutToShow();   // the menu is filled as it opens
        for (QAction* action : menu->actions())
            if (shownText(action->text()).contains(QLatin1Char('&')) || action->text().contains(QLatin1Char('&')))
                shown << action->text();
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(showsLiterally(shown.first(), "Websites & URLs")) << shown.first().toStdString();
}

// A long primary collection is cut short in its box instead of widening the
// sheet's column past the sheet, where the fields' right ends were cut off.
TEST_F(EditSheetWidgetTest, ALongPrimaryCollectionIsCutShortInsideTheSheet) {
    const QString longName = QString("Client correspondence for the northern \u202Eregion archive ").repeated(3).trimmed();
    f.db->setCollections({"Work", longName});
    mainWindow.resize(920, 660);
    host.newShortcut(longName);
    EditSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    s->layout()->activate();
    QCoreApplication::processEvents();
    auto* scroll = s->findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    ASSERT_NE(scroll, nullptr);
    const int room = scroll->viewport()->width();
    EXPECT_LE(scroll->widget()->width(), room);
    auto* box = namedIn<QComboBox>(s, "Primary collection");
    ASSERT_NE(box, nullptr);
    EXPECT_LE(box->mapTo(scroll->viewport(), QPoint(box->width(), 0)).x(), room);

    auto* elided = qobject_cast<ElidedComboBox*>(box);
    ASSERT_NE(elided, nullptr);
    EXPECT_EQ(box->currentText(), longName);   // what is saved and what a screen reader hears
    EXPECT_EQ(box->toolTip(), ElidedLabel::toolTipText(longName));
    const QString shown = elided->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2069))) << "the name's right-to-left override ends with it";
}

TEST_F(EditSheetWidgetTest, AttachmentsShowTheSwitchAndStripAndCanBeRemoved) {
    const Clip stored{.key = "/pic", .text = "", .group = "Media files", .files = {}};
    host.editShortcut(stored);
    EditSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    const QString source = f.sourceFile("cat.png", "not really a png");
    s->setFilePicker([&] { return QStringList{source}; });
    auto* directPaste = s->findChild<QCheckBox*>();
    ASSERT_NE(directPaste, nullptr);
    EXPECT_FALSE(directPaste->isVisible());

    QTest::mouseClick(namedIn<QPushButton>(s, "Attach images, audio, video, or files"), Qt::LeftButton);
    ASSERT_TRUE(nubo::test::waitFor([&] { return s->model().files().size() == 1; }, 5000));   // copied in the background
    EXPECT_EQ(namedIn<QLabel>(s, "Attachments")->text(), "1/10");
    EXPECT_TRUE(directPaste->isVisible());
    directPaste->setChecked(true);

    // The strip shows the file's media tile, its name and a red "Remove".
    const QString attached = s->model().files().first();
    const QList<MediaPreview*> tiles = s->findChildren<MediaPreview*>();
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0]->path(), attached);
    EXPECT_EQ(tiles[0]->size(), QSize(150, 105));
    EXPECT_TRUE(tiles[0]->isVisible());
    EXPECT_NE(namedIn<QLabel>(tiles[0]->parentWidget(), QFileInfo(attached).fileName()), nullptr);
    auto* remove = namedIn<QPushButton>(s, "Remove " + QFileInfo(attached).fileName());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), "Remove");
    EXPECT_EQ(remove->palette().color(QPalette::ButtonText), Theme::of(s).color(Theme::Role::Danger));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(s->model().files().isEmpty());
    EXPECT_FALSE(directPaste->isVisible());
    EXPECT_TRUE(s->model().directMediaPaste());   // the switch keeps its value
    EXPECT_FALSE(namedIn<QPushButton>(s, "Save shortcut")->isEnabled());

    // Files dropped on the sheet are attached the same way.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(source)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(s)->event(&drop);   // past QApplication, which only delivers drops of a real drag
    ASSERT_TRUE(nubo::test::waitFor([&] { return s->model().files().size() == 1; }, 5000));
    EXPECT_TRUE(s->model().files().first().endsWith("-cat.png"));
    EXPECT_TRUE(namedIn<QPushButton>(s, "Save shortcut")->isEnabled());
}

// A sheet's attachments are copied for that sheet only: one that closes (or a
// sign-out) mid-copy stops the copy without waiting for its worker and says
// so, on the notice line or on the sign-in screen; nothing of it stays.
TEST_F(EditSheetWidgetTest, ACopyCutShortByTheSheetClosingOrASignOutIsSaidAndLeavesNothing) {
    SessionWork work;
    host.setSessionWork(&work);
    const QString source = f.sourceFile("clip.mov", "movie");
    for (const bool signOut : {false, true}) {
        const char* road = signOut ? "a sign-out" : "Cancel";
        f.window->setNotice(QString());
        host.newShortcut();
        QPointer<EditSheet> s = sheet();
        ASSERT_NE(s, nullptr) << road;
        s->setFilePicker([&] { return QStringList{source}; });
        {
            const test::HeldPool held;   // the copy waits, as a large one takes a while
            s->attach();
            ASSERT_TRUE(s->model().copyingFiles()) << road;
            if (signOut) {
                EXPECT_EQ(work.stopAll(), QStringList{EditSheetModel::copySignedOutNotice}) << road;
                EXPECT_FALSE(s->model().copyingFiles()) << road;
                host.reset();
            } else {
                QTest::mouseClick(namedIn<QPushButton>(s, "Cancel"), Qt::LeftButton);
            }
            ASSERT_TRUE(test::waitFor([&] { return s.isNull(); })) << road;
        }
        EXPECT_EQ(f.window->notice().toStdString(), (signOut ? QString() : EditSheetModel::copyClosedNotice).toStdString())
            << road;
        workerPool()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden), QStringList()) << road;
        EXPECT_EQ(work.running(), 0) << road;
    }
}

// A sheet's finished copies are its own until it hands them to a shortcut:
// a sheet cancelled (Cancel, Escape, its window closed) removes them, pasted
// files' copies too, and a saved one removes those taken off its list. The
// edited shortcut's own file, the copies it was handed and the files the user
// chose all stay.
TEST_F(EditSheetWidgetTest, TheCopiesASheetDidNotHandToAShortcutGoWithIt) {
    QDir().mkpath(f.attachments());
    const QString held = QDir(f.attachments()).filePath("held.png");
    test::writeBytes(held, "the stored shortcut's");
    const Clip stored{.key = "/pic", .text = "t", .group = "Work", .files = {held}};
    f.db->setClips({stored});
    const QString kept = f.sourceFile("kept.mov", "kept");
    const QString dropped = f.sourceFile("dropped.mov", "dropped");
    const QString pasted = f.sourceFile("pasted.txt", "pasted");
    const auto left = [&] {
        workerPool()->waitForDone();   // the removals run there
        QCoreApplication::processEvents();
        QStringList names = QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden);
        for (QString& name : names)
            if (AttachmentCopy::isCopyName(name)) name = name.mid(37);   // without its UUID
        names.sort();
        return names.join(", ").toStdString();
    };
    for (const char* road : {"Cancel", "Escape", "close", "Save", "pasted"}) {
        const bool pasting = road == std::string("pasted");
        if (pasting) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(pasted)});
            ASSERT_TRUE(host.addClipboardShortcut(data));
            ASSERT_TRUE(test::waitFor([&] { return sheet() != nullptr; }));
        } else {
            host.editShortcut(stored);
        }
        QPointer<EditSheet> s = sheet();
        ASSERT_NE(s, nullptr) << road;
        if (!pasting) {
            s->setFilePicker([&] { return QStringList{kept, dropped}; });
            s->attach();
            ASSERT_TRUE(test::waitFor([&] { return s->model().files().size() == 3; })) << road;
            s->model().removeFile(s->model().files().last());
        }
        EXPECT_EQ(left(), pasting ? "held.png, pasted.txt" : "dropped.mov, held.png, kept.mov") << road;

        if (road == std::string("Cancel") || pasting)
            QTest::mouseClick(namedIn<QPushButton>(s, "Cancel"), Qt::LeftButton);
        else if (road == std::string("Escape"))
            QTest::keyClick(s, Qt::Key_Escape);
        else if (road == std::string("close"))
            s->close();
        else
            QTest::mouseClick(namedIn<QPushButton>(s, "Save shortcut"), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return s.isNull(); })) << road;

        if (road == std::string("Save")) {
            EXPECT_EQ(left(), "held.png, kept.mov") << road;
            // Back as it was, for the next road.
            QFile::remove(f.db->clips().first().files.last());
            f.db->setClips({stored});
        }
        EXPECT_EQ(left(), "held.png") << road;
        for (const QString& chosen : {kept, dropped, pasted}) EXPECT_TRUE(QFile::exists(chosen)) << road;
    }
}

// "From clipboard" pressed again while its sheet is open copies nothing: the
// sheet stays as it is, and once it is cancelled no copy is left anywhere.
TEST_F(EditSheetWidgetTest, AClipboardPasteWhileItsSheetIsOpenLeavesNothingAfterCancel) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(f.sourceFile("clip.mov", "movie"))});
    ASSERT_TRUE(host.addClipboardShortcut(data));
    ASSERT_TRUE(test::waitFor([&] { return sheet() != nullptr; }));
    QPointer<EditSheet> s = sheet();
    const QStringList shown = s->model().files();
    ASSERT_EQ(shown.size(), 1);

    EXPECT_FALSE(host.addClipboardShortcut(data));
    EXPECT_EQ(f.window->notice().toStdString(), ShortcutEditorHost::editorBusyNotice.toStdString());
    workerPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow.findChildren<EditSheet*>().size(), 1);
    EXPECT_EQ(s->model().files(), shown);
    EXPECT_EQ(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    QTest::mouseClick(namedIn<QPushButton>(s, "Cancel"), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return s.isNull(); }));
    workerPool()->waitForDone();   // the removals run there
    QCoreApplication::processEvents();
    EXPECT_EQ(QDir(f.attachments()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A builder command may make a code with a space from the value the user typed;
// its shortcut's attachment can still be changed as long as the code is left alone.
TEST_F(EditSheetWidgetTest, AnUntypableCodeLeftAsStoredSavesWithTheShortcutsOtherChanges) {
    const Clip built{.key = "/rdq-acme-12/05 \"rush\"", .name = "Rush", .text = "t", .group = "Work"};
    f.db->setClips({built});
    host.editShortcut(built);
    QPointer<EditSheet> s = sheet();
    ASSERT_NE(s, nullptr);
    s->setFilePicker([&] { return QStringList{f.sourceFile("label.pdf", "pdf")}; });
    s->attach();
    ASSERT_TRUE(test::waitFor([&] { return s->model().files().size() == 1; }));
    const QPointer<QLabel> refusal = s->findChild<QLabel*>("saveRefusalLabel");
    QTest::mouseClick(namedIn<QPushButton>(s, "Save shortcut"), Qt::LeftButton);
    EXPECT_EQ(refusal ? refusal->text().toStdString() : std::string(), "");
    ASSERT_TRUE(test::waitFor([&] { return s.isNull(); }));
    ASSERT_EQ(f.db->clips().size(), 1);
    EXPECT_EQ(f.db->clips().first().key, built.key);
    EXPECT_EQ(f.db->clips().first().files.size(), 1);
    EXPECT_TRUE(test::waitFor([&] { return f.window->notice() == ShortcutEditorHost::savedNotice; }));
}

namespace attach_keys {

std::string keyboardPlace(QWidget* widget) {
    if (!widget) return "nothing";
    return widget->accessibleName().isEmpty() ? widget->metaObject()->className() : widget->accessibleName().toStdString();
}

}  // namespace attach_keys

// "Attach" pressed by keys keeps the keyboard while the copy it started runs,
// the file chosen in the desktop's dialog or answered at once: it says it is
// busy, a second press asks for nothing, and no key typed meanwhile lands in
// another field. Once the file is attached the keyboard is still there.
TEST_F(EditSheetWidgetTest, AnAttachByKeysKeepsTheKeyboardOnAttachThroughout) {
    using attach_keys::keyboardPlace;
    mainWindow.activateWindow();
    const QString source = f.sourceFile("clip.mov", "movie");
    for (const bool byDialog : {false, true}) {
        const char* how = byDialog ? "chosen in the dialog" : "answered at once";
        host.newShortcut();
        EditSheet* s = sheet();
        ASSERT_NE(s, nullptr) << how;
        int asked = 0;
        s->setFilePicker([&, s] {
            if (++asked > 1 || !byDialog) return asked > 1 ? QStringList() : QStringList{source};
            test::answerFileDialogByKeys(source);
            return DialogFileChooser(s).openFiles("Attach files", QString(), QString());
        });
        ASSERT_TRUE(test::waitUntilActiveItself(s)) << how;
        auto* attach = namedIn<QPushButton>(s, "Attach images, audio, video, or files");
        ASSERT_NE(attach, nullptr);
        test::tabInto(attach);
        ASSERT_EQ(QApplication::focusWidget(), attach) << how;
        QStringList movedTo;
        QObject::connect(qApp, &QApplication::focusChanged, s, [&](QWidget*, QWidget* now) {
            if (s->model().copyingFiles() && now != attach) movedTo << QString::fromStdString(keyboardPlace(now));
        });

        auto held = std::make_unique<test::HeldPool>();   // the copy waits, as a large one takes seconds
        QTest::keyClick(attach, Qt::Key_Space);   // returns once the dialog is answered
        ASSERT_TRUE(s->model().copyingFiles()) << how;
        ASSERT_TRUE(test::waitUntilActiveItself(s)) << how;
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        // The sheet's own focus widget: Qt passes the keyboard on unannounced in a window not yet active again.
        EXPECT_EQ(s->focusWidget(), attach) << how << ": while copying the keyboard is on " << keyboardPlace(s->focusWidget());
        EXPECT_FALSE(attach->accessibleDescription().isEmpty()) << how;
        QTest::keyClick(attach, Qt::Key_Space);
        EXPECT_EQ(asked, 1) << how << ": a press while copying asked again";
        EXPECT_TRUE(s->model().copyingFiles()) << how;

        held.reset();
        ASSERT_TRUE(test::waitFor([&] { return s->model().files().size() == 1; })) << how;
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), attach) << how << ": the keyboard is on " << keyboardPlace(QApplication::focusWidget());
        EXPECT_TRUE(movedTo.isEmpty()) << how << ": the keyboard went to " << movedTo.join(", ").toStdString();
        EXPECT_TRUE(attach->accessibleDescription().isEmpty()) << how;
        s->reject();
        ASSERT_TRUE(test::waitFor([&] { return sheet() == nullptr; })) << how;
    }
}

}  // namespace
}  // namespace nubo
