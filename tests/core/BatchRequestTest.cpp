/*
 * Checks how typed text becomes a batch of clip keys and how those keys become clips. The parse
 * tests hold tables of text, expected keys and paste separator, and pass each row to expectParses,
 * which calls parseBatchTrigger; an empty key list stands for text that is no request. The last
 * two tests build clips in memory and hand requests straight to resolveBatch, so a parsing fault
 * cannot disturb them.
 */
#include "core/ShortcutBatchRequest.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Both ends are included, and an end below the start gives an empty list.
QStringList series(const QString& prefix, qint64 from, qint64 to) {
    QStringList keys;
    // Counts the offset rather than the number itself: with to at the largest qint64, a counter
    // running up to it would overflow on its last increment.
    for (qint64 i = 0; i <= to - from; ++i)
        keys << "/" + prefix + QString::number(from + i);
    return keys;
}

struct ParseCase {
    QString text;
    QStringList keys;        // empty: no request
    QString separator = "\r\n";
};

// The streamed messages are evaluated only when a check fails, so request->keys is not read from
// an empty optional in the passing case.
void expectParses(const ParseCase& c) {
    const auto request = parseBatchTrigger(c.text);
    const std::string label = c.text.toStdString();
    if (c.keys.isEmpty()) {
        EXPECT_FALSE(request.has_value()) << label << " gave " << request->keys.join(",").toStdString();
        return;
    }
    // ASSERT leaves this helper but not the calling test, so the rows after a failed one still
    // run.
    ASSERT_TRUE(request.has_value()) << label;
    EXPECT_EQ(request->keys, c.keys) << label << " gave " << request->keys.join(",").toStdString();
    EXPECT_EQ(request->separator, c.separator) << label;
}

// The id is left to the default of Clip; the resolve tests tell clips apart by it.
Clip clip(const QString& key) {
    return Clip{.key = key, .name = key, .text = "text of " + key};
}

}  // namespace

// A trailing "!" asks for ten codes from the number before it, or from 1 without one: "ps44!"
// gives 44 to 53. A start of 2 runs to 20, nineteen codes. Leading zeros are dropped, and the "!"
// wins over "..", so "a1..5!" counts from 5 with the prefix "a1..". A start of 0 or a missing
// prefix gives no request.
TEST(BatchRequest, SeriesAsksForTenCodesOrNineteenFromTwo) {
    const ParseCase cases[] = {
        {"\\ps!", series("ps", 1, 10)},
        {"ps44!", series("ps", 44, 53)},
        {"ps2!", series("ps", 2, 20)},
        {"ps3!", series("ps", 3, 12)},
        {"ps007!", series("ps", 7, 16)},
        {"a1..5!", series("a1..", 5, 14)},
        // A digit run too long for an integer is part of the prefix.
        {"x99999999999999999999!", series("x99999999999999999999", 1, 10)},
        {QString::fromUtf8("ps\u0663!"), series(QString::fromUtf8("ps\u0663"), 1, 10)},
        {"ps0!", {}},
        {"12!", {}},
        {"!", {}},
        {"", {}},
        {"/", {}},
    };
    for (const ParseCase& c : cases)
        expectParses(c);
}

// A series stops early at the largest integer: starting at max - 3 it has four codes, not ten. A
// range is cut to ten from its start, so max - 20 ends at max - 11.
TEST(BatchRequest, NumbersNearTheLargestIntegerNeverOverflow) {
    const qint64 max = std::numeric_limits<qint64>::max();
    const QString maxText = QString::number(max);
    const ParseCase cases[] = {
        {"ps" + maxText + "!", {"/ps" + maxText}},
        {"ps" + QString::number(max - 3) + "!", series("ps", max - 3, max)},
        {"ps" + QString::number(max - 2) + ".." + maxText, series("ps", max - 2, max)},
        {"ps" + QString::number(max - 20) + ".." + maxText, series("ps", max - 20, max - 11)},
        {"ps1.." + maxText, series("ps", 1, 10)},
        {"ps1..9223372036854775808", {}},   // the end does not read as an integer
    };
    for (const ParseCase& c : cases)
        expectParses(c);
}

// Both ends count, so "ps5..5" is one code, and "ps1..30" is cut to 1 to 10. The end may carry a
// plus sign but no blank, and it may not lie below the start.
TEST(BatchRequest, RangeAsksForAtMostTenCodes) {
    const ParseCase cases[] = {
        {"ps3..7", series("ps", 3, 7)},
        {"ps1..30", series("ps", 1, 10)},
        {"ps5..5", {"/ps5"}},
        {"ps5..+6", series("ps", 5, 6)},
        {"\\a.b1..2", series("a.b", 1, 2)},
        {"ps7..3", {}},
        {"ps..5", {}},
        {"3..5", {}},
        {"ps1..x", {}},
        {"ps1..", {}},
        {"ps0..3", {}},
        {"ps1..-3", {}},
        {"ps1.. 3", {}},
        {"a&b1..3", series("a&b", 1, 3)},   // ".." is never a list
    };
    for (const ParseCase& c : cases)
        expectParses(c);
}

