/*
 * Covers the expansion of shortcut, record and collection names inside a prompt.
 * promptCanonicalAlias reduces a code to a bare lower-case alias; expandPromptShortcutMentions
 * replaces unambiguous mentions by text blocks and also returns the labels of what it used and the
 * paths of attached files. Both are called with plain values and judged by their results, so the
 * tests share no changing state and can run in any order.
 */
#include "trigger/PromptShortcutExpansion.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace nubo;

namespace {

// Heading and trimmed text: the shortcut it stands for is saved as "  Thank you!  ", with outer
// spaces that must not appear here.
const QString thanksBlock = QStringLiteral("Saved shortcut · Thanks:\nThank you!");

}  // namespace

// Two backslashes leave one, and "/x.ai.app" loses ".app" but keeps ".ai". "/.e" is sigil plus
// suffix, so nothing remains. Spaces around the code go and case is folded.
TEST(PromptShortcutExpansion, CanonicalAliasDropsOneSigilAndOneTypeSuffix) {
    const struct { const char* code; const char* alias; } cases[] = {
        {"  /Thanks.Media ", "thanks"}, {"\\acme", "acme"}, {"\\\\x", "\\x"},
        {"/site.web", "site"},          {"/x.ai.app", "x.ai"}, {"/.e", ""},
        {"/plain", "plain"},            {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(promptCanonicalAlias(c.code), c.alias) << c.code;
}

TEST(PromptShortcutExpansion, MentionsStandBetweenNonWordCharacters) {
    const QList<Clip> clips{Clip{.key = "/thanks", .name = "Thanks", .text = "  Thank you!  "},
                            Clip{.key = "/", .name = "Slash only", .text = "never"}};
    // The underscore counts as a word character, so thanks_2 stays. A slash is replaced with the
    // mention after a space but kept after "abc", and a sentence's dot survives behind a ".media"
    // suffix. The key "/" has an empty alias, so a lone slash matches nothing.
    const struct { const char* prompt; QString expanded; } cases[] = {
        {"Write a reply with \\thanks please", "Write a reply with " + thanksBlock + " please"},
        {"thanks and /THANKS", thanksBlock + " and " + thanksBlock},
        {"thanksgiving thanks_2", "thanksgiving thanks_2"},
        {"thanks! (thanks)", thanksBlock + "! (" + thanksBlock + ")"},
        {"abc/thanks", "abc/" + thanksBlock},
        {"\\thanks.media.", thanksBlock + "."},
        {"/ alone", "/ alone"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(expandPromptShortcutMentions(c.prompt, clips, {}).text, c.expanded) << c.prompt;
    EXPECT_EQ(expandPromptShortcutMentions("thanks, thanks", clips, {}).labels, QStringList{"Thanks"});
}

TEST(PromptShortcutExpansion, BlocksOfShortcutsRecordsAndCollections) {
    const QList<Clip> clips{Clip{.key = "/logo.media", .name = "Logo", .text = "", .group = "Brand", .files = {"/m/logo.png"}},
                            Clip{.key = "/sig", .name = "Signature", .text = "Best, Ana", .group = "Brand",
                                 .files = {"/m/logo.png", "/m/sig.png"}}};
    // The values are given as b, Terms, a but listed as Terms, a, b, capitals first. An empty
    // value keeps its line, and a record without values shows its name instead.
    const QList<CollectionRecord> records{
        CollectionRecord{.collection = "Client", .name = "ACME Ltd", .alias = "acme",
                         .values = {{"b", "2"}, {"Terms", "30 days"}, {"a", ""}}, .files = {"/m/acme.pdf"}},
        CollectionRecord{.collection = "Client", .name = "Bare", .alias = "bare"}};
    const auto expansion = expandPromptShortcutMentions("Use logo for acme, bare and Brand", clips, records);
    EXPECT_EQ(expansion.text,
              "Use Saved shortcut · Logo:\n(Use the attached media reference.) for Saved record · ACME Ltd:\nTerms: 30 "
              "days\na: \nb: 2, Saved record · Bare:\nBare and Collection · Brand:\n• logo: Logo\n• sig: Signature — "
              "Best, Ana");
    // Gathered from the last mention to the first.
    EXPECT_EQ(expansion.labels, (QStringList{"Brand", "Bare", "ACME Ltd", "Logo"}));
    // Walking back from Brand, logo.png is met twice, in the collection and again at the logo
    // mention, and is kept once.
    EXPECT_EQ(expansion.referencePaths, (QStringList{"/m/logo.png", "/m/sig.png", "/m/acme.pdf"}));
    // A listing matches its shortcuts ignoring case; two names that differ in case are two names.
    EXPECT_EQ(expandPromptShortcutMentions("brand", clips + QList<Clip>{Clip{.key = "/x", .group = "BRAND"}}, {}).text, "brand");
}

TEST(PromptShortcutExpansion, SharedNamesAreNeverExpandedAndTheLongerMentionWins) {
    // Each word of the first prompt means two things: thanks is a shortcut and a collection, logo
    // is the alias of two shortcuts, work is a collection spelled in two ways. In "hi-so-much" the
    // hyphen would let /hi match alone, but the record's alias covers more text.
    const QList<Clip> clips{Clip{.key = "/thanks", .name = "Thanks", .text = "T", .group = "Thanks"},
                            Clip{.key = "/logo.media", .name = "L1"}, Clip{.key = "/logo.gif", .name = "L2"},
                            Clip{.key = "/w1", .name = "W", .group = "Work"}, Clip{.key = "/w2", .name = "W", .group = "work"},
                            Clip{.key = "/hi", .name = "Hi", .text = "hello"}};
    const QList<CollectionRecord> records{
        CollectionRecord{.collection = "C", .name = "So much", .alias = "hi-so-much"}};
    const struct { const char* prompt; const char* expanded; } cases[] = {
        {"thanks logo work", "thanks logo work"},
        {"hi-so-much", "Saved record · So much:\nSo much"},
    };
    for (const auto& c : cases) EXPECT_EQ(expandPromptShortcutMentions(c.prompt, clips, records).text, c.expanded) << c.prompt;
}

TEST(PromptShortcutExpansion, CollectionsListThirtyOfEachKindAndPathsStopAtTen) {
    QList<Clip> clips;
    for (int i = 0; i < 40; ++i)
        clips << Clip{.key = QStringLiteral("/s%1").arg(i), .name = QStringLiteral("S%1").arg(i), .group = "Big"};
    QList<CollectionRecord> records;
    for (int i = 0; i < 25; ++i)
        records << CollectionRecord{.collection = "Big", .name = QStringLiteral("R%1").arg(i), .alias = QStringLiteral("r%1").arg(i)};
    const QString listing = expandPromptShortcutMentions("Big", clips, records).text;
    // 40 shortcuts are cut to 30 while the 25 records fit; the 65 entries together bring the
    // closing line.
    EXPECT_EQ(listing.count("\n• s"), 30);
    EXPECT_EQ(listing.count("\n• r"), 25);
    EXPECT_TRUE(listing.endsWith("\n• (Collection has more entries; showing the first 60.)"));
    EXPECT_FALSE(expandPromptShortcutMentions("Big", clips.mid(0, 45), {}).text.contains("more entries"));
    // A further collection counts, also when its name is the longest text of the library.
    EXPECT_EQ(expandPromptShortcutMentions(
                  "see Quarterly planning board", {Clip{.key = "/q", .name = "Q", .groups = QStringList{"Quarterly planning board"}}}, {})
                  .text,
              "see Collection · Quarterly planning board:\n• q: Q");

    QList<Clip> attached;
    QString prompt;
    for (int i = 0; i < 12; ++i) {
        attached << Clip{.key = QStringLiteral("/a%1").arg(i), .name = QStringLiteral("A%1").arg(i),
                         .files = {QStringLiteral("/m/%1.png").arg(i)}};
        prompt += QStringLiteral(" \\a%1").arg(i);
    }
    const auto expansion = expandPromptShortcutMentions(prompt, attached, {});
    // Gathered from the end, the paths run from 11 down to 2, which makes ten; files 1 and 0 are
    // left out though the 12 labels stay.
    EXPECT_EQ(expansion.referencePaths.first(), "/m/11.png");
    EXPECT_EQ(expansion.referencePaths.last(), "/m/2.png");
    EXPECT_EQ(expansion.labels.size(), 12);
}
