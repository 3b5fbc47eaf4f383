/*
 * Checks how a shortcut's code is rewritten between its typed, stored and shown forms.
 * normalizedTrigger makes the stored form with a leading "/", displayTrigger turns that slash into
 * "\", collectionTrigger swaps the ending that marks a collection, and parseStyledTrigger splits
 * style suffixes off the end. Each is a function of its arguments alone, tested with tables of
 * input and result.
 */
#include "core/TriggerGrammar.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {
struct Pair { QString in; QString out; };
}

TEST(TriggerGrammar, NormalizesTypedCodes) {
    // Outer whitespace goes first, Unicode spaces included, then at most one leading "\" or "/"
    // gives way to the stored "/". So two backslashes and an x become "/\x", while inner spaces
    // and later slashes stay, and blank input becomes a bare "/".
    const Pair cases[] = {
        {" \\thanks \n", "/thanks"},
        {"thanks", "/thanks"},
        {"/thanks", "/thanks"},
        {"", "/"},
        {" \t ", "/"},
        {"\\\\x", "/\\x"},
        {"Hello World", "/Hello World"},
        {"\\Te\\st/", "/Te\\st/"},
        {QString::fromUtf8("\u3000caf\u00e9\u2029"), QString::fromUtf8("/caf\u00e9")},
        // A backslash carrying a combining mark is another character, not the trigger.
        {QString::fromUtf8("\\\u0301x"), QString::fromUtf8("/\\\u0301x")},
        // Stored forms stay stored forms, whatever follows the slash.
        {QString::fromUtf8("\u0301x"), QString::fromUtf8("/\u0301x")},
        {QString::fromUtf8("/\u0301x"), QString::fromUtf8("/\u0301x")},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(normalizedTrigger(c.in), c.out) << c.in.toStdString();
}

TEST(TriggerGrammar, ShowsStoredCodesWithBackslash) {
    // Only a slash in first place changes. Nothing is trimmed or added, so " /x" and "thanks" come
    // back as they are.
    const Pair cases[] = {
        {"/thanks", "\\thanks"}, {"thanks", "thanks"}, {"\\thanks", "\\thanks"},
        {" /x", " /x"}, {"/", "\\"}, {"", ""},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(displayTrigger(c.in), c.out) << c.in.toStdString();
}

TEST(TriggerGrammar, CollectionTriggerReplacesTheTypeSuffix) {
    struct Case { const char* code; const char* collection; const char* stored; };
    // One known ending is dropped, in any case, before the collection's own is added: "/x.e.app"
    // loses ".app" and gains ".e", giving "/x.e.e". An unknown ending such as ".apps" stays.
    // Collection names ignore case but are not trimmed, so " GIFs" adds nothing.
    const Case cases[] = {
        {"\\zoom.APP", "Websites & URLs", "/zoom.web"},
        {"chatgpt", "AI Engines", "/chatgpt.ai"},
        {"/smile.gif", "Personal", "/smile"},
        {"/x.e.app", "Emoticons", "/x.e.e"},
        {"/clip", " GIFs", "/clip"},
        {"/clip", "GIFS", "/clip.gif"},
        {"/song.Media", "media files", "/song.media"},
        {"/Notes.App", "applications", "/Notes.app"},
        {"/x.apps", "Personal", "/x.apps"},
        {" face ", "EMOTICONS", "/face.e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collectionTrigger(c.code, c.collection), c.stored) << c.code << " in " << c.collection;
}

TEST(TriggerGrammar, PeelsStyleSuffixesFromTheEnd) {
    struct Case {
        QString trigger;
        QString base;
        ShortcutTextStyle style;
    };
    // Where sizes conflict, the one nearest the base wins, since it is peeled last: "-high-low"
    // sets 12, then 24. Repeating a flag changes nothing.
    const Case cases[] = {
        {"\\thanks-B-i", "\\thanks", {true, true, false, {}}},
        {"\\thanks-i-b", "\\thanks", {true, true, false, {}}},
        {"\\note-high-low", "\\note", {false, false, false, 24}},
        {"\\note-low-MEDIUM", "\\note", {false, false, false, 12}},
        {"\\plain", "\\plain", {}},
        {"-u", "", {false, false, true, {}}},
        {"\\hi", "\\hi", {}},
        {"/x-b-b-u", "/x", {true, false, true, {}}},
        {"Tag-i-medium", "Tag", {false, true, false, 18}},
        // The suffix must stand as whole characters: an accent on the "i" or a
        // mark prepended to the "-" makes it part of the code.
        {QString::fromUtf8("\\x-i\u0301"), QString::fromUtf8("\\x-i\u0301"), {}},
        {QString::fromUtf8("\\x\u0600-b"), QString::fromUtf8("\\x\u0600-b"), {}},
    };
    for (const Case& c : cases) {
        const StyledTrigger parsed = parseStyledTrigger(c.trigger);
        const std::string label = c.trigger.toStdString();
        EXPECT_EQ(parsed.base, c.base) << label;
        EXPECT_EQ(parsed.style.bold, c.style.bold) << label;
        EXPECT_EQ(parsed.style.italic, c.style.italic) << label;
        EXPECT_EQ(parsed.style.underline, c.style.underline) << label;
        EXPECT_EQ(parsed.style.size, c.style.size) << label;
    }
}

TEST(TriggerGrammar, StyleWithOnlyASizeIsNotEmpty) {
    EXPECT_TRUE(ShortcutTextStyle{}.isEmpty());
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // several macro arguments.
    EXPECT_FALSE((ShortcutTextStyle{false, false, false, 12}).isEmpty());
    EXPECT_FALSE((ShortcutTextStyle{false, false, true, {}}).isEmpty());
}
