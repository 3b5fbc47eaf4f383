/*
 * Checks the bookmark form at two levels: the static rule that turns raw field text into a link or
 * a refusal, and the dialog working against a store. The dialog fills its fields from a link
 * stored under the same address, so that link has to be saved before the editor is constructed.
 * What the fields hold goes back to the store through save(), where the test reads it.
 */
#include "browser/page/BrowserBookmarkEditor.h"

#include "browser/WexaBrowserTabs.h"
#include "core/Defaults.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace nubo;

// In the first row the address is trimmed and gains a scheme, and the tags split at commas into
// news, blank, tech, news: the blank goes, the repeat stays.
TEST(BrowserBookmarkEditor, SaveRuleCleansTagsCompletesTheAddressAndFallsBackToTheInitialName) {
    struct Case {
        const char* title;
        const char* url;
        const char* tags;
        std::optional<BrowserBookmarkEditor::Link> expected;
    };
    using Link = BrowserBookmarkEditor::Link;
    const Case cases[] = {
        {"Daily", " news.test/today \n", " news, ,tech, news", Link{"Daily", "https://news.test/today", {"news", "tech", "news"}}},
        {"  ", "ftp://files.test/a", "", Link{"Page", "ftp://files.test/a", {}}},
        {"Daily", "https://exa mple.test/", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto link = BrowserBookmarkEditor::linkFrom(c.title, c.url, c.tags, "Page");
        ASSERT_EQ(link.has_value(), c.expected.has_value()) << c.url;
        // Both optionals are empty here, so there is no link to read below.
        if (!link) continue;
        EXPECT_EQ(link->title, c.expected->title);
        EXPECT_EQ(link->url, c.expected->url);
        EXPECT_EQ(link->tags, c.expected->tags);
    }
}

TEST(BrowserBookmarkEditor, APageSavedBeforeStartsFromItsTagsNoteAndCollection) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    store.saveCurrent("Old name", "https://a.test/", {"x", "y"}, "why", "Work");
    BrowserBookmarkEditor editor(store, "New name", "https://a.test/");
    const auto field = [&](const char* name) {
        for (auto* edit : editor.findChildren<QLineEdit*>())
            if (edit->placeholderText() == QString::fromUtf8(name)) return edit;
        return static_cast<QLineEdit*>(nullptr);
    };
    EXPECT_EQ(field("Name")->text(), "New name");
    EXPECT_EQ(field("Tags · comma separated")->text(), "x, y");
    EXPECT_EQ(field("Collection")->text(), "Work");
    EXPECT_EQ(editor.findChild<QPlainTextEdit*>()->toPlainText(), "why");

    // A collection button fills the field; saving stores the link once.
    for (auto* button : editor.findChildren<QPushButton*>())
        if (button->text() == "Favorites") button->click();
    EXPECT_EQ(field("Collection")->text(), "Favorites");
    field("URL")->setText("");
    field("URL")->setText("https://a.test/");
    editor.save();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // A fresh store already holds one link, so the edited one sits at index 1; a third entry would
    // mean the save appended instead of replacing.
    ASSERT_EQ(store.saved().size(), 2);
    EXPECT_EQ(store.saved()[1].title, "New name");
    EXPECT_EQ(store.saved()[1].collection, "Favorites");
}
