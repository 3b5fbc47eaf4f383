// The floating picker of the real application over another window: it opens on
// "\" without taking the keyboard, narrows as the user types, pastes the row
// the user clicks, and closes on Escape.
#include "core/ProfileActivation.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// "/ty" is the only one that matches "tha", and it is not the first row of the
// whole list, so a click on the first row shows whether the list narrowed.
QList<Clip> shortcuts() {
    return {Clip{.key = "/mtg", .name = "Meeting agenda", .text = "Agenda: goals, owners, next steps.", .group = "Work"},
            Clip{.key = "/addr", .name = "Office address", .text = "1 Harbour Road, Springfield", .group = "Personal"},
            Clip{.key = "/ty", .name = "Warm thank you", .text = thanksPhrase, .group = "Personal"}};
}

struct PickerE2E : ::testing::Test {
    NuboApp app;
    DesktopTarget target{QStringLiteral("Picker target")};

    void SetUp() override {
        ASSERT_TRUE(NuboApp::seedShortcuts("ann", shortcuts()));
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
        ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
        ASSERT_TRUE(target.start());
    }
};

}  // namespace

TEST_F(PickerE2E, BackslashShowsThePickerWithoutTakingTheKeyboardAndEscapeClosesIt) {
    ASSERT_TRUE(target.focus());
    ASSERT_EQ(PickerWindow::activeWindow(), target.windowId());

    ASSERT_TRUE(NuboApp::type("\\"));
    ASSERT_TRUE(PickerWindow::waitShown());
    EXPECT_EQ(PickerWindow::activeWindow(), target.windowId());
    EXPECT_EQ(focusedWindow(), target.windowId());

    // Typing goes on reaching the application under the picker.
    ASSERT_TRUE(NuboApp::type("ty"));
    EXPECT_TRUE(target.waitForText("\\ty")) << target.text().toStdString();
    ASSERT_TRUE(PickerWindow::shown());

    ASSERT_TRUE(NuboApp::key("Escape"));
    EXPECT_TRUE(PickerWindow::waitGone());
    EXPECT_EQ(PickerWindow::activeWindow(), target.windowId());
    EXPECT_EQ(target.text(), "\\ty");
}

TEST_F(PickerE2E, TypedQueryNarrowsTheListAndTheClickedRowReplacesTheTypedCode) {
    ASSERT_TRUE(target.focus());
    ASSERT_TRUE(NuboApp::type("\\tha"));
    ASSERT_TRUE(PickerWindow::waitShown());
    ASSERT_TRUE(target.waitForText("\\tha")) << target.text().toStdString();
    const quint64 picker = PickerWindow::shown();

    PickerRows layout(shortcuts());
    const QSize size = PickerWindow::size(picker);
    ASSERT_EQ(layout.rows(QString(), size).value(0).key, "/mtg");
    const auto narrowed = layout.rows("tha", size);
    ASSERT_FALSE(narrowed.isEmpty());
    ASSERT_EQ(narrowed.first().key, "/ty");

    // The keys reached the target; the application's own copy of them runs
    // through the key observer and one queued search step, well within this.
    QTest::qWait(nubo::test::scaledMs(500));
    ASSERT_TRUE(PickerWindow::click(picker, narrowed.first().centre));

    EXPECT_TRUE(target.waitForText(thanksPhrase, 8000)) << target.text().toStdString();
    EXPECT_TRUE(PickerWindow::waitGone());
    EXPECT_EQ(PickerWindow::activeWindow(), target.windowId());
}
