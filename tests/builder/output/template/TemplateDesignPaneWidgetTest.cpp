/*
 * Drives the template step of the builder through its real widgets: a test opens the editor,
 * clicks or types, lets events and watches run, and then checks the state, the settings and what
 * the pane shows. Covered are inserted blocks, template chips, saving and setting a default, text
 * formatting, keyboard focus, undo, the logo row and the jump to the Action step. The pane and the
 * state update each other through events, so most checks are valid only after settle(), or after
 * waitFor() where work finishes later. Widgets are found by accessible name or button text, so
 * renaming those breaks the tests.
 */
#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/AIUtilityBuilderView.h"
#include "builder/output/template/TemplateDesign.h"
#include "builder/output/template/TemplateDesignPane.h"
#include "builder/richtext/RichTemplateEditor.h"
#include "core/Defaults.h"
#include "core/RtfCodec.h"
#include "support/TestFiles.h"
#include "support/TestTime.h"
#include "ui/ElidedLabel.h"

#include "core/support/FileSizeLimit.h"
#include "support/FakeFilePicker.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;
namespace keys = nubo::builderStore;

namespace {

// Finds a widget by type and accessible name. Hidden ones are skipped, so a null result can also
// mean that the widget exists but is not shown.
template <typename T>
T* named(QWidget* root, const QString& accessibleName) {
    for (auto* widget : root->findChildren<T*>())
        if (widget->accessibleName() == accessibleName && widget->isVisibleTo(root)) return widget;
    return nullptr;
}

// Matches the exact button text, hidden buttons included. The root matters where the pane and a
// dialog both have a button with the same text.
QPushButton* button(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Holds one editor for the app "Invoice" with two variables, a file picker that answers from the
// test, and an attachments folder that does not exist at first.
class TemplateDesignPaneTest : public ::testing::Test {
protected:
    // The host must be filled in and the variables stored before open(), because the view is built
    // from them. A test may still change the host before that call.
    TemplateDesignPaneTest() {
        host.defaults = &defaults;
        host.clips = [] { return QList<Clip>(); };
        host.attachmentDirectory = folder.filePath("Attachments");
        host.actions = [] { return QStringList{"Invoice"}; };
        host.fileChooser = &files;
        defaults.setString(keys::perApp(keys::variables, "Invoice"), "Client Name, Amount");
    }
    // The editor with its template step open.
    TemplateDesignPane& open() {
        view.reset(new AIUtilityBuilderView(host, "Invoice"));
        view->resize(1400, 860);
        view->show();
        settle();
        // The pane belongs to the Template section; toggling it and settling again makes the pane
        // visible before it is handed out.
        view->section("Template")->toggle();
        settle();
        return *view->findChild<TemplateDesignPane*>();
    }
    // The first pass delivers pending events, then the watches run against the updated values, and
    // the second pass delivers whatever the watches caused.
    void settle() {
        QCoreApplication::processEvents();
        view->state().runWatches();
        QCoreApplication::processEvents();
    }
    const BuilderEditorValues& values() const { return view->state().values(); }
    // Finds an open dialog among the top-level windows. Closed ones may still exist but are not
    // visible, so null means that none is open. Asking for QDialog also matches a QMessageBox,
    // which derives from it.
    template <typename T>
    T* dialog() const {
        for (auto* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) return found;
        return nullptr;
    }

    QTemporaryDir folder;
    Defaults defaults{QString()};
    test::FakeFilePicker files;
    BuilderEditorHost host;
    // Declared last and so destroyed first, while the host, the picker and the settings it uses
    // still exist.
    std::unique_ptr<AIUtilityBuilderView> view;
};

}  // namespace

TEST_F(TemplateDesignPaneTest, TheTemplateStepShowsThePaneAndInsertTableAppendsToThePrompt) {
    auto& pane = open();
    ASSERT_TRUE(pane.isVisible());
    EXPECT_EQ(pane.title(), "5 · Template output");
    // Prompt and rich text are set in the same edit with the same words. The check below confirms
    // that the rich text is still there once the watches have run.
    view->state().edit([](BuilderEditorValues& v) {
        v.prompt = "Dear client";
        v.templateRTFData = QByteArray("{\\rtf1\\ansi \\b Dear\\b0  client}");
    });
    settle();
    ASSERT_TRUE(values().templateRTFData) << "the rich template matches the prompt";

    QTest::mouseClick(button(&pane, "Insert table"), Qt::LeftButton);
    settle();
    // Each variable becomes a column, and its placeholder is the name in lower case without
    // spaces: "Client Name" gives {{clientname}}.
    const auto block = QStringLiteral("\n\n| Client Name | Amount |\n| --- | --- |\n| {{clientname}} | {{amount}} |");
    EXPECT_EQ(values().prompt, "Dear client" + block);
    // The bold word stays bold and the table comes in plain, in the editor and in what is stored.
    ASSERT_TRUE(values().templateRTFData);
    auto* editor = pane.findChild<RichTemplateEditor*>();
    EXPECT_EQ(editor->toPlainText(), values().prompt);
    // charFormat() describes the character before the cursor. Position 2 therefore tests the "e"
    // of "Dear", and the position at the end of the text tests the last character of the table.
    const auto weightAt = [editor](int position) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(position);
        return cursor.charFormat().fontWeight();
    };
    EXPECT_EQ(weightAt(2), QFont::Bold);
    EXPECT_NE(weightAt(int(values().prompt.size())), QFont::Bold);
    // The settings must match the state for both forms, plain and rich, or reopening the app would
    // bring back a different template.
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::prompt, "Invoice")), values().prompt);
    EXPECT_EQ(defaults.bytesValue(keys::perApp(keys::templateRTF, "Invoice")), values().templateRTFData);

    QTest::mouseClick(button(&pane, "Insert signature lines"), Qt::LeftButton);
    // One line for each variable, then a date line that is added although no such variable is
    // configured.
    EXPECT_TRUE(values().prompt.endsWith("Client Name: {{clientname}}\nAmount: {{amount}}\nDate: {{date}}"));
    bool counted = false;
    for (auto* label : pane.findChildren<QLabel*>())
        counted |= label->text().startsWith("Configured inputs: 0 source collections · 2 variables · live values");
    EXPECT_TRUE(counted);
}