// A part that is just a number borrows the prefix of the numbered code before it, so "ps1!2!3"
// ends in "/ps3". It takes the suffix too, in lower case: "ps1.APP&2" gives "/ps2.app", while the
// first code stays as typed. One "%" anywhere turns the separator into a space. Ten parts are
// accepted, eleven are refused whole rather than cut, and so is a list with an empty part.
TEST(BatchRequest, ListJoinsCodesAndCarriesNumbersOver) {
    const ParseCase cases[] = {
        {"tea&coffee", {"/tea", "/coffee"}},
        {"tea%coffee", {"/tea", "/coffee"}, " "},
        {"tea&milk%coffee", {"/tea", "/milk", "/coffee"}, " "},
        {"salt & pepper", {"/salt", "/pepper"}},
        {"ps1!2!3", {"/ps1", "/ps2", "/ps3"}},
        {"ps1.app&2", {"/ps1.app", "/ps2.app"}},
        {"ps1.APP&2&x", {"/ps1.APP", "/ps2.app", "/x"}},
        {"intro&2", {"/intro", "/2"}},
        {"ps1& 2", {"/ps1", "/2"}},   // a blank makes it an ordinary code
        {"\\a!\\b", {"/a", "/b"}},
        {"a&b&c&d&e&f&g&h&i&j", {"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i", "/j"}},
        {"a&b!", {}},
        {"&a&b", {}},
        {"a&&b", {}},
        {"thanks", {}},
        {"a&b&c&d&e&f&g&h&i&j&k", {}},
        // A separator carrying a combining mark is not a separator.
        {QString::fromUtf8("a&\u0301b"), {}},
    };
    for (const ParseCase& c : cases)
        expectParses(c);
}

TEST(BatchRequest, ResolvesExactCodesThenStemsPreferringTheRequestedKind) {
    Clip web = clip("/zoom");
    web.webURL = "https://zoom.us";
    Clip app = clip("/zoom.APP");
    app.appPath = "/usr/share/applications/zoom.desktop";
    // The clip "/zoom.APP" matches exactly apart from case, so it beats "/zoom", which comes first
    // in the list but shares just the stem.
    const QList<Clip> exact = resolveBatch({{"/zoom.app"}, "\r\n"}, {web, app});
    ASSERT_EQ(exact.size(), 1);
    EXPECT_EQ(exact[0].id, app.id);

    Clip site = clip("/zoom.web");
    site.webURL = "https://zoom.us";
    Clip launcher = clip("/Zoom");
    launcher.appPath = "/usr/share/applications/zoom.desktop";
    Clip song = clip("/zoom.gif");
    song.files = {"/tmp/zoom.mp3"};
    // The list holds copies, so results are compared with the locals by id and not by address. The
    // launcher and the song stand behind the site, which shows that a preferred kind outranks list
    // position.
    const QList<Clip> clips{site, launcher, song};
    struct Case { const char* key; const Clip* expected; };
    const Case cases[] = {
        {"/zoom.app", &launcher},
        {"/zoom.media", &song},
        {"/ZOOM.web", &site},
        {"/zoom.ai", &site},   // nothing to prefer: the first candidate
        {"/zoom.e", &site},
        {"/zoomer", nullptr},
    };
    for (const Case& c : cases) {
        const QList<Clip> found = resolveBatch({{c.key}, "\r\n"}, clips);
        if (!c.expected) {
            EXPECT_TRUE(found.isEmpty()) << c.key;
            continue;
        }
        ASSERT_EQ(found.size(), 1) << c.key;
        EXPECT_EQ(found[0].id, c.expected->id) << c.key;
    }
}

TEST(BatchRequest, ResolvesInRequestOrderWithRepeatsAndSkipsMisses) {
    const Clip a = clip("/a");
    const Clip b = clip("/B");
    // The clips are listed in the opposite order to the request, so the result can follow the
    // request only if the keys drive the lookup. "/missing" leaves no gap, and the second "/a"
    // yields its clip again.
    const QList<Clip> found = resolveBatch({{"/a", "/missing", "/b", "/a"}, "\r\n"}, {b, a});
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].id, a.id);
    EXPECT_EQ(found[1].id, b.id);
    EXPECT_EQ(found[2].id, a.id);
    EXPECT_TRUE(resolveBatch({{"/x", "/y"}, "\r\n"}, {a, b}).isEmpty());
}
