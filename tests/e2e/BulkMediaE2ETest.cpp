// Bulk media in the real application: the picker's quick-add opens the sheet,
// three pictures are chosen in the desktop's file dialog, prepared and saved
// into "Media files", and typing one of the new codes pastes its picture.
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/ProfileActivation.h"
#include "picker/FloatingPickerView.h"
#include "picker/PickerSearch.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"
#include "transfer/BulkMediaSheet.h"
#include "transfer/BulkMediaSheetModel.h"
#include "ui/FileChooser.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

const QString sheetTitle = QStringLiteral("Create shortcuts from media");

// Where the picker's quick-add button and its "Bulk media" entry sit: the
// same view at the real window's size, laid out here and never shown. The
// menu opens under the button.
std::pair<QPoint, QPoint> quickAddBulkMedia(QSize windowSize) {
    OffscreenPicker picker(windowSize);
    FloatingPickerView& view = picker.view();
    auto* add = view.findChild<QToolButton*>(QStringLiteral("quickAddButton"));
    if (!add || !add->menu()) return {};
    QMenu* menu = add->menu();
    menu->ensurePolished();
    menu->sizeHint();   // lays the entries out
    QAction* bulkMedia = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Bulk media")) bulkMedia = action;
    if (!bulkMedia) return {};
    return {add->mapTo(&view, add->rect().center()),
            add->mapTo(&view, add->rect().bottomLeft()) + menu->actionGeometry(bulkMedia).center()};
}

// Where a button of the sheet sits, from the same sheet laid out here.
QPoint sheetButton(const QString& text, QSize windowSize) {
    struct NoFiles : FileChooser {
        QString openFile(const QString&, const QString&, const QString&) override { return {}; }
        QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    } files;
    BulkMediaSheetModel model(QString(), {}, {});
    BulkMediaSheet sheet(model, files);
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    sheet.resize(windowSize);
    sheet.show();
    QCoreApplication::processEvents();
    for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
        if (QString(button->text()).replace("&&", "&") != text) continue;
        // The primary button changes its title but keeps its trailing edge.
        const QRect r = button->rect();
        return button->mapTo(&sheet, button->isDefault() ? QPoint(r.right() - 8, r.center().y()) : r.center());
    }
    return {};
}

quint64 visibleWindow(const QString& title, int timeoutMs = 8000) {
    return findWindowByTitle(title, timeoutMs, /*onlyVisible=*/true);
}

}  // namespace

TEST(BulkMediaE2E, PicturesChosenInTheSheetBecomeShortcutsThatPasteThem) {
    QTemporaryDir pictures;
    QStringList paths;
    for (const char* name : {"Beach 24.png", "Dune.png", "Harbour.png"}) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        paths << pictures.filePath(name);
        ASSERT_TRUE(image.save(paths.back()));
    }

    NuboApp app;
    DesktopTarget target(QStringLiteral("Media target"));
    const QString slug = wexaProfileSlug("ann");
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    ASSERT_TRUE(NuboApp::waitForProfile(slug));
    ASSERT_TRUE(target.start());

    // The picker's quick-add entry "Bulk media", the last of its menu.
    ASSERT_TRUE(target.focus());
    ASSERT_TRUE(NuboApp::type("\\"));
    ASSERT_TRUE(PickerWindow::waitShown());
    const quint64 picker = PickerWindow::shown();
    QTest::qWait(nubo::test::scaledMs(500));
    const auto [add, entry] = quickAddBulkMedia(PickerWindow::size(picker));
    ASSERT_FALSE(add.isNull());
    ASSERT_TRUE(PickerWindow::click(picker, add));
    QTest::qWait(nubo::test::scaledMs(500));
    ASSERT_TRUE(PickerWindow::click(picker, entry));
    const quint64 sheet = visibleWindow(sheetTitle);
    ASSERT_NE(sheet, 0u) << "the bulk media sheet did not appear";
    // The "\\" typed for the picker is still tracked, and while it is, Return
    // is held back; Escape in the target ends it.
    ASSERT_TRUE(target.focus() && NuboApp::key("Escape"));
    ASSERT_TRUE(activateWindow(sheet));

    // "+ Choose up to 10 files" has the focus: the file dialog takes three pictures.
    const QPoint choose = sheetButton(QStringLiteral("+ Choose up to 10 files"), PickerWindow::size(sheet));
    ASSERT_FALSE(choose.isNull());
    ASSERT_TRUE(PickerWindow::click(sheet, choose));
    ASSERT_TRUE(chooseFiles("Choose media files", paths)) << "the file dialog stayed open";

    // The collection picker is one step back; typing chooses "Media files".
    ASSERT_TRUE(activateWindow(sheet));
    ASSERT_TRUE(NuboApp::key("shift+Tab") && NuboApp::type("Media"));
    const QPoint prepare = sheetButton("Prepare & review", PickerWindow::size(sheet));
    ASSERT_FALSE(prepare.isNull());
    ASSERT_TRUE(PickerWindow::click(sheet, prepare));
    const QDir folder(NuboApp::attachmentsFolder(slug));
    ASSERT_TRUE(waitUntil([&] { return folder.entryList(QDir::Files).size() == 3; }, 10000))
        << folder.entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    QTest::qWait(nubo::test::scaledMs(500));
    // "Save 3 shortcuts", where "Prepare & review" was.
    ASSERT_TRUE(PickerWindow::click(sheet, sheetButton("Prepare & review", PickerWindow::size(sheet))));
    ASSERT_TRUE(waitUntil([&] { return NuboApp::profileClipsText(slug).contains("/beach-24.media"); }, 10000)) << NuboApp::profileClipsText(slug).left(400).toStdString();
    EXPECT_TRUE(waitUntil([] { return visibleWindow(sheetTitle, 200) == 0; }, 5000));

    const QStringList saved = folder.entryList(QDir::Files | QDir::Hidden);
    const QRegularExpression beach("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}-Beach 24\\.png$");
    EXPECT_EQ(saved.filter(beach).size(), 1) << saved.join(", ").toStdString();
    EXPECT_EQ(saved.size(), 3);
    const QString clips = NuboApp::profileClipsText(slug);
    for (const char* code : {"/dune.media", "/harbour.media"}) EXPECT_TRUE(clips.contains(code)) << code;

    // The new code pastes its picture.
    ASSERT_TRUE(target.focus());
    ASSERT_TRUE(NuboApp::type("\\beach-24.media "));
    EXPECT_TRUE(waitUntil([] {
        QString targets;
        return runTool("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, &targets) &&
               targets.contains("image/png");
    }, 8000));
}