// Follows one template through its whole course: picked as a chip, saved under a new name, then
// made the default.
TEST_F(TemplateDesignPaneTest, ChipsSaveAlertAndDefaultQuestion) {
    auto& pane = open();
    auto* formal = named<QToolButton>(&pane, "Formal Letter");
    ASSERT_NE(formal, nullptr);
    EXPECT_EQ(named<QToolButton>(&pane, "Modern"), nullptr);
    QTest::mouseClick(formal, Qt::LeftButton);
    settle();
    EXPECT_EQ(values().templateStyle, "Formal Letter");
    EXPECT_TRUE(values().prompt.startsWith("APPOINTMENT LETTER\n"));
    // The chip is looked up again because choosing one rebuilds the row, so the earlier pointer
    // must not be used.
    EXPECT_TRUE(named<QToolButton>(&pane, "Formal Letter")->isChecked());
    EXPECT_EQ(named<QComboBox>(&pane, "Template")->currentText(), "Formal Letter");

    QTest::mouseClick(button(&pane, "Save Template"), Qt::LeftButton);
    // The click returns while the dialog is still open, which is why the test can find it and work
    // in it from here.
    auto* alert = dialog<QDialog>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Save as new template");
    auto* field = alert->findChild<QLineEdit*>();
    EXPECT_EQ(field->text(), "Formal Letter");
    // The field is prefilled with the current style. Selecting it all makes the typed name replace
    // it, and the spaces typed around "Letters" must be gone from the saved name.
    field->selectAll();
    QTest::keyClicks(field, "  Letters ");
    QTest::mouseClick(button(alert, "Save"), Qt::LeftButton);
    settle();
    EXPECT_EQ(defaults.stringList("wexaAppBuilderSavedTemplates.Invoice"), QStringList{"Letters"});
    EXPECT_EQ(values().templateStyle, "Letters");
    EXPECT_EQ(values().status, "Saved “Letters” with rich formatting in this app’s template library.");
    EXPECT_FALSE(values().showSaveTemplateAlert);
    EXPECT_EQ(dialog<QDialog>(), nullptr);
    EXPECT_TRUE(named<QToolButton>(&pane, "Letters")->isChecked());
    auto* picker = named<QComboBox>(&pane, "Template");
    // A saved template is added at the end of the picker.
    EXPECT_EQ(picker->itemText(picker->count() - 1), "Letters");

    QTest::mouseClick(button(&pane, "Set as Default"), Qt::LeftButton);
    auto* question = dialog<QMessageBox>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), "Set as default template?");
    // The button in the pane has the same text, so the search starts from the question; otherwise
    // the click could just ask again.
    QTest::mouseClick(button(question, "Set as Default"), Qt::LeftButton);
    settle();
    EXPECT_EQ(defaults.stringValue(keys::perApp(keys::finalTemplate, "Invoice")), "Letters");
    EXPECT_EQ(values().status, "“Letters” is now the default template for this app.");
    bool shown = false;
    for (auto* label : pane.findChildren<QLabel*>()) shown |= label->text() == "Default: Letters";
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialog<QMessageBox>(), nullptr);
}

