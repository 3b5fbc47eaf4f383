// The studio's imports through the desktop's own file dialog, opened and
// answered by keys: once the dialog closes the window takes keys again, and
// the keyboard is back on the button that opened it, whole in view, also
// while and after the import it started keeps that button busy.
#include "studio/StudioWorkspace.h"

#include "support/FileDialogKeys.h"
#include "support/KeyboardTab.h"
#include "support/MnemonicText.h"
#include "support/ScrollVisibility.h"
#include "support/TestImages.h"
#include "support/TestTime.h"
#include "support/TestVideoClip.h"
#include "support/WindowActivation.h"
#include "studio/cutter/VideoCutterPage.h"
#include "studio/resizer/MediaResizerPage.h"
#include "ui/FocusInSight.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace nubo {
namespace {
namespace studio_file_dialog {

QAbstractButton* shownButton(QWidget* page, const QString& name) {
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if ((shownText(button->text()) == name || button->accessibleName() == name) && button->isVisible()) return button;
    return nullptr;
}

bool importing(QWidget* tool) {
    if (auto* cutter = qobject_cast<VideoCutterPage*>(tool)) return cutter->model().importing();
    if (auto* resizer = qobject_cast<MediaResizerPage*>(tool)) return resizer->model().importing();
    return false;
}

QString message(QWidget* tool) {
    if (auto* cutter = qobject_cast<VideoCutterPage*>(tool)) return cutter->model().message();
    if (auto* resizer = qobject_cast<MediaResizerPage*>(tool)) return resizer->model().message();
    return {};
}

TEST(StudioFileDialog, TheKeyboardComesBackToTheImportButtonAfterTheDialog) {
    installFocusInSight();
    QTemporaryDir dir;
    ASSERT_TRUE(test::makeTestClip(dir.filePath("clip.mp4"), 0.5));
    QFile picture(dir.filePath("picture.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(test::pngOf(QSize(40, 30)));
    picture.close();

    // No chooser given: the studio opens the desktop's own dialogs.
    QScrollArea window;
    window.setWidgetResizable(true);
    auto* studio = new StudioWorkspace(StudioInputs{.attachmentDirectory = dir.filePath("Attachments")});
    window.setWidget(studio);
    window.resize(700, 420);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntilActiveItself(&window));

    // In this order, as a user goes: an import after another tool's import.
    const struct {
        const char* tool;
        const char* button;
        QString answer;   // empty: Escape
    } steps[] = {
        {"Video Cutter", "Import media…", QString()},
        {"Video Cutter", "Import media…", dir.filePath("clip.mp4")},
        {"Media Resizer", "Import images from this computer", dir.filePath("picture.png")},
        {"Media Resizer", "Import images from this computer", QString()},
    };
    for (const auto& step : steps) {
        const std::string where = std::string(step.tool) + (step.answer.isEmpty() ? ", cancelled" : ", imported");
        studio->select(QString::fromUtf8(step.tool));
        QWidget* tool = studio->toolView();
        QAbstractButton* import = nullptr;
        ASSERT_TRUE(test::waitFor([&] { return (import = shownButton(tool, QString::fromUtf8(step.button))); })) << where;
        test::tabInto(import);
        ASSERT_EQ(QApplication::focusWidget(), import) << where;

        test::answerFileDialogByKeys(step.answer);
        QTest::keyClick(import, Qt::Key_Space);   // returns once the dialog is answered
        if (!step.answer.isEmpty())
            ASSERT_TRUE(test::waitFor([&] { return !importing(tool) && message(tool).startsWith("Imported"); }))
                << where << ": " << message(tool).toStdString();
        EXPECT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == &window; })) << where << ": the window never took keys again";
        EXPECT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == import; }))
            << where << ": the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        EXPECT_TRUE(test::shownWhole(import)) << where;
    }
}

}  // namespace studio_file_dialog
}  // namespace
}  // namespace nubo
