/*
 * Drives the template tool rows through clicks and key presses and checks them against the builder
 * state they share. Edits of the state show in the widgets, and the widgets write back to it:
 * listed references, the external prompt, the status. Chosen files come from the fake picker and
 * are copied into a temporary folder, and the address behind a site button is read from a
 * notification. Results that arrive later through the event loop are awaited with waitFor.
 */
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/output/template/ExternalAIPrompt.h"
#include "builder/output/template/ExternalPromptBox.h"
#include "builder/output/template/ReferenceTemplatesRow.h"
#include "builder/output/template/TemplateDraftRow.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "support/TestFiles.h"

#include "support/FakeFilePicker.h"
#include "support/TestTime.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

QPushButton* pushButton(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Each chip is known by its remove button, whose accessible name is the word Remove, a space and
// the file name; mid(7) cuts those seven characters. Hidden buttons are skipped, so a chip that
// still exists but is no longer shown does not count.
QStringList chipNames(QWidget* row) {
    QStringList names;
    for (auto* remove : row->findChildren<QToolButton*>())
        if (remove->isVisibleTo(row) && remove->accessibleName().startsWith("Remove "))
            names << remove->accessibleName().mid(7);
    return names;
}

// The order of the members matters: state is built from defaults, and host points at chooser, so
// these two are declared before their users and outlive them.
class TemplateToolRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.attachmentDirectory = dir.filePath("Attachments");
        host.fileChooser = &chooser;
    }

    QTemporaryDir dir;
    test::FakeFilePicker chooser;
    BuilderEditorHost host;
    Defaults defaults;
    AIUtilityBuilderState state{"Invoice Maker", defaults, [] { return QList<Clip>(); }};
};

}  // namespace

// The title is part of the check: while a draft runs the button reads Drafting…, and the lookup by
// text would return null if it had not changed. No events are processed between edit and check, so
// the row must update within state.edit.
TEST_F(TemplateToolRowsTest, DraftButtonNeedsAKeyAndIdleState) {
    TemplateDraftRow row(state, host);
    const struct {
        const char* key;
        bool busy;
        bool enabled;
        const char* title;
    } cases[] = {
        {"", false, false, "Draft with AI"},
        {"sk", false, true, "Draft with AI"},
        {"sk", true, false, "Drafting…"},
    };
    for (const auto& c : cases) {
        state.edit([&](BuilderEditorValues& v) {
            v.apiKey = c.key;
            v.templateBusy = c.busy;
        });
        QPushButton* draft = pushButton(&row, QString::fromUtf8(c.title));
        ASSERT_NE(draft, nullptr) << c.title;
        EXPECT_EQ(draft->isEnabled(), c.enabled) << c.key << c.busy;
    }
}

TEST_F(TemplateToolRowsTest, ReferenceMenuAddsSamplesAndFilesAsChips) {
    ReferenceTemplatesRow row(state, host);
    row.resize(600, 120);
    row.show();
    QWidget* menu = row.referenceTemplateMenu();
    pushButton(&row, "Add template reference…")->click();
    EXPECT_TRUE(menu->isVisible());
    pushButton(menu, "Nubo invoice example")->click();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(chipNames(&row), QStringList{"template-reference-WexaInvoiceReference.png"});

    test::writeFile(dir.filePath("Quote 2024.pdf"), "%PDF");
    chooser.answer = {dir.filePath("Quote 2024.pdf")};
    pushButton(&row, "Add template reference…")->click();
    pushButton(menu, "Choose my own template files…")->click();
    EXPECT_FALSE(menu->isVisible());
    // Chosen files are copied off the window's thread; their chips show from the event loop.
    ASSERT_TRUE(test::waitFor([&] { return chipNames(&row).size() == 2; })) << chipNames(&row).join(", ").toStdString();
    EXPECT_TRUE(chipNames(&row).last().endsWith("-Quote 2024.pdf"));

    // Removing a chip unlists the reference from inside its own button.
    for (auto* remove : row.findChildren<QToolButton*>())
        if (remove->accessibleName() == "Remove template-reference-WexaInvoiceReference.png") remove->click();
    // The clicked button belongs to the chip being removed, so the event loop gets a turn to
    // finish the removal before the chips are counted.
    QApplication::processEvents();
    EXPECT_EQ(state.values().referenceTemplatePaths.size(), 1);
    EXPECT_EQ(chipNames(&row).size(), 1);
    // Removing a chip ends the listing but leaves the copied file in the attachment folder.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Attachments/template-reference-WexaInvoiceReference.png")));
}

TEST_F(TemplateToolRowsTest, ExternalPromptBoxBuildsCopiesAndOpensSites) {
    state.edit([](BuilderEditorValues& v) {
        v.variableNames = "Client Name";
        v.prompt = "Bill {{clientname}}";
    });
    ExternalPromptBox box(state, host);
    box.show();
    auto* editor = box.findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible());

    // Opening builds the prompt from the setup.
    box.findChild<QToolButton*>()->click();
    EXPECT_TRUE(state.values().showExternalPrompt);
    EXPECT_TRUE(editor->isVisible());
    const QString built = externalAIPrompt::makeExternalAIPrompt(state);
    EXPECT_EQ(editor->toPlainText(), built);
    EXPECT_EQ(state.values().externalPrompt, built);

    // Edits stay in the box; copying rebuilds from the setup as it is now.
    QTest::keyClicks(editor, "extra");
    EXPECT_TRUE(state.values().externalPrompt.contains("extra"));
    // The box now holds the typed word and the state a newer input value. Copying must lose the
    // first and take up the second, which shows that it builds afresh instead of copying the
    // editor's text.
    state.edit([](BuilderEditorValues& v) { v.inputValues["Client Name"] = "Acme"; });
    pushButton(&box, "Copy complete prompt")->click();
    const QString rebuilt = externalAIPrompt::makeExternalAIPrompt(state);
    EXPECT_TRUE(rebuilt.contains("• Client Name [String]: Acme"));
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Clipboard), rebuilt);
    EXPECT_EQ(editor->toPlainText(), rebuilt);
    EXPECT_EQ(state.values().status, externalAIPrompt::copiedStatus);

    QStringList opened;
    QObject context;
    NotificationCenter::shared().observe(notifications::wexaOpenAPIConfiguration, &context,
                                         [&](const Notification& n) { opened << n.stringValue("url"); });
    // The earlier copy left the prompt on the clipboard, which would hide whether the site button
    // copies anything.
    QApplication::clipboard()->clear();
    pushButton(&box, "Claude")->click();
    EXPECT_TRUE(nubo::test::waitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList{"https://claude.ai/"});
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());   // a site button copies nothing

    // Closing (the title opens and closes too) keeps the text.
    for (auto* label : box.findChildren<QLabel*>())
        if (label->text() == "Copy prompt for another AI · no Nubo generation call") QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(state.values().externalPrompt, rebuilt);
}