// "Saved" and "is now the default" were said while defaults.json was still to
// be written, and stayed when it could not be.
TEST_F(TemplateDesignPaneTest, SavedAndDefaultWaitForTheSettingsFile) {
    Defaults onDisk(folder.filePath("defaults.json"));
    host.defaults = &onDisk;
    // Declared after onDisk, so it runs before onDisk is destroyed. The fixture's own view member
    // would outlive this local store.
    const auto closeFirst = qScopeGuard([this] { view.reset(); });   // the editor holds the settings store
    auto& pane = open();
    // The expected message is built from the system's text for EFBIG, the error for a write beyond
    // the file size limit.
    const QString notSaved = onDisk.saveFailedMessage(qt_error_string(EFBIG));
    QStringList statuses;
    // Records each change of status, so a success message that shows briefly and is then replaced
    // would still be caught. On an empty list value() returns an empty string, so a blank first
    // status is not recorded.
    QObject::connect(&view->state(), &AIUtilityBuilderState::changed, [&] {
        if (statuses.value(statuses.size() - 1) != values().status) statuses << values().status;
    });
    // The status that follows `act`.
    const auto saidAfter = [&](const std::function<void()>& act) {
        // Waits on the count and not on the text, since both failing actions end in the same
        // message and the second could not be told from the first.
        const int before = view->state().statusCount();
        act();
        EXPECT_TRUE(waitFor([&] { return view->state().statusCount() > before; })) << values().status.toStdString();
        return values().status;
    };
    {
        // The limit holds for this block, so both saves inside it fail; the call after the block
        // runs without it.
        FileSizeLimit full(0);
        EXPECT_EQ(saidAfter([&] {
                      QTest::mouseClick(button(&pane, "Save Template"), Qt::LeftButton);
                      auto* field = dialog<QDialog>()->findChild<QLineEdit*>();
                      field->selectAll();
                      QTest::keyClicks(field, "Letters");
                      QTest::mouseClick(button(dialog<QDialog>(), "Save"), Qt::LeftButton);
                  }),
                  notSaved);
        EXPECT_EQ(saidAfter([&] {
                      QTest::mouseClick(button(&pane, "Set as Default"), Qt::LeftButton);
                      QTest::mouseClick(button(dialog<QMessageBox>(), "Set as Default"), Qt::LeftButton);
                  }),
                  notSaved);
    }
    EXPECT_FALSE(statuses.contains("Saved “Letters” with rich formatting in this app’s template library."));
    EXPECT_FALSE(statuses.contains("“Letters” is now the default template for this app."));
    // The same action now succeeds, which shows that the earlier failure did not leave the store
    // or the editor stuck.
    EXPECT_EQ(saidAfter([&] { view->state().setAsDefault(); }), "“Letters” is now the default template for this app.");
}

