/*
 * Token expansion is checked against a fixed clock, clipboard, locale and time zone, so every
 * expected text is a constant apart from the UUIDs. fixedTokens supplies those four inputs; a test
 * that needs another locale or zone changes its own copy afterwards. The tests cover the full
 * resolver, the smaller prompt resolver, the world clock with its fallback, and the rule that
 * inserted clipboard text is not expanded again.
 */
#include "trigger/LiveTokens.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <ostream>

using namespace nubo;

namespace {

// 2026-12-11 20:00 UTC is already Saturday morning in Tokyo, the local zone
// of these tests, so a value read in UTC would show.
const QDateTime fixedNow(QDate(2026, 12, 11), QTime(20, 0), Qt::UTC);

// The clipboard text is captured by value, so the returned object does not depend on this
// function's argument. Tokyo is nine hours ahead of UTC: 20:00 on 11 December becomes 5:00 AM on
// the 12th.
LiveTokens fixedTokens(QString clipboard = QStringLiteral("pasted")) {
    LiveTokens tokens([clipboard] { return clipboard; }, [] { return fixedNow; });
    tokens.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    tokens.setTimeZone(QTimeZone("Asia/Tokyo"));
    return tokens;
}

// Both strings are UTF-8 and are decoded before use, so text outside ASCII can be given as byte
// escapes.
struct TokenCase {
    const char* text;
    const char* expanded;
};

}  // namespace

// Names match in any letter case but must fill the braces exactly: inner spaces, a third brace, an
// unknown name or a world clock without a zone leave the text untouched. The timestamp and Unix
// values stay in UTC. The emoji rows check that replacement positions hold after two-unit
// characters; their expected literal is split because a hex escape would otherwise absorb the
// digits of 2026.
TEST(LiveTokens, ResolvesEveryTokenInTheLocalZoneAndLocale) {
    const TokenCase cases[] = {
        {"no tokens here", "no tokens here"},
        {"{{}} and {{date} stay", "{{}} and {{date} stay"},
        {"{{date}}", "December 12, 2026"},
        {"{{DATE}}|{{date}}|{{Date}}", "December 12, 2026|December 12, 2026|December 12, 2026"},
        {"{{ date }}", "{{ date }}"},
        {"{{{date}}}", "{{{date}}}"},
        {"{{time}}", "5:00 AM"},
        {"{{datetime}}", "December 12, 2026 at 5:00 AM"},
        {"{{timestamp}}", "2026-12-11T20:00:00Z"},
        {"{{weekday}} {{month}} {{year}}", "Saturday December 2026"},
        {"{{unix}}", "1797019200"},
        {"{{clipboard}}!", "pasted!"},
        {"{{nosuch}} {{worldclock}}", "{{nosuch}} {{worldclock}}"},
        {"\xF0\x9F\x98\x80{{year}}\xF0\x9F\x98\x80 {{year}}", "\xF0\x9F\x98\x80" "2026\xF0\x9F\x98\x80 2026"},
    };
    const LiveTokens tokens = fixedTokens();
    for (const auto& c : cases) {
        const QString expanded = tokens.expandTokens(QString::fromUtf8(c.text));
        // Qt may put a narrow no-break space before AM/PM, as newer locale data does.
        EXPECT_EQ(QString(expanded).replace(u'\u202F', u' '), QString::fromUtf8(c.expanded)) << c.text;
    }
}

