/*
 * Checks which shortcuts a filter call lets through, and in what order, for given hidden
 * collections, query, section and collection. Several tests run one shared list through
 * filterShortcutClips and compare the codes that come out. The last two use
 * filterShortcutPositions, which answers with indexes into the list and can search within an
 * earlier answer; queryNarrows tells when that gives the same result as a full pass.
 */
#include "core/ShortcutFilter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// A clip without `groups` is in `group` alone; with them it is in those as well, so /ps1 below
// counts under both Work and Personal.
Clip make(const QString& key, const QString& name, const QString& text, const QString& group,
          std::optional<QStringList> groups = {}, QStringList files = {}) {
    // Designated initialisers must follow the order in which Clip declares its members, so `files`
    // comes before `groups` here.
    return Clip{.key = key, .name = name, .text = text, .group = group, .files = files,
                .groups = groups};
}

// A small profile covering each rule; codes name the shortcuts in results.
const QList<Clip>& profile() {
    // Static, so the returned reference stays valid and each test sees the same list. The order
    // matters: /ps2 stands ahead of /ps1 so that series order can be told from list order.
    static const QList<Clip> clips{
        make("/thanks", "Thanks so much", "Thank you!", "Personal"),
        make("/ps2", "Price sheet 2", "two", "Work"),
        make("/today", "Today", "It is {{date}}", "Personal"),
        make("/ps1", "Price sheet 1", "one", "Work", QStringList{"Personal"}),
        make("/song", "Song", "listen", "Sound", {}, {"/tmp/song.mp3"}),
        make("/clock", "Clock", "now", "Live & dynamic"),
        make("/idea", "Idea", "try", "Ideas"),
        make("/idea2", "Idea two", "try", "ideas"),
        make("/inv", "Invoice", "bill", "Work", QStringList{"invoices"}),
        make("/spice", "Spice", "salt & pepper", "Personal"),
        make("/salt", "Salt", "NaCl", "Personal"),
        make("/pepper", "Pepper", "piper", "Personal"),
        make("/cafe", QString::fromUtf8("Caf\u00e9 cr\u00e8me"), "coffee", "Personal"),
        make("/des", "Deseret", QString::fromUtf8("\U00010400x"), "Personal"),
    };
    return clips;
}

QStringList codes(const QList<Clip>& clips) {
    QStringList out;
    for (const Clip& c : clips)
        out << c.key;
    return out;
}

// Keeps list order. A code that is not in the profile removes nothing, so a misspelt exception
// leaves the full list as the expectation.
QStringList allCodesExcept(const QStringList& left) {
    QStringList out = codes(profile());
    for (const QString& l : left)
        out.removeAll(l);
    return out;
}

}  // namespace

