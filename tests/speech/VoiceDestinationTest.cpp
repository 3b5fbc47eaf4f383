/*
 * Checks how a spoken or picked phrase becomes a destination, which phrases enter the recogniser's
 * grammar, and which shortcuts are suggested for a phrase. Plain values go in and come out; no
 * window or audio takes part. Resolver cases run against the section table built from the
 * registry's own names and compare kind, name, search text and notice together. The index tests
 * put several queries to one index, because its answers must stay right when the phrase grows or
 * shrinks and when the clip list is replaced.
 */
#include "app/sections/SectionRegistry.h"
#include "core/Clip.h"
#include "speech/VoiceDestination.h"
#include "speech/VoiceGrammar.h"
#include "speech/VoiceSearchIndex.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nubo;
using Kind = VoiceDestination::Kind;

namespace {

// Built from the real registry, so a section added or renamed there is felt by these tests.
QList<VoiceSection> sections() { return voiceSectionTable(SectionRegistry::shared().names()); }

struct DestinationCase {
    const char* said;
    QStringList collections;
    Kind kind;
    const char* name;
    const char* search;
    const char* notice;
};

// The defaults leave the text empty and set no list of groups, so a match can be traced to the one
// field a test fills in.
Clip clip(const char* key, const char* name, const char* text = "", const char* group = "Personal",
          std::optional<QStringList> groups = std::nullopt) {
    Clip c;
    c.key = QString::fromUtf8(key);
    c.name = QString::fromUtf8(name);
    c.text = QString::fromUtf8(text);
    c.group = QString::fromUtf8(group);
    c.groups = std::move(groups);
    return c;
}

}  // namespace

TEST(VoiceDestination, EverySectionOfTheSidebarHasItsSpokenNames) {
    const QList<VoiceSection> table = sections();
    // Fatal because first() and last() below need a filled list. The number has to follow the
    // registry when a section is added.
    ASSERT_EQ(table.size(), 15);
    for (const VoiceSection& section : table) EXPECT_FALSE(section.aliases.isEmpty()) << section.name.toStdString();
    EXPECT_EQ(table.first().name, "Dashboard");
    EXPECT_EQ(table.last().aliases, (QStringList{"settings", "preferences"}));
}

TEST(VoiceDestination, SentencesKeysAndCollectionRowsOpenTheirDestinations) {
    const DestinationCase cases[] = {
        {"Open dashboard.", {"Work"}, Kind::Section, "Dashboard", "", "Opened Dashboard"},
        {"go home", {}, Kind::Section, "Dashboard", "", "Opened Dashboard"},
        // Collections are tried before sections, in list order.
        {"Open dashboard.", {"Board", "Dash"}, Kind::Collection, "Board", "", "Opened collection · Board"},
        {"open work notes", {"Work", "Work notes"}, Kind::Collection, "Work", "", "Opened collection · Work"},
        {"Open my shortcuts", {}, Kind::Section, "My shortcuts", "", "Opened My shortcuts"},
        {"show me the app builder", {}, Kind::Section, "AppBuilder", "", "Opened AppBuilder"},
        {"open API keys", {}, Kind::Section, "API configuration", "", "Opened API configuration"},
        {"preferences", {}, Kind::Section, "Settings", "", "Opened Settings"},
        {"open desktop apps", {}, Kind::Section, "Desktop apps", "", "Opened Desktop apps"},
        // A table row matches its own name exactly even where no alias holds it.
        {"nubo studio", {}, Kind::Section, "Nubo Studio", "", "Opened Nubo Studio"},
        // "media" alone is no alias of "Sound & media".
        {"media", {}, Kind::ShortcutSearch, "", "media", "Searching shortcuts for “media”"},
        {"search thanks", {}, Kind::ShortcutSearch, "", "thanks", "Searching shortcuts for “thanks”"},
        {"Open search for thanks", {}, Kind::ShortcutSearch, "", "for thanks", "Searching shortcuts for “for thanks”"},
        // A picked result row sends the stored key.
        {"/thanks", {}, Kind::ShortcutSearch, "", "/thanks", "Searching shortcuts for “/thanks”"},
        {"/home-tips", {}, Kind::Section, "Dashboard", "", "Opened Dashboard"},
        {"/sales-kit", {"Sales"}, Kind::Collection, "Sales", "", "Opened collection · Sales"},
        // The card's collection row; the name need not exist.
        {"collection:  Sales & Leads ", {}, Kind::Collection, "Sales & Leads", "", "Opened collection · Sales & Leads"},
        // Names with characters the normalised sentence cannot hold are never heard.
        {"open sales & leads", {"Sales & Leads"}, Kind::ShortcutSearch, "", "sales & leads",
         "Searching shortcuts for “sales & leads”"},
        // Blank collection names would be contained in every sentence.
        {"open settings", {"", "   "}, Kind::Section, "Settings", "", "Opened Settings"},
        {"thanks", {""}, Kind::ShortcutSearch, "", "thanks", "Searching shortcuts for “thanks”"},
    };
    for (const DestinationCase& c : cases) {
        // Names are matched by containment, not by whole words: "Open dashboard." becomes "open
        // dashboard", which holds "board", so the collection Board wins before Dash or the section
        // is tried. Likewise "/home-tips" holds "home" and leads to Dashboard.
        const VoiceDestination d = resolveVoiceDestination(QString::fromUtf8(c.said), sections(), c.collections);
        SCOPED_TRACE(c.said);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.name, QString::fromUtf8(c.name));
        EXPECT_EQ(d.search, QString::fromUtf8(c.search));
        EXPECT_EQ(d.notice, QString::fromUtf8(c.notice));
    }
}