// Applies bold, a size and a colour to one selection and then reads the stored RTF back, so the
// check covers what is saved and not just what the editor displays.
TEST_F(TemplateDesignPaneTest, ToolbarFormatsTheSelectionAndTheColourWellMarksCustom) {
    auto& pane = open();
    auto* editor = pane.findChild<RichTemplateEditor*>();
    editor->setFocus();
    QTest::keyClicks(editor, "Total due");
    settle();
    EXPECT_EQ(values().prompt, "Total due");
    // The toolbar acts on the selection, so the whole text is selected once and must stay selected
    // through all three changes.
    editor->selectAll();

    QTest::mouseClick(named<QToolButton>(&pane, "Bold"), Qt::LeftButton);
    auto* sizes = named<QComboBox>(&pane, "Font size");
    EXPECT_EQ(sizes->count(), 11);
    EXPECT_EQ(sizes->itemText(4), "14 pt");
    // Emits the signal that a user's pick sends; index 4 is the "14 pt" entry checked above.
    sizes->activated(4);
    settle();
    EXPECT_EQ(values().templateFontSize, 14);

    QTest::mouseClick(button(&pane, "Font colour"), Qt::LeftButton);
    auto* colours = dialog<QColorDialog>();
    ASSERT_NE(colours, nullptr);
    EXPECT_FALSE(colours->testOption(QColorDialog::ShowAlphaChannel));
    colours->setCurrentColor(QColor(200, 0, 0));
    colours->accept();
    settle();
    // A colour chosen in the dialog is stored under the name "Custom", while its actual value is
    // read from the pane and from the rich text.
    EXPECT_EQ(values().templateFontColor, "Custom");
    EXPECT_EQ(pane.editorColor(), QColor(200, 0, 0));

    ASSERT_TRUE(values().templateRTFData);
    const auto rich = readRtf(*values().templateRTFData);
    ASSERT_TRUE(rich.ok());
    // A single run means that all three formats cover the same characters. If one had reached only
    // part of the text, there would be more runs.
    ASSERT_EQ(rich->runs().size(), 1);
    const auto& format = rich->runs().first().format;
    EXPECT_TRUE(format.bold);
    EXPECT_EQ(format.size, 14.0);
    EXPECT_EQ(format.color, (RichTextColor{200, 0, 0}));
    EXPECT_EQ(values().prompt, "Total due");
}

// Formatting with the mouse keeps the keyboard in the editor: Undo right after
// Bold takes the Bold back, and the next letters land in the text.
TEST_F(TemplateDesignPaneTest, ToolbarClicksLeaveTheKeyboardWithTheEditor) {
    auto& pane = open();
    // focusWidget() reports a widget only within the active window, so the focus checks below
    // depend on this call.
    QApplication::setActiveWindow(view.get());
    auto* editor = pane.findChild<RichTemplateEditor*>();
    editor->setFocus();
    QTest::keyClicks(editor, "Total");
    editor->selectAll();
    // Missing rich text, unreadable RTF and an empty document all count as not bold, so the check
    // after Undo holds whether the RTF is rewritten or dropped.
    const auto boldAtStart = [&] {
        const auto rich = readRtf(values().templateRTFData.value_or(QByteArray()));
        return rich.ok() && !rich->runs().isEmpty() && rich->runs().first().format.bold;
    };

    QTest::mouseClick(named<QToolButton>(&pane, "Bold"), Qt::LeftButton);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_TRUE(boldAtStart());
    // Sent to whichever widget has the focus, not to the editor directly, so that focus left on a
    // button would make the test fail.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(boldAtStart());

    auto* sizes = named<QComboBox>(&pane, "Font size");
    sizes->setFocus(Qt::MouseFocusReason);   // what a click on the box does
    sizes->activated(4);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // The text is still selected. End drops the selection and moves to the end, so "!" is appended
    // and does not replace "Total".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), "!");
    settle();
    EXPECT_EQ(values().prompt, "Total!");
}

// Choosing a template chip by keyboard rebuilds the chips; the keyboard stays
// on the chosen one.
TEST_F(TemplateDesignPaneTest, AChipChosenByKeyboardKeepsTheKeyboard) {
    auto& pane = open();
    QApplication::setActiveWindow(view.get());
    auto* formal = named<QToolButton>(&pane, "Formal Letter");
    // Tab focus and the space bar are the keyboard route; a mouse click would not show where the
    // focus goes after the rebuild.
    formal->setFocus(Qt::TabFocusReason);
    QTest::keyClick(formal, Qt::Key_Space);
    settle();
    ASSERT_EQ(values().templateStyle, "Formal Letter");
    // The chip is found anew and compared with the focus, because the widget that took the key
    // press has been replaced.
    EXPECT_EQ(QApplication::focusWidget(), named<QToolButton>(&pane, "Formal Letter"));
}