TEST(ShortcutFilter, HiddenCollectionsLeaveOutOnlyShortcutsWhollyInThem) {
    struct Case { QStringList hidden; bool includeHidden; QStringList expected; };
    // A shortcut goes only when each collection it is in is hidden, and collection names match in
    // any case. Hiding Work and INVOICES takes /inv away, while /ps1 stays through Personal.
    const Case cases[] = {
        {{"Work"}, false, allCodesExcept({"/ps2"})},   // /ps1 and /inv are in another one too
        {{"work"}, false, allCodesExcept({"/ps2"})},
        {{"Work", "INVOICES"}, false, allCodesExcept({"/ps2", "/inv"})},
        {{"Work"}, true, codes(profile())},
        {{}, false, codes(profile())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(filterShortcutClips(profile(), c.hidden, "", "My shortcuts", "All collections",
                                            c.includeHidden)),
                  c.expected)
            << c.hidden.join(",").toStdString();
}

TEST(ShortcutFilter, QueryMatchesCodeNameOrTextIgnoringCaseAndStyleSuffixes) {
    struct Case { const char* query; QStringList expected; };
    // Style suffixes are peeled before the search, so "thank-i-b" looks for "thank" and "-b" alone
    // acts as an empty query. "\dea" finds nothing although /idea contains "dea".
    const Case cases[] = {
        {"", codes(profile())},
        {"-b", codes(profile())},
        {"THANK", {"/thanks"}},
        {"thank-i-b", {"/thanks"}},
        {"/IDEA", {"/idea", "/idea2"}},
        {"\\IDEA", {"/idea", "/idea2"}},   // a code as the list shows it
        {"\\thanks-b", {"/thanks"}},
        {"\\dea", {}},                      // a leading "\" stands for the start of a code
        {"{{date", {"/today"}},
        {"nothing like it", {}},
        {"CAF\u00c9 CR\u00c8ME", {"/cafe"}},
        {"caf\u00e9s", {}},
        {"\U00010428X", {"/des"}},   // a letter outside the basic plane folds too
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(filterShortcutClips(profile(), {}, QString::fromUtf8(c.query), "My shortcuts",
                                            "All collections")),
                  c.expected)
            << c.query;
}

TEST(ShortcutFilter, BatchQueryShowsOnlyTheRequestedCodes) {
    struct Case { const char* query; QStringList hidden; QStringList expected; };
    // A batch answers in the order asked for, repeats included: "\ps2&1&2" carries the series name
    // on from its first part and gives /ps2, /ps1, /ps2.
    const Case cases[] = {
        {"ps!", {}, {"/ps1", "/ps2"}},              // series order, only those that exist
        {"\\ps2&1&2", {}, {"/ps2", "/ps1", "/ps2"}},
        {"zz!", {}, {}},
        {"salt & pepper", {}, {"/salt", "/pepper"}},   // not /spice, whose text holds it
        {"ps!", {"Work"}, {"/ps1"}},                // resolved over visible shortcuts only
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(filterShortcutClips(profile(), c.hidden, c.query, "My shortcuts", "All collections")),
                  c.expected)
            << c.query;
}

TEST(ShortcutFilter, SectionsNarrowTheMatches) {
    struct Case { const char* section; const char* collection; QStringList expected; };
    // /today reaches the live section through the {{date}} in its text, /clock through its
    // collection. The chosen collection ignores case, but the ideas section does not: "Ideas" is
    // taken and "ideas" left out.
    const Case cases[] = {
        {"Live & dynamic", "All collections", {"/today", "/clock"}},
        {"Sound & media", "All collections", {"/song"}},
        {"Collections", "Invoices", {"/inv"}},
        {"Collections", "personal",
         {"/thanks", "/today", "/ps1", "/spice", "/salt", "/pepper", "/cafe", "/des"}},
        {"Collections", "All collections", codes(profile())},
        {"Shortcut ideas", "All collections", {"/idea"}},
        {"Dashboard", "All collections", {}},
        {"AppBuilder", "All collections", {}},
        {"My shortcuts", "Invoices", codes(profile())},   // the collection counts only in "Collections"
        {"collections", "Invoices", codes(profile())},    // section names are exact
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(filterShortcutClips(profile(), {}, "", c.section, c.collection)), c.expected)
            << c.section << " / " << c.collection;

    // Sections apply to batch results too.
    EXPECT_EQ(codes(filterShortcutClips(profile(), {}, "thanks&song", "Sound & media", "All collections")),
              QStringList{"/song"});
}

TEST(ShortcutFilter, LongTextsMatchAnywhereAndBeyondAscii) {
    // Texts longer than the eight characters screened at once, with the match
    // at each edge and characters outside ASCII that fold into the needle.
    const QString pad = QString(21, u'x');
    struct Case { QString text; const char* query; bool found; };
    // Counted in eights from the start, pad + "Order" has its match at 21 to 25, across the edge
    // at 24, and pad.left(7) puts one at 7 to 11, across the edge at 8. "{" and "[" differ by
    // 0x20, just as a small letter differs from its capital, so folding by that bit alone would
    // match them.
    const Case cases[] = {
        {"order" + pad, "ORDER", true},
        {pad + "Order", "order", true},
        {pad + "orde", "order", false},
        {pad.left(7) + "oRdEr" + pad, "order", true},
        {pad + QString::fromUtf8("\u212Aelvin"), "kelvin", true},    // KELVIN SIGN folds to "k"
        {pad + QString::fromUtf8("\u017Fun"), "SUN", true},          // long s folds to "s"
        {pad + QString::fromUtf8("\u00e9t\u00e9 ") + pad, "\u00c9T\u00c9", true},
        {pad + QString::fromUtf8("\u00e9t\u00e9"), "ete", false},
        {pad + "a.b" + pad, ".B", true},
        {pad + "a{b" + pad, "[b", false},                            // "{" is not "[" in another case
    };
    for (const Case& c : cases) {
        const QList<Clip> clips{make("/x", "x", c.text, "Personal")};
        EXPECT_EQ(filterShortcutClips(clips, {}, QString::fromUtf8(c.query), "My shortcuts", "All collections").size(),
                  c.found ? 1 : 0)
            << c.text.toStdString() << " / " << c.query;
    }
}

TEST(ShortcutFilter, ALongerQueryNarrowsTheEarlierAnswer) {
    struct Case { const char* previous; const char* next; bool narrows; };
    // Narrowing means that whatever matches `next` already matched `previous`. That holds for text
    // queries when `next` contains `previous`.
    const Case cases[] = {
        {"", "t", true},
        {"th", "thank", true},
        {"AN", "thank", true},        // anywhere in it, ignoring case
        {"\\th", "\\thanks", true},   // shown codes narrow like any text
        {"thank", "th", false},
        {"thx", "thank", false},
        {"ps", "ps!", false},         // a batch request is no text search
        {"ps!", "ps!x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(queryNarrows(c.previous, c.next), c.narrows) << c.previous << " -> " << c.next;

    // Filtering only the earlier answer gives what a full pass gives.
    const QStringList hidden{"Work"};
    for (const char* previous : {"", "i", "\\i"}) {
        const QList<qsizetype> earlier = filterShortcutPositions(profile(), hidden, previous, "My shortcuts", "All collections");
        for (const char* next : {"id", "\\idea", "IDEA2", "i"}) {
            // An earlier answer that does not narrow could lack matches of the next query, so such
            // pairs are left out.
            if (!queryNarrows(previous, next)) continue;
            EXPECT_EQ(filterShortcutPositions(profile(), hidden, next, "My shortcuts", "All collections", false, &earlier),
                      filterShortcutPositions(profile(), hidden, next, "My shortcuts", "All collections"))
                << previous << " -> " << next;
        }
    }
}

TEST(ShortcutFilter, ALargeListScannedInSlicesKeepsItsOrderAndRules) {
    // Copies of the small profile, more than enough for several slices: each
    // copy answers as the small profile does, in list order.
    const QList<Clip>& small = profile();
    // Position i holds a copy of small[i % small.size()]. The size, four times the slice minimum
    // plus three, is no multiple of four, so four equal slices cannot cover it.
    QList<Clip> large;
    while (large.size() < 4 * filterSliceMinimum + 3) large.append(small.at(large.size() % small.size()));
    const QStringList hidden{"Work"};
    for (const char* section : {"My shortcuts", "Live & dynamic"}) {
        for (const char* query : {"", "i", "\\idea", "SALT", "nothing like it"}) {
            const QList<qsizetype> once = filterShortcutPositions(small, hidden, query, section, "All collections");
            QList<qsizetype> expected;
            // `once` holds positions in the small list of 14 clips, so position 17 here takes the
            // answer of position 3.
            for (qsizetype i = 0; i < large.size(); ++i)
                if (once.contains(i % small.size())) expected.append(i);
            const QList<qsizetype> all = filterShortcutPositions(large, hidden, query, section, "All collections");
            EXPECT_EQ(all, expected) << section << " / " << query;
            // The empty query gives the widest answer in a section, so the text queries can search
            // within it. The result must still be positions in `large`, not in that answer.
            const QList<qsizetype> everything = filterShortcutPositions(large, hidden, "", section, "All collections");
            EXPECT_EQ(filterShortcutPositions(large, hidden, query, section, "All collections", false, &everything),
                      expected)
                << section << " / " << query << " within the earlier answer";
        }
    }
}