TEST(VoiceDestination, BlankTextOpensNothing) {
    // Text of nothing but white space must count as empty, even though a collection is on offer.
    for (const char* said : {"", "  \n\t"})
        EXPECT_EQ(resolveVoiceDestination(QString::fromUtf8(said), sections(), {"Work"}).kind, Kind::Nothing);
}

TEST(VoiceDestination, NormalisedTextKeepsLettersDigitsAndDots) {
    // Dropped characters leave no double spaces behind: "Sales & Leads," turns into "sales leads",
    // while the dot in "v2.0" stays.
    EXPECT_EQ(normalizedVoiceText("  Open   Sales & Leads, v2.0!  "), "open sales leads v2.0");
    // An accented letter is dropped, not replaced by its plain form.
    EXPECT_EQ(normalizedVoiceText("Café"), "caf");
}

TEST(VoiceGrammar, ListsOnlyPhrasesTheDictionaryCanSayOnce) {
    const QStringList known{"open", "settings", "meeting", "notes"};
    const auto knows = [&](const QString& word) { return known.contains(word); };
    // "meeting  NOTES" normalises to the same phrase as "Meeting notes" and is listed once. The
    // last three hold words outside the known list and are left out whole, leaving two targets.
    const QString grammar = voiceGrammar({"Settings", "Meeting notes", "meeting  NOTES", "Nubo Studio", "don't", "2fa"}, knows);
    EXPECT_TRUE(grammar.contains("<target> = settings | meeting notes;")) << grammar.toStdString();
    EXPECT_TRUE(grammar.contains("public <destination> = [<lead>] <target>;"));
    // With no phrase left the grammar is empty text, not a rule without alternatives.
    EXPECT_TRUE(voiceGrammar({"Nubo"}, knows).isEmpty());

    // A large library gives the decoder only as many phrases as it can compile quickly.
    QStringList many;
    for (int i = 0; i < voiceGrammarLimit + 10; ++i) many << QStringLiteral("settings%1").arg(i);
    // Every word is accepted here, so only the limit can shorten the list.
    const QString capped = voiceGrammar(many, [](const QString&) { return true; });
    // The first phrase has no separator before it, so a full list shows one fewer than the limit.
    // The next check finds the last kept phrase right before the semicolon, which proves the
    // earliest phrases are the ones kept.
    EXPECT_EQ(capped.count(" | settings"), voiceGrammarLimit - 1);
    EXPECT_TRUE(capped.contains(QStringLiteral("settings%1;").arg(voiceGrammarLimit - 1)));
}

TEST(VoiceSearchIndex, MatchesKeysNamesTextsAndEveryCollectionInListOrder) {
    VoiceSearchIndex index;
    // For "inv" the first clip matches by key, the second by its text regardless of case, and the
    // third only through its second collection. The fourth must stay out.
    index.setClips({clip("/invoice", "Bill"), clip("/thanks", "Thanks", "Your Invoice is attached"),
                    clip("/other", "Other", "", "Personal", QStringList{"Personal", "Old invoices"}),
                    clip("/nothing", "Nothing here")});
    index.setCollections({"Personal", "Invoices"});
    QStringList keys;
    for (const Clip& c : index.matches("inv")) keys << c.key;
    EXPECT_EQ(keys, (QStringList{"/invoice", "/thanks", "/other"}));
    ASSERT_EQ(index.matches("invoice is").size(), 1);
    EXPECT_EQ(index.matches("invoice is").first().key, "/thanks");
    // The suggestion ignores case but returns the collection's stored spelling.
    EXPECT_EQ(index.collectionSuggestion("INV"), QString("Invoices"));
    // Every text contains the empty phrase, so it has to be turned away explicitly or it would
    // match all clips.
    EXPECT_TRUE(index.matches("").isEmpty());
    EXPECT_FALSE(index.collectionSuggestion("").has_value());
    // A changed list is matched afresh.
    index.setClips({clip("/inventory", "Stock")});
    // The same phrase gave three clips before, so a remembered result must not survive setClips.
    ASSERT_EQ(index.matches("inv").size(), 1);
}

TEST(VoiceSearchIndex, OffersAtMostFiveShortcutsInTheirOrder) {
    QList<Clip> clips;
    // The temporary byte array lives until the end of the full statement, long enough for clip()
    // to copy the characters.
    for (int i = 0; i < 7; ++i) clips << clip(QStringLiteral("/note%1").arg(i).toUtf8().constData(), "Note");
    VoiceSearchIndex index;
    index.setClips(clips);
    const QList<Clip> found = index.matches("note");
    ASSERT_EQ(found.size(), VoiceSearchIndex::matchLimit);
    EXPECT_EQ(found.first().key, "/note0");
    EXPECT_EQ(found.last().key, "/note4");
    // A growing phrase is matched among the earlier phrase's matches only when
    // those were all of them: here they were not.
    ASSERT_EQ(index.matches("note6").size(), 1);
    EXPECT_EQ(index.matches("note6").first().key, "/note6");
    EXPECT_TRUE(index.matches("note6x").isEmpty());
    // "te" does not extend the previous phrase, which matched nothing, so the search must go back
    // to the full list. All seven names hold it, and five are returned.
    EXPECT_EQ(index.matches("te").size(), VoiceSearchIndex::matchLimit);
}

TEST(VoiceSearchIndex, TheLivePhraseWinsOverTheFinishedOne) {
    // The live phrase comes first and is trimmed; the finished one is used only when the live one
    // is empty.
    EXPECT_EQ(VoiceSearchIndex::query(" open set ", "open dashboard"), "open set");
    EXPECT_EQ(VoiceSearchIndex::query("", " open dashboard\n"), "open dashboard");
    EXPECT_EQ(VoiceSearchIndex::query("", ""), "");
}
