/*
 * Checks how shortcuts that share a typed code, and collections with the same contents, are found
 * and reported. Small builders make in-memory clips and records that differ only in what a case is
 * about, and these go straight to the functions under test. The tests climb from normalising one
 * code to grouping by it, then from canonical text to comparing whole collections, and end with
 * the code point comparison. They share no state, so their order does not matter. Each grouping
 * test asserts the number of groups before it indexes one, as a wrong count would otherwise read
 * past the list.
 */
#include "collections/DuplicateDetection.h"

#include <gtest/gtest.h>

namespace nubo {
namespace {

// An empty name falls back to the key, so two clips with different keys also differ in name unless
// a case passes one.
Clip coded(const QString& key, const QString& group = QStringLiteral("Work"), const QString& name = {},
              const QString& text = {}) {
    return Clip{.key = key, .name = name.isEmpty() ? key : name, .text = text, .group = group};
}

QStringList codesOf(const QList<DuplicateShortcutGroup>& groups) {
    QStringList codes;
    for (const auto& group : groups) codes.append(group.shortcut);
    return codes;
}

TEST(DuplicateDetection, NormalisesCodesForGrouping) {
    // White space is trimmed before one leading slash or backslash goes, so "/ hi" keeps its inner
    // space and "//a" keeps a slash. Just the last suffix is dropped: "/x.gif.e" gives "x.gif". A
    // key with nothing left gives an empty code.
    const struct {
        const char* key;
        const char* code;
    } cases[] = {
        {"/Hello", "hello"},      {"\\hello", "hello"},   {"  /hello \n", "hello"}, {"/hello.WEB", "hello"},
        {"/hello.app", "hello"},  {"/x.gif.e", "x.gif"},  {"/x.e.gif", "x.e"},      {"/ hi", " hi"},
        {"//a", "/a"},            {"/", ""},              {"/.web", ""},            {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizedDuplicateCode(QString::fromUtf8(c.key)), c.code) << c.key;
}

TEST(DuplicateDetection, GroupsRepeatedCodesInInputOrderAndSortsGroups) {
    // Three keys here ("/", "/.gif" and blanks) share the empty code and must still form no group.
    // "/once" has no partner, and "/ zeta" has the code " zeta", which is not "zeta".
    const QList<Clip> clips{
        coded("/zeta", "Work"),       coded("/Hello.web", "Work"), coded("/once"),
        coded("\\hello.app", "work"), coded(" /ZETA ", "Ideas"),   coded("/hello", "Clients"),
        coded("/"),                   coded("/.gif"),              coded("  "),
        coded("/ zeta"),
    };
    const auto groups = findDuplicateShortcuts(clips);
    ASSERT_EQ(codesOf(groups), QStringList({"hello", "zeta"}));
    EXPECT_EQ(groups[0].id, "hello");
    ASSERT_EQ(groups[0].clips.size(), 3);
    EXPECT_EQ(groups[0].clips[0].key, "/Hello.web");
    EXPECT_EQ(groups[0].clips[2].key, "/hello");
    // "Work" met first stays; "work" is the same collection.
    EXPECT_EQ(groups[0].collections, QStringList({"Clients", "Work"}));
    // Just "/zeta" and " /ZETA "; a third clip here would mean the space after the slash was
    // trimmed.
    EXPECT_EQ(groups[1].clips.size(), 2);
    EXPECT_EQ(groups[1].collections, QStringList({"Ideas", "Work"}));
}

TEST(DuplicateDetection, GroupsTheCollatorCannotTellApartKeepTheirFirstAppearanceOrder) {
    // Composed and decomposed "é" sort alike but are different codes.
    const QString composed = QString::fromUtf8("/\u00e9"), decomposed = QString::fromUtf8("/e\u0301");
    // Both orders are run because a fixed tie-break, such as by code point, would pass one of them
    // and fail the other.
    for (const bool composedFirst : {true, false}) {
        const QString first = composedFirst ? composed : decomposed, second = composedFirst ? decomposed : composed;
        // The second code has its pair complete at index 3, the first only at index 4 with its
        // upper-case form. The first must still lead, so what counts is where a code first
        // appears, not when it becomes a duplicate.
        const QList<Clip> clips{coded(first), coded("/other"), coded(second), coded(second),
                                coded(first.toUpper())};
        const auto groups = findDuplicateShortcuts(clips);
        ASSERT_EQ(groups.size(), 2);
        EXPECT_EQ(groups[0].shortcut, first.mid(1));
        EXPECT_EQ(groups[0].clips.size(), 2);
        EXPECT_EQ(groups[0].clips[1].key, first.toUpper());
        EXPECT_EQ(groups[1].shortcut, second.mid(1));
    }
}

TEST(DuplicateDetection, CanonicalTextIgnoresCaseAndWhiteSpaceRuns) {
    EXPECT_EQ(canonical(" Hello \t World\n\nAgain "), "hello world again");
    // No-break spaces count as white space too, and two of them shrink to one plain space.
    EXPECT_EQ(canonical(QString::fromUtf8("A\u00a0\u00a0B")), "a b");
    EXPECT_EQ(canonical("plain text"), "plain text");
}

struct CollectionsCase {
    const char* what;
    QList<Clip> clips;
    QList<CollectionRecord> records;
    QStringList collections;
    QList<QStringList> groups;   // collection names of each group
    // Compared only when a group is found, so cases that expect none leave it at 0.
    int matchingItems = 0;       // of the first group
};

// The name is fixed, so records differ only by collection, alias, values or files.
CollectionRecord record(const QString& collection, const QString& alias, QMap<QString, QString> values = {},
                        QStringList files = {}) {
    return CollectionRecord{.collection = collection, .name = "Acme", .alias = alias, .values = values, .files = files};
}

TEST(DuplicateDetection, FindsCollectionsWithIdenticalContents) {
    // Belongs to A through its group and to B through its further groups, so a single clip gives
    // both collections the same contents.
    Clip both = coded("/shared", "A");
    both.groups = QStringList{"B"};
    Clip withFile = coded("/f", "A");
    withFile.files = {"/one/Photo.PNG"};
    Clip sameFile = coded("/f", "B");
    sameFile.files = {"/two/photo.png"};
    Clip otherFile = coded("/f", "B");
    otherFile.files = {"/two/other.png"};
    // Put inside a text, this character imitates the boundary between two items in the joined
    // contents.
    const QString separator(QChar(0x1F));
    // Expected names come out sorted whatever order they were listed in. Items are counted, not
    // just collected: alias "x" once does not equal "x" twice. Matching items are counted as
    // pieces of the joined contents, so one clip with the text a, separator, b gives 2. In the
    // last case A spells /y before /x inside one text while B yields /x before /y, so the joined
    // strings differ.
    const CollectionsCase cases[] = {
        {"case and white space",
         {coded("/Hi", "A", "Hello  there", "Text"), coded("/hi", "B", "hello there ", " text")},
         {record("A", "ast", {{"City", "Oslo"}, {"zip", "1"}}), record("b", "AST", {{"zip", "1"}, {"city", " oslo"}})},
         {"B", "A"}, {{"A", "B"}}, 2},
        {"folders and file name case do not matter", {withFile, sameFile}, {}, {"A", "B"}, {{"A", "B"}}, 1},
        {"another file name differs", {withFile, otherFile}, {}, {"A", "B"}, {}},
        {"another alias differs", {}, {record("A", "x"), record("B", "y")}, {"A", "B"}, {}},
        {"one extra record differs", {}, {record("A", "x"), record("B", "x"), record("B", "x")}, {"A", "B"}, {}},
        {"a shortcut never matches a record", {coded("/x", "A", "Acme")}, {record("B", "x")}, {"A", "B"}, {}},
        {"one shortcut filed under both", {both}, {}, {"A", "B"}, {{"A", "B"}}, 1},
        {"empty collections", {}, {}, {"A", "B"}, {}},
        {"a name listed twice", {coded("/x", "A")}, {}, {"A", "a"}, {{"A", "a"}}, 1},
        {"three identical, sorted", {coded("/x", "c"), coded("/x", "A"), coded("/x", "b")}, {},
         {"c", "b", "A"}, {{"A", "b", "c"}}, 1},
        {"a separator in a text counts as a piece", {coded("/x", "A", "a" + separator + "b"),
                                                      coded("/x", "B", "a" + separator + "b")},
         {}, {"A", "B"}, {{"A", "B"}}, 2},
        // The joined contents decide, not the items: one text can spell two shortcuts.
        {"one text holding two shortcuts' pieces", {coded("/x", "A", "/x", "t|" + separator + "shortcut|/y|/y|u"),
                                                     coded("/x", "B", "/x", "t"), coded("/y", "B", "/y", "u")},
         {}, {"A", "B"}, {{"A", "B"}}, 2},
        {"the same pieces in another order", {coded("/y", "A", "/y", "u|" + separator + "shortcut|/x|/x|t"),
                                               coded("/x", "B", "/x", "t"), coded("/y", "B", "/y", "u")},
         {}, {"A", "B"}, {}},
    };
    for (const auto& c : cases) {
        const auto groups = findDuplicateCollections(c.collections, c.clips, c.records);
        // ASSERT ends the whole test at the first wrong count, which keeps the index into the
        // expected groups in range.
        ASSERT_EQ(groups.size(), c.groups.size()) << c.what;
        for (qsizetype i = 0; i < groups.size(); ++i) EXPECT_EQ(groups[i].collectionNames, c.groups[i]) << c.what;
        if (!groups.isEmpty()) EXPECT_EQ(groups[0].matchingItems, c.matchingItems) << c.what;
    }
}

TEST(DuplicateDetection, CollectionGroupsAreSortedByTheirFirstName) {
    // The Z pair is listed first and beta comes before Alpha, so the expected order can come only
    // from sorting, both within a group and between groups.
    const QList<Clip> clips{coded("/x", "Zed"), coded("/x", "Zoo"), coded("/y", "beta"),
                            coded("/y", "Alpha")};
    const auto groups = findDuplicateCollections({"Zed", "Zoo", "beta", "Alpha"}, clips, {});
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].collectionNames, QStringList({"Alpha", "beta"}));
    EXPECT_EQ(groups[1].collectionNames, QStringList({"Zed", "Zoo"}));
}

TEST(DuplicateDetection, CodePointOrderPutsSupplementaryCharactersLast) {
    // In UTF-16 U+1F600 starts with the surrogate 0xD83D, which is below 0xFFFF, so comparing code
    // units would give the opposite order.
    EXPECT_LT(compareCodePoints(QString::fromUtf8("\uffff"), QString::fromUtf8("\U0001F600")), 0);
    // Case is not folded: Z is 0x5A and a is 0x61.
    EXPECT_LT(compareCodePoints(u"Z", u"a"), 0);
    EXPECT_LT(compareCodePoints(u"a", u"ab"), 0);
}

}  // namespace
}  // namespace nubo