// Undoing a format given to a word mid-text gives that word's selection back,
// and the next letter replaces it there, not at the start of the text.
TEST_F(TemplateDesignPaneTest, UndoAfterAFormatGivesTheSelectionBack) {
    auto& pane = open();
    QApplication::setActiveWindow(view.get());
    auto* editor = pane.findChild<RichTemplateEditor*>();
    editor->setFocus();
    QTest::keyClicks(editor, "Total due now");
    // Each round formats the word and undoes it, so the next round begins with the same plain text
    // and the same selection.
    for (const char* format : {"Bold", "Italic", "Underline"}) {
        QTextCursor word(editor->document());
        word.setPosition(9);
        word.setPosition(6, QTextCursor::KeepAnchor);   // "due", selected backwards
        editor->setTextCursor(word);
        QTest::mouseClick(named<QToolButton>(&pane, format), Qt::LeftButton);
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        const QTextCursor after = editor->textCursor();
        // Anchor and position are checked separately: a selection restored the other way round,
        // from 6 to 9, would cover the same word but move the cursor.
        EXPECT_EQ(after.anchor(), 9) << format;
        EXPECT_EQ(after.position(), 6) << format;
    }
    // Relies on the selection left by the last undo: "X" replaces "due" and gives "Total X now".
    // With the cursor at the start it would give "XTotal due now".
    QTest::keyClicks(QApplication::focusWidget(), "X");
    settle();
    EXPECT_EQ(values().prompt, "Total X now");
}

TEST_F(TemplateDesignPaneTest, LogoRowAddsADocumentAndRemovesIt) {
    auto& pane = open();
    auto* assetName = pane.findChild<ElidedLabel*>();
    EXPECT_FALSE(assetName->isVisibleTo(&pane));
    // No answer has been set on the picker yet, so this first click acts as a cancelled choice:
    // the picker was asked once and no folder was created.
    QTest::mouseClick(button(&pane, "Add logo…"), Qt::LeftButton);   // cancelled
    EXPECT_EQ(files.titles.size(), 1);
    EXPECT_FALSE(QDir(host.attachmentDirectory).exists());

    writeFile(folder.filePath("Letter head.txt"), "Dear {{clientname}},\nThank you.");
    files.answer = {folder.filePath("Letter head.txt")};
    QTest::mouseClick(button(&pane, "Add logo…"), Qt::LeftButton);
    // The document is read after the click has returned, so the test waits until its text has
    // become the prompt.
    EXPECT_TRUE(nubo::test::waitFor([&] { return values().prompt == "Dear {{clientname}},\nThank you."; }));
    // The stored copy has a prefix before the original file name, so just the ending is compared.
    EXPECT_TRUE(values().assetPath.endsWith("-Letter head.txt"));
    EXPECT_TRUE(assetName->isVisibleTo(&pane));
    // The label may show a shortened name; fullText() is the complete one whatever the width of
    // the pane.
    EXPECT_EQ(assetName->fullText(), QFileInfo(values().assetPath).fileName());
    bool reference = false;
    for (auto* label : pane.findChildren<QLabel*>())
        reference |= label->isVisibleTo(&pane) && label->text() == "Reference: " + assetName->fullText();
    EXPECT_TRUE(reference);

    QTest::mouseClick(button(&pane, "Remove logo"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(values().assetPath.isEmpty());
    // The key is removed from the settings, not kept with an empty path.
    EXPECT_FALSE(defaults.contains(keys::perApp(keys::asset, "Invoice")));
    EXPECT_FALSE(assetName->isVisibleTo(&pane));
}

TEST_F(TemplateDesignPaneTest, ChangeModelOpensTheActionStep) {
    auto& pane = open();
    // The Action step is open to begin with, so this closes it. Without that, finding it open at
    // the end would prove nothing about the button.
    view->section("Action")->toggle();
    settle();
    ASSERT_FALSE(view->section("Action")->isOpen());
    bool named = false;
    for (auto* label : pane.findChildren<QLabel*>()) named |= label->text() == "AI draft uses " + CollectionAIModelProfile::starter().name;
    EXPECT_TRUE(named);
    QTest::mouseClick(button(&pane, "Change model"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(view->section("Action")->isOpen());
    // The selected tab must change along with the section, so that the state agrees with what is
    // shown.
    EXPECT_EQ(values().selectedSetupTab, "Action");
}
