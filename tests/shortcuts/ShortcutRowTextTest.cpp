/*
 * Checks the exact texts a shortcut's row shows, by running tables of clips and file paths through
 * plain functions that need no widget.
 */
#include "shortcuts/list/ShortcutRowText.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

TEST(ShortcutRowText, SummaryPrefersWebsiteThenApplicationThenTextThenMedia) {
    struct Case { Clip clip; const char* summary; const char* attachments; };
    // "Docs" has text too, but its address wins. With both text and a file, the text is the
    // summary and the file shows only in the attachments line. A name that already starts with
    // "Open" does not get the word twice.
    const Case cases[] = {
        {Clip{.name = "Docs", .text = "ignored", .webURL = QString("https://a.example")},
         "Open https://a.example in Nubo Browser", ""},
        {Clip{.name = "Editor", .appBundleIdentifier = QString("org.example.Editor.desktop")},
         "Open Editor on this computer", ""},
        {Clip{.name = "Open Nubo", .appBundleIdentifier = QString("nubo.desktop")}, "Open Nubo on this computer", ""},
        {Clip{.text = "Hello", .files = {"/a.png"}}, "Hello", "\U0001F4CE 1 attachment"},
        {Clip{.files = {"/a.png"}}, "Media shortcut · 1 attachment", "\U0001F4CE 1 attachment"},
        {Clip{.files = {"/a.png", "/b.mp3"}}, "Media shortcut · 2 attachments", "\U0001F4CE 2 attachments"},
        {Clip{}, "Media shortcut · 0 attachments", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortcutRowSummary(c.clip), QString::fromUtf8(c.summary));
        EXPECT_EQ(shortcutRowAttachments(c.clip), QString::fromUtf8(c.attachments));
    }
    // "WORK" repeats "Work" in other letter case, so the first spelling stays, and the order is
    // kept.
    EXPECT_EQ(shortcutRowCollections(Clip{.group = "Work", .groups = QStringList{"Work", "personal", "WORK"}}),
              "Work, personal");
}

TEST(ShortcutRowText, MediaKindFollowsTheExtensionInAnyCase) {
    // In "/m.d/noext" the dot belongs to the folder and must not be taken for the start of an
    // extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/m/Photo.PNG", "IMAGE"}, {"/m/a.tiff", "IMAGE"}, {"/m/a.ogg", "AUDIO"}, {"/m/a.webm", "VIDEO"},
        {"/m/a.heic", "FILE"},     {"/m/README", "FILE"},  {"/m.d/noext", "FILE"},
    };
    for (const auto& [path, label] : cases) EXPECT_EQ(mediaTypeLabel(path), label) << path;
}

}  // namespace
