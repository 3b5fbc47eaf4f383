#include "ui/IsolatedText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nubo;

namespace {

struct IsolateCase {
    QString outside;
    QString shown;
};

}  // namespace

TEST(IsolatedText, SetsApartOnlyWhatTurnsDirectionAndEachParagraphOnItsOwn) {
    using namespace Qt::Literals::StringLiterals;
    std::vector<IsolateCase> cases = {
        // Text that turns nothing is kept exactly as typed, for eyes and screen readers alike.
        {u""_s, u""_s},
        {u"Clients"_s, u"Clients"_s},
        {u"R&D Quotes \U0001F600 \u00E9t\u00E9"_s, u"R&D Quotes \U0001F600 \u00E9t\u00E9"_s},
        // Right-to-left letters (Arabic, Hebrew, one outside the BMP) and direction marks are set apart.
        {u"\u0639\u0645\u0644\u0627\u0621"_s, u"\u2068\u0639\u0645\u0644\u0627\u0621\u2069"_s},
        {u"Team \u05DC\u05E7\u05D5\u05D7"_s, u"\u2068Team \u05DC\u05E7\u05D5\u05D7\u2069"_s},
        {u"Tablet \U00010900"_s, u"\u2068Tablet \U00010900\u2069"_s},
        {u"abc\u202Exyz"_s, u"\u2068abc\u202Exyz\u2069"_s},
        {u"a\u200Fb"_s, u"\u2068a\u200Fb\u2069"_s},
        // A lone pop would end the isolation early: it is dropped.
        {u"abc\u2069\u202Exyz"_s, u"\u2068abc\u202Exyz\u2069"_s},
        {u"abc\u2069"_s, u"\u2068abc\u2069"_s},
        // Isolates opened inside and left open are closed before ours.
        {u"\u2067abc"_s, u"\u2068\u2067abc\u2069\u2069"_s},
        {u"\u2066a\u2069b\u2069"_s, u"\u2068\u2066a\u2069b\u2069"_s},
        // Long plain runs are passed over a block at a time: what follows them still counts.
        {QString(200, u'a') + u"\u202E"_s, u"\u2068"_s + QString(200, u'a') + u"\u202E\u2069"_s},
        {QString(130, u'a') + u"\n"_s + QString(70, u'b') + u"\u05D0"_s,
         QString(130, u'a') + u"\n\u2068"_s + QString(70, u'b') + u"\u05D0\u2069"_s},
        {QString(128, u'a') + u"\u2029"_s + QString(127, u'b'), QString(128, u'a') + u"\u2029"_s + QString(127, u'b')},
        // A sentence whose names are set apart already is left as it is.
        {u"Saved \u2068abc\u202Exyz\u2069 for \u2068\u05D0\u2069."_s, u"Saved \u2068abc\u202Exyz\u2069 for \u2068\u05D0\u2069."_s},
    };
    // A break ends every isolate, so each paragraph is closed before it and
    // opened again after it: isolated whole, the override would run on into
    // the words after the name ("Saved abuoy rof live"). A pop after the
    // break closes nothing before it.
    for (const QString& end : {u"\n"_s, u"\r"_s, u"\r\n"_s, u"\u2029"_s, u"\x85"_s, u"\x1C"_s, u"\x1D"_s, u"\x1E"_s}) {
        cases.push_back({u"evil\u202E"_s + end + u"for you"_s, u"\u2068evil\u202E\u2069"_s + end + u"for you"_s});
        cases.push_back({u"\u2067ab"_s + end + u"\u202Ecd\u2069"_s, u"\u2068\u2067ab\u2069\u2069"_s + end + u"\u2068\u202Ecd\u2069"_s});
    }
    for (const auto& c : cases) {
        const QString shown = isolatedText(c.outside);
        EXPECT_EQ(shown, c.shown) << c.outside.toStdString();
        // Set apart once is set apart: a label never wraps a caller's sentence again.
        EXPECT_EQ(isolatedText(shown), shown) << c.outside.toStdString();
    }
}
