/*
 * Follows a model's reply on its way to draft shortcuts and on to clips. The first tests pin the
 * building blocks alone: quote stripping, codes made from words, prefix and suffix cleaning. The
 * next ones pass whole replies to parseDrafts, which yields drafts or a failure message for the
 * user. The last ones turn drafts into clips and filter typed codes and prices. Code making takes
 * the set of codes already in use, so the same input can give different results.
 */
#include "collection_builder/CollectionDrafts.h"

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::collection_drafts;

namespace {

QSet<QString> set(std::initializer_list<const char*> codes) {
    QSet<QString> out;
    for (const char* c : codes) out.insert(QString::fromUtf8(c));
    return out;
}

QString entries(const QStringList& objects) { return "{\"shortcuts\":[" + objects.join(',') + "]}"; }

}  // namespace

TEST(CollectionDrafts, WrappingQuotesLoseOnlyTheOuterPair) {
    // A quote goes only if its partner stands at the other end, so a lone quote character stays.
    // Only one pair is removed, which leaves the single quotes of the fourth case. Blanks are
    // trimmed outside the pair and inside it.
    const std::pair<const char*, const char*> cases[] = {
        {"\u201CHello\u201D", "Hello"},
        {"\"", "\""},
        {"'open only", "'open only"},
        {"\"'both'\"", "'both'"},
        {"  \u2018 spaced \u2019 ", "spaced"},
        {"plain  ", "plain"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(removeWrappingQuotes(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(CollectionDrafts, PhraseCodesComeFromImportantWordsAndAvoidUsedOnes) {
    const QString name = "Revenue Recognition", phrase = "How to recognise revenue";
    EXPECT_EQ(phraseShortcut(name, phrase, 0, {}), "revenu");
    EXPECT_EQ(phraseShortcut(name, phrase, 0, set({"revenu"})), "recogn");
    // With both six-letter cuts taken, first letters are used: Revenue, Recognition, to, recognise
    // and revenue give rrtrr, and How adds nothing.
    EXPECT_EQ(phraseShortcut(name, phrase, 0, set({"revenu", "recogn"})), "rrtrr");

    QSet<QString> used = set({"revenu", "recogn", "rrtrr"});
    EXPECT_EQ(phraseShortcut(name, phrase, 0, used), "reven2");
    // Each loop takes all numbers of one width, so the next code must give up another letter to
    // stay at six characters: reven2, then reve10, then rev100.
    for (int n = 2; n <= 9; ++n) used.insert("reven" + QString::number(n));
    EXPECT_EQ(phraseShortcut(name, phrase, 0, used), "reve10");
    for (int n = 10; n <= 99; ++n) used.insert("reve" + QString::number(n));
    EXPECT_EQ(phraseShortcut(name, phrase, 0, used), "rev100");
    for (int n = 100; n <= 999; ++n) used.insert("rev" + QString::number(n));
    EXPECT_EQ(phraseShortcut(name, phrase, 99, used), "item10");   // the last resort is not tested

    // Stop words and one-letter words leave only letters to build from.
    EXPECT_EQ(phraseShortcut("", "A", 0, {}), "ait");
    // Fewer than three letters are filled up from the word item: a becomes ait, and no letters at
    // all become ite.
    EXPECT_EQ(phraseShortcut("", "", 0, {}), "ite");
    EXPECT_EQ(phraseShortcut("the", "a", 0, {}), "thea");
    // Any script counts as letters.
    EXPECT_EQ(phraseShortcut("Ümlaut Straße", "", 0, {}), "ümlaut");
}

TEST(CollectionDrafts, PrefixSuffixAndProposedCodes) {
    EXPECT_EQ(safePrefix("   Acc-Ref 2024!"), "AccRef2024");
    EXPECT_EQ(safePrefix("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL");
    const std::pair<const char*, const char*> suffixes[] = {
        {".AI", ".ai"}, {"ai", ".ai"}, {"!!", ""}, {"abcdefghijklmno", ".abcdefghi"}, {".e", ".e"}};
    // The suffix comes out in lower case with one leading dot, which counts towards the limit of
    // ten characters. If no usable character is left, the result is empty and not a bare dot.
    for (const auto& [in, out] : suffixes) EXPECT_EQ(cleanSuffix(in), QString(out)) << in;

    const DraftCodeRules proposed{{}, {}, false};
    EXPECT_EQ(entryCode(proposed, "Name", "Revenue", "/Rev-Rec 2024", 0, {}), "revrec");
    // Two letters fall back to the phrase alone, the name plays no part.
    EXPECT_EQ(entryCode(proposed, "Name", "Revenue", "ab", 0, set({"revenu"})), "revenu");
}

TEST(CollectionDrafts, RepliesBecomeDraftsWithinTheRequestedCount) {
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QString("{\"name\":\"Entry name %1\",\"phrase\":\"%2\"}").arg(i).arg(i == 2 ? "  " : "Phrase " + QString::number(i));
    // The count limits the entries read, not the drafts kept: the first five of twelve are taken,
    // the blank second is dropped, and the sixth does not move up. Text around the JSON object is
    // ignored.
    const DraftParse five = parseDrafts("Here you go:\n```json\n" + entries(twelve) + "\n```\nThanks", {}, 5, {});
    ASSERT_FALSE(five.failure);
    EXPECT_EQ(five.drafts.size(), 4);   // the second had a blank phrase

    const DraftParse named = parseDrafts(
        entries({"{}", "{\"phrase\":\"x\",\"name\":\"  \"}", "{\"phrase\":\"\u201CWelcome aboard\u201D\"}"}), {}, 10, {});
    ASSERT_EQ(named.drafts.size(), 2);
    // The position counts dropped entries too: the empty object gives no draft, yet the entry
    // after it is number 2.
    EXPECT_EQ(named.drafts[0].name, "Entry 2");   // blank names are named by position
    EXPECT_EQ(named.drafts[1].name, "Entry 3");
    EXPECT_EQ(named.drafts[1].text, "Welcome aboard");

    const DraftParse sourced = parseDrafts(
        entries({"{\"name\":\"Rates\",\"phrase\":\"Rates\",\"sources\":[\"ftp://x.org/a\",\"https://a.org/1\",7,\"https://b.org/2\"]}"}),
        {"https://b.org/2", "http://c.org/3"}, 10, {"acc", "AI", true});
    ASSERT_EQ(sourced.drafts.size(), 1);
    // The entry's own sources come before those passed in, and an address found in both lists
    // appears once. The ftp address and the number 7 are left out.
    EXPECT_EQ(sourced.drafts[0].sources, QStringList({"https://a.org/1", "https://b.org/2", "http://c.org/3"}));
    EXPECT_EQ(sourced.drafts[0].shortcut, "accrates.ai");
}

TEST(CollectionDrafts, CodesOfOneRunDifferFromEachOther) {
    QStringList same;
    for (int i = 0; i < 4; ++i) same << "{\"name\":\"Revenue\",\"phrase\":\"Revenue\"}";
    const DraftParse parsed = parseDrafts(entries(same), {}, 10, {});
    QSet<QString> codes;
    for (const AIGeneratedDraft& d : parsed.drafts) codes.insert(d.shortcut);
    EXPECT_EQ(codes, set({"revenu", "reven2", "reven3", "reven4"}));
}

TEST(CollectionDrafts, UnusableRepliesSayWhy) {
    const QString notJSON =
        "The model response was not valid shortcut JSON. Try a shorter request or another model.";
    // One array item that is not an object spoils the whole reply, even beside a good one. Broken
    // JSON between the braces has its own message, and valid entries with only blank phrases have
    // a third.
    const std::pair<QString, QString> cases[] = {
        {"no braces at all", notJSON},
        {"} before {", notJSON},
        {"{\"shortcuts\": [\"a string\", {\"phrase\":\"x\"}]}", notJSON},
        {"{\"items\": []}", notJSON},
        {"{\"shortcuts\": [{\"phrase\": }]}", "Could not create the collection: "},
        {"{\"shortcuts\": [{\"phrase\": \"   \"}]}",
         "No usable shortcuts were returned. Try a more specific topic or another model."},
    };
    for (const auto& [reply, status] : cases) {
        const DraftParse parsed = parseDrafts(reply, {}, 10, {});
        EXPECT_TRUE(parsed.drafts.isEmpty());
        ASSERT_TRUE(parsed.failure) << reply.toStdString();
        EXPECT_TRUE(parsed.failure->startsWith(status)) << parsed.failure->toStdString();
    }
}

TEST(CollectionDrafts, ReviewedClipsCarrySourcesOnRequest) {
    const QList<AIGeneratedDraft> drafts{
        {QUuid::createUuid(), "accrev", "Revenue", "Text", {"https://a.org", "https://b.org"}},
        {QUuid::createUuid(), "\\odd", "Odd", "Plain", {}},
    };
    // The collection name is trimmed, and a slash goes before each code, even one that begins with
    // a backslash.
    const QList<Clip> plain = reviewedClips(drafts, "  Accounting  ", false);
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[0].key, "/accrev");
    EXPECT_EQ(plain[0].text, "Text");
    EXPECT_EQ(plain[0].group, "Accounting");
    EXPECT_TRUE(plain[0].files.isEmpty());
    EXPECT_EQ(plain[1].key.left(2), "/\\");

    const QList<Clip> sourced = reviewedClips(drafts, "Accounting", true);
    EXPECT_EQ(sourced[0].text, "Text\n\nSources:\nhttps://a.org\nhttps://b.org");
    EXPECT_EQ(sourced[1].text, "Plain");
    // Each call gives the clips new ids, even for the same drafts.
    EXPECT_NE(sourced[0].id, plain[0].id);
}

TEST(CollectionDrafts, TypedCodesAndPrices) {
    EXPECT_EQ(filterDraftCode("Vat-Rate 2"), "VatRate2");
    EXPECT_EQ(filterDraftCode("gst.e"), "gst.e");
    EXPECT_EQ(filterDraftCode("a/b_c"), "abc");

    const std::pair<const char*, std::optional<double>> prices[] = {
        {"1,499.50", 1499.5}, {"1,499", 1499.0}, {"0", 0.0}, {"-10", -10.0}, {"250", 250.0},
        {"", std::nullopt}, {" 99", std::nullopt}, {"99 ", std::nullopt}, {"\u20B999", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"0x10", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto& [text, value] : prices) EXPECT_EQ(priceValue(QString::fromUtf8(text)), value) << text;
}
