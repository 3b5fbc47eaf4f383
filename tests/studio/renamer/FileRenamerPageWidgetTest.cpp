/*
 * Operates the renamer page as a user would, through its buttons, rule box and text fields, and
 * finds those widgets by their visible texts. It follows one session from an empty page through
 * choosing files, switching rules, typing and renaming to clearing the list. Each step builds on
 * the state the previous one left.
 */
#include "studio/renamer/FileRenamerPage.h"

#include "support/FakeFilePicker.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace nubo {

namespace {

// Returns null when no button has exactly this text, so a changed caption shows up at the caller's
// assertion.
QPushButton* button(QWidget& page, const QString& text) {
    for (QPushButton* b : page.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

TEST(FileRenamerPage, EnablesRenameOnlyWithFilesAndTheRuleInputItNeeds) {
    QTemporaryDir dir;
    test::FakeFilePicker picker;
    FileRenamerPage page(picker);
    page.resize(920, 660);
    // The visibility checks below need a shown page, as a child of a hidden window never counts as
    // visible.
    page.show();
    auto* rename = button(page, "Rename files");
    auto* clear = button(page, "Clear list");
    ASSERT_TRUE(rename && clear);
    EXPECT_FALSE(rename->isEnabled());
    EXPECT_FALSE(clear->isEnabled());

    for (const char* name : {"one two.txt", "b.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    picker.answer = {dir.filePath("one two.txt"), dir.filePath("b.txt")};
    button(page, "Choose files…")->click();
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_FALSE(rename->isEnabled());   // "Add prefix" with nothing to add

    auto* mode = page.findChild<QComboBox*>();
    struct Case { const char* mode; bool enabled; bool value; bool replacement; bool start; };
    // The value field is still empty, so rules that need text keep the button off, while Lowercase
    // and numbering turn it on. Find & replace comes last because the typing further down needs it
    // selected.
    const Case cases[] = {
        {"Replace suffix", false, true, true, false},
        {"Lowercase", true, false, false, false},
        {"Sequential numbering", true, false, false, true},
        {"Find & replace", false, true, true, false},
    };
    QLineEdit* replacement = nullptr;
    QLineEdit* start = nullptr;
    for (QLineEdit* field : page.findChildren<QLineEdit*>()) {
        if (field->placeholderText() == "Replace with") replacement = field;
        if (field->placeholderText() == "Starting number") start = field;
    }
    for (const Case& c : cases) {
        mode->setCurrentText(c.mode);
        EXPECT_EQ(rename->isEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(replacement->isVisible(), c.replacement) << c.mode;
        EXPECT_EQ(start->isVisible(), c.start) << c.mode;
    }
    // Looked up only after the loop, while the selected rule is the one that labels its value
    // field this way.
    QLineEdit* find = nullptr;
    for (QLineEdit* field : page.findChildren<QLineEdit*>())
        if (field->placeholderText() == "Text to find") find = field;
    ASSERT_TRUE(find && find->isVisible());
    QTest::keyClicks(find, "one");
    QTest::keyClicks(replacement, "1");
    EXPECT_TRUE(rename->isEnabled());
    auto* list = page.findChild<QTreeWidget*>();
    // The first row is the first file picked: "one two" with "one" replaced by "1", and the
    // extension put back.
    EXPECT_EQ(list->topLevelItem(0)->text(2), "1 two.txt");

    rename->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("1 two.txt")));
    // Both files stay listed after the rename, including b.txt, whose name did not change.
    bool counted = false;
    for (QLabel* label : page.findChildren<QLabel*>())
        counted |= label->text() == "2 files selected";
    EXPECT_TRUE(counted);
    clear->click();
    EXPECT_FALSE(rename->isEnabled());
}

}  // namespace nubo