// Each zone shifts the same instant: New York is five hours behind, giving 3:00 PM on the 11th,
// and Mumbai is 5:30 ahead, giving 1:30 AM on the 12th. A zone name that cannot be resolved is no
// error.
TEST(LiveTokens, WorldClockResolvesAliasesZoneIdsAndFallsBackToTheLocalZone) {
    const TokenCase cases[] = {
        {"{{WorldClock:TOKYO}}", "Sat, 12 Dec 2026 \xC2\xB7 5:00 AM JST"},
        {"{{worldclock:New York}}", "Fri, 11 Dec 2026 \xC2\xB7 3:00 PM EST"},
        {"{{worldclock:london}}", "Fri, 11 Dec 2026 \xC2\xB7 8:00 PM GMT"},
        {"{{worldclock:Mumbai}}", "Sat, 12 Dec 2026 \xC2\xB7 1:30 AM IST"},
        {"{{worldclock:Europe/Paris}}", "Fri, 11 Dec 2026 \xC2\xB7 9:00 PM CET"},
        // Unknown, empty and untrimmed zones show the local zone (Tokyo).
        {"{{worldclock:Atlantis}}", "Sat, 12 Dec 2026 \xC2\xB7 5:00 AM JST"},
        {"{{worldclock:}}", "Sat, 12 Dec 2026 \xC2\xB7 5:00 AM JST"},
        {"{{worldclock: London}}", "Sat, 12 Dec 2026 \xC2\xB7 5:00 AM JST"},
        {"{{worldclock:../../../etc/passwd}}", "Sat, 12 Dec 2026 \xC2\xB7 5:00 AM JST"},
    };
    const LiveTokens tokens = fixedTokens();
    // No space is replaced here, unlike in the test above: the world clock must write a plain
    // space before AM or PM.
    for (const auto& c : cases)
        EXPECT_EQ(tokens.expandTokens(QString::fromUtf8(c.text)), QString::fromUtf8(c.expanded))
            << c.text;
}

TEST(LiveTokens, ZonesWithoutAWordAbbreviationShowTheirOffset) {
    LiveTokens tokens = fixedTokens();
    // 20:00 plus 5:45 is 1:45 AM on the next day, and the offset is shown without a leading zero.
    tokens.setTimeZone(QTimeZone("Asia/Kathmandu"));   // +05:45 in the zone database
    EXPECT_EQ(tokens.expandTokens(QStringLiteral("{{worldclock:Asia/Kathmandu}}")),
              QString::fromUtf8("Sat, 12 Dec 2026 \xC2\xB7 1:45 AM GMT+5:45"));
}

TEST(LiveTokens, PromptResolverKnowsTheSmallerSet) {
    const LiveTokens tokens = fixedTokens();
    // Tokens outside the prompt set stay as typed, so the caller still sees them; the template
    // resolver below does replace the Unix time.
    EXPECT_EQ(tokens.promptExpandTokens(
                  QStringLiteral("{{date}} {{weekday}} {{clipboard}} {{unix}} {{timestamp}} "
                                 "{{worldclock:London}}")),
              QStringLiteral("December 12, 2026 Saturday pasted {{unix}} {{timestamp}} "
                             "{{worldclock:London}}"));
    EXPECT_EQ(tokens.expandLiveTemplateTokens(QStringLiteral("{{unix}} {{clipboard}}")),
              QStringLiteral("1797019200 pasted"));
}

TEST(LiveTokens, GivenClipboardValueWinsAndIsInsertedLiterally) {
    const LiveTokens tokens = fixedTokens(QStringLiteral("from clipboard"));
    const QString text = QStringLiteral("[{{clipboard}}]");
    EXPECT_EQ(tokens.expandTokens(text, QStringLiteral("abc")), QStringLiteral("[abc]"));
    // A null string counts as a given value and yields nothing; only leaving the argument out
    // reads the clipboard.
    EXPECT_EQ(tokens.expandTokens(text, QString()), QStringLiteral("[]"));
    EXPECT_EQ(tokens.expandTokens(text), QStringLiteral("[from clipboard]"));
    EXPECT_EQ(tokens.expandTokens(text, QStringLiteral("{{date}}")), QStringLiteral("[{{date}}]"));
    EXPECT_EQ(LiveTokens().expandTokens(text), QStringLiteral("[]"));   // no clipboard at all
}

TEST(LiveTokens, EveryUuidIsFreshAndCanonical) {
    const QStringList ids =
        fixedTokens().expandTokens(QStringLiteral("{{uuid}} {{UUID}}")).split(u' ');
    // Stops before the indexing below if the text did not split into two parts.
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
    const QRegularExpression canonical(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    for (const auto& id : ids) EXPECT_TRUE(canonical.match(id).hasMatch()) << id.toStdString();
}

// Only the locale changes, so the day is still the Saturday in Tokyo.
TEST(LiveTokens, NamesFollowTheLocale) {
    LiveTokens tokens = fixedTokens();
    tokens.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(tokens.expandTokens(QStringLiteral("{{date}}|{{weekday}}|{{month}}")),
              QStringLiteral("12. Dezember 2026|Samstag|Dezember"));
}
