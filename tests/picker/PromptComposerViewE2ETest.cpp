// The picker's prompt composer on a real X display, where the middle button
// pastes the selection.
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/FloatingPickerView.h"
#include "picker/NuboPickerPanel.h"
#include "picker/PickerSearch.h"
#include "picker/PromptComposerView.h"
#include "platform/fake/FakeKeyTap.h"
#include "support/MiddleClickPaste.h"
#include "trigger/TriggerSession.h"
#include "ui/ManyLineBoxes.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace nubo {
namespace {

// A middle click anywhere inside the editor's border pastes the selection:
// the inset around its text once took the clicks near its edges and pasted nothing.
TEST(PromptComposerViewE2E, AMiddleClickAnywhereInThePromptPastesTheSelection) {
    installManyLineBoxes();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "the selection is X's";
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.filePath("data")};
    FakeKeyTap tap;
    TriggerSession session{tap};
    NuboPickerPanel panel{defaults, session};
    panel.show(db, PickerHandle::Callbacks{});
    panel.enterPromptCommand(QString(), 2);
    QPlainTextEdit* prompt = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        PromptComposerView* view = panel.view() ? panel.view()->promptView() : nullptr;
        prompt = view ? view->findChild<QPlainTextEdit*>(QStringLiteral("promptEditor")) : nullptr;
        return prompt && prompt->isVisible();
    }));
    // The prompt mode hides the panel a moment later and shows it again holding
    // the keyboard; a click in between would land on the desktop behind it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(prompt->window(), test::scaledMs(5000)));
    const test::PrimarySelection selection(QStringLiteral("chosen"));
    ASSERT_TRUE(selection.held());

    const QStringList missed = test::missedMiddleClickPastes(prompt, QStringLiteral("chosen"));
    EXPECT_TRUE(missed.isEmpty()) << "no paste at " << missed.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(panel.search().promptText(), QStringLiteral("chosen"));
    panel.hide();
}

}  // namespace
}  // namespace nubo
