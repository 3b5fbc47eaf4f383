/*
 * Pins how tokens in double braces are filled in plain and rich templates, and the exact HTML page
 * built around a result. The two renderers differ on purpose-sensitive points, such as whether an
 * inserted value is scanned again and whether a value named details beats the caller's details, so
 * a change to one should not be copied to the other unchecked. The tests share no state and
 * compare output with literals.
 */
#include "builder/commands/BuilderTemplateRendering.h"

#include <gtest/gtest.h>

using namespace nubo;

using Values = QMap<QString, QString>;

namespace {

// Fixes the date so results don't depend on the clock. A token it doesn't know comes back
// unchanged, which is how {{nothing}} survives rendering.
QString dateOnly(const QString& token) {
    return token.compare(u"{{date}}", Qt::CaseInsensitive) == 0 ? QStringLiteral("December 5, 2026") : token;
}

}  // namespace

TEST(BuilderTemplateRenderingTest, PlainTemplatesFillReducedKeysOnly) {
    // Value names are reduced before matching: Grand Total becomes grandtotal, which fills
    // {{grandtotal}} but not {{Grand Total}}. The name % reduces to nothing and so fills {{}}.
    // Total and total reduce alike, and QMap puts the capital first, so "first" wins.
    const struct {
        QString templateText;
        Values values;
        QString rendered;
    } cases[] = {
        {"Dear {{Customer}}, total {{grandtotal}}", {{"Customer", "Acme"}, {"Grand Total", "236.00"}},
         "Dear Acme, total 236.00"},
        {"{{Grand Total}} on {{date}}", {{"Grand Total", "236.00"}}, "{{Grand Total}} on {{date}}"},
        {"{{DETAILS}} / {{collections}}", {}, "fixed / records"},
        // A value named details fills that token before the app's details can.
        {"{{details}}", {{"details", "from value"}}, "from value"},
        {"{{a}}", {{"a", "{{b}}"}, {"b", "B"}}, "B"},
        // Tokens inside stray braces, repeated, empty or in other letter cases.
        {"{{x{{A}} {{a}}}} {{}} {{", {{"a", "1"}, {"%", "empty"}}, "{{x1 1}} empty {{"},
        {"{{TOTAL}}{{total}}", {{"Total", "first"}, {"total", "second"}}, "firstfirst"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renderLocalTemplate(c.templateText, "fixed", "records", c.values), c.rendered)
            << c.templateText.toStdString();
}

TEST(BuilderTemplateRenderingTest, RichTemplatesKeepTheTokensFormat) {
    const RichTextFormat plain;
    RichTextFormat boldRed;
    boldRed.bold = true;
    boldRed.color = RichTextColor{255, 0, 0};
    RichText templateText("Bill to ", plain);
    templateText.append("{{customer}}", boldRed);
    templateText.append(" on {{Date}} for {{Grand Total}} {{nothing}} {{}} {{details}}", plain);

    // Here the token's name is reduced as well, so {{Grand Total}} finds grand_total. The details
    // argument, "fixed", wins over the value "lost", the reverse of the plain renderer.
    const RichText rendered = renderAttributedTemplate(
        templateText, "fixed", "records", {{"Customer", "{{Acme}}"}, {"grand_total", "236.00"}, {"details", "lost"}},
        dateOnly);

    RichText expected("Bill to ", plain);
    expected.append("{{Acme}}", boldRed);   // inserted once, never scanned again
    expected.append(" on December 5, 2026 for 236.00 {{nothing}} {{}} fixed", plain);
    EXPECT_EQ(rendered, expected);
}

TEST(BuilderTemplateRenderingTest, TokenSpanningRunsTakesItsFirstCharactersFormat) {
    // The token is split as {{cust and omer}}, so it can be found only across the joined text of
    // both runs. Just the "!" is left of the second.
    RichTextFormat italic;
    italic.italic = true;
    RichText templateText("{{cust", italic);
    templateText.append("omer}}!", {});
    RichText expected("Acme", italic);
    expected.append("!", {});
    EXPECT_EQ(renderAttributedTemplate(templateText, {}, {}, {{"customer", "Acme"}}, dateOnly), expected);
}

TEST(BuilderTemplateRenderingTest, StandalonePageIsWrittenByteForByte) {
    // The body is trimmed and escaped before it goes into the page, so the outer spaces and the
    // newline are gone from the pre element.
    EXPECT_EQ(makeBuilderStandaloneHTML("  a < b & c\n", "Invoice", "Bill"),
              "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
              "content=\"width=device-width,initial-scale=1\"><title>Invoice</title><style>body{font:16px/1.65 "
              "-apple-system,BlinkMacSystemFont,sans-serif;color:#242033;margin:0;background:#f7f4ff}.page{max-width:"
              "900px;margin:40px auto;padding:40px;background:#fff;border-radius:20px;box-shadow:0 12px 40px "
              "#28135a18}h1{color:#6828d9}pre{white-space:pre-wrap;font:inherit}@media(max-width:650px){.page{margin:"
              "12px;padding:20px}}</style></head><body><main class=\"page\"><h1>Invoice</h1><pre>a &lt; b &amp; "
              "c</pre></main></body></html>");
    // The third argument picks the heading colour and its letter case counts: "Bill" gives #6828d9
    // above, "bill" gives #5421a8.
    EXPECT_TRUE(makeBuilderStandaloneHTML("x", "t", "bill").contains("h1{color:#5421a8}"));
    EXPECT_TRUE(makeBuilderStandaloneHTML("x", "Invoice · <b>", "Modern").contains("<h1>Invoice · &lt;b&gt;</h1>"));
    // Text that already starts as a page, by doctype or html tag in either case, is only trimmed;
    // the title and style go unused.
    EXPECT_EQ(makeBuilderStandaloneHTML(" <!DOCTYPE html><p>done</p> ", "t", "Bill"), "<!DOCTYPE html><p>done</p>");
    EXPECT_EQ(makeBuilderStandaloneHTML("<HTML>x</HTML>\n", "t", "Bill"), "<HTML>x</HTML>");
}
