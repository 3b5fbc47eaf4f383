#include "ai/APIKeyText.h"
#include "core/KeyStore.h"
#include "picker/ClipboardRewriteView.h"
#include "picker/FloatingPickerView.h"
#include "picker/NuboPickerPanel.h"
#include "picker/PromptComposer.h"
#include "picker/PromptComposerView.h"
#include "support/QtPrinters.h"
#include "support/TestApplication.h"
#include "trigger/InlineAICommands.h"
#include "trigger/ShortcutExpansion.h"
#include "trigger/TriggerContext.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMimeData>

#include <algorithm>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// The picker's AI commands over the application's own rewrite key look-up and
// an in-memory keyring.
struct PickerKeyRoads : ::testing::Test {
    test::TestApplication t{false};
    NuboPickerPanel panel{t.defaults, t.app->session()};

    void SetUp() override {
        t.app->setPicker(&panel);
        panel.show(t.app->db(), {});
        auto* copied = new QMimeData;
        copied->setText("Dear team, thanks!");
        t.platform.pasteboard->write(copied);
        settleKeyring();   // the read at start
    }
    void TearDown() override {
        t.keyring.release();   // a failed check must not leave the keyring's thread waiting
        panel.hide();
        t.app->setPicker(nullptr);
    }

    // Runs every keyring call and its answer.
    static void settleKeyring() {
        ASSERT_TRUE(KeyStore::waitForBackground(test::scaledMs(5000)));
        QCoreApplication::processEvents();
    }
    // The keyring is asked afresh for the rewrite key, as after a start with
    // it locked (`failing`: its unlock prompt cancelled).
    void keyringAnswers(bool failing) {
        settleKeyring();
        t.keyring.failing = failing;
        KeyStore::resetCache();
        const int reads = t.keyring.reads;
        rewriteWithTone();   // the first ask reads the key in the background
        settleKeyring();
        ASSERT_GT(t.keyring.reads, reads);
    }

    void rewriteWithTone() { t.app->expansion().inlineCommands().rewriteClipboardToTone("Warm", 6, " "); }
    QString rewriteStatus() {
        panel.enterRewriteCommand("Dear team, thanks!", 7);
        EXPECT_TRUE(test::waitFor([&] { return panel.view() && panel.view()->rewriteView()->isVisible(); }));
        panel.view()->rewriteView()->rewriteClipboardText();   // asked anyway
        return panel.view()->rewriteView()->rewriteStatus();
    }
    QString promptStatus() {
        panel.enterPromptCommand("Write-a-poem", 14);
        EXPECT_TRUE(test::waitFor([&] { return panel.view() && panel.view()->promptView()->isVisible(); }));
        return panel.view()->promptView()->findChild<QLabel*>("promptStatusLabel")->text();
    }
    // Whether the image studio of "\img" says `text` once its key has been read.
    bool imageStudioSays(const QString& text) {
        panel.enterImageCommand({});
        QWidget* studio = nullptr;
        EXPECT_TRUE(test::waitFor([&] {
            studio = panel.view() ? panel.view()->findChild<QWidget*>("imageStudioScroll") : nullptr;
            return studio && studio->isVisible();
        }));
        if (!studio) return false;
        settleKeyring();
        const auto labels = studio->findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(),
                           [&](const QLabel* label) { return !label->isHidden() && label->text() == text; });
    }
};

}  // namespace

TEST_F(PickerKeyRoads, AKeyTheKeyringCouldNotReadIsSaidSoNotAskedFor) {
    const struct {
        bool failing;
        QString toneNotice;
        QString rewriteStatus;
        QString promptStatus;
        bool imageStudioSaysUnreadable;
    } cases[] = {
        // Locked, its unlock prompt cancelled: a key may well be stored.
        {true, keyUnreadableText, keyUnreadableText,
         "Saved shortcut text and media references are expanded. " + keyUnreadableText, true},
        // Unlocked, and no key stored: each road asks for one.
        {false, InlineAICommands::noKeyNotice, ClipboardRewriteView::noKeyStatus, PromptComposer::noKeyStatus, false},
    };
    for (const auto& c : cases) {
        keyringAnswers(c.failing);
        rewriteWithTone();
        EXPECT_EQ(t.app->state().notice(), c.toneNotice) << c.failing;
        settleKeyring();
        EXPECT_EQ(rewriteStatus(), c.rewriteStatus) << c.failing;
        settleKeyring();
        EXPECT_EQ(promptStatus(), c.promptStatus) << c.failing;
        settleKeyring();
        EXPECT_EQ(imageStudioSays(keyUnreadableText), c.imageStudioSaysUnreadable) << c.failing;
        panel.hide();   // the next popup builds its views afresh
        panel.show(t.app->db(), {});
    }
}

// The key's first read while the keyring's unlock prompt is open: no road
// says there is no key meanwhile, and each says what the keyring answered
// once it has (the rewrite asked meanwhile follows that answer).
TEST_F(PickerKeyRoads, AKeyStillBeingReadIsNotAskedFor) {
    const struct {
        bool failing;   // the prompt cancelled, else unlocked with no key stored
        QString toneNotice;
        QString rewriteStatus;
        QString promptStatus;
    } cases[] = {
        {true, keyUnreadableText, keyUnreadableText, PromptComposer::expandedNote + keyUnreadableText},
        {false, InlineAICommands::noKeyNotice, ClipboardRewriteView::noKeyStatus, PromptComposer::noKeyStatus},
    };
    const auto saysNoKey = [](const QString& text) {
        return text.contains("Add an API key") || text.contains(keyUnreadableText);
    };
    for (const auto& c : cases) {
        settleKeyring();
        t.keyring.failing = c.failing;
        KeyStore::resetCache();
        t.app->state().setNotice(QString());
        t.keyring.hold();
        panel.hide();   // a popup with views built afresh, while the prompt is open
        panel.show(t.app->db(), {});

        rewriteWithTone();
        EXPECT_FALSE(saysNoKey(t.app->state().notice())) << t.app->state().notice().toStdString();
        EXPECT_FALSE(saysNoKey(rewriteStatus())) << c.failing;
        EXPECT_FALSE(panel.view()->rewriteView()->canRewrite());
        EXPECT_FALSE(saysNoKey(promptStatus())) << c.failing;

        ASSERT_TRUE(test::waitFor([&] { return t.keyring.waiting > 0; }));
        t.keyring.release();
        settleKeyring();
        EXPECT_EQ(t.app->state().notice(), c.toneNotice) << c.failing;
        EXPECT_EQ(panel.view()->rewriteView()->rewriteStatus(), c.rewriteStatus) << c.failing;
        EXPECT_EQ(panel.view()->promptView()->findChild<QLabel*>("promptStatusLabel")->text(), c.promptStatus)
            << c.failing;
    }
}
