#include "ui/IsolatedText.h"

#include <gtest/gtest.h>

using namespace nubo;

namespace {

struct IsolateCase {
    const char16_t* outside;
    const char16_t* shown;
};

}  // namespace

TEST(IsolatedText, KeepsAStrangersDirectionMarksInsideItsOwnText) {
    const IsolateCase cases[] = {
        {u"", u"\u2068\u2069"},
        {u"R&D Quotes", u"\u2068R&D Quotes\u2069"},
        // An override is kept and ends with the text it turns.
        {u"abc\u202Exyz", u"\u2068abc\u202Exyz\u2069"},
        // A lone pop would end the isolation early: it is dropped.
        {u"abc\u2069\u202Exyz", u"\u2068abc\u202Exyz\u2069"},
        // Isolates opened inside and left open are closed before ours.
        {u"\u2067abc", u"\u2068\u2067abc\u2069\u2069"},
        {u"\u2066a\u2069b\u2069", u"\u2068\u2066a\u2069b\u2069"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isolatedText(QString::fromUtf16(c.outside)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.outside).toStdString();
}
