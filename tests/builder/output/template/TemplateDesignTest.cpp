/*
 * Checks the table and signature blocks built from a template's variable names, and what appending
 * text does to the two copies of a template: the plain prompt and the optional RTF. The blocks
 * start with a blank line, so they can be appended straight to existing text. While the RTF still
 * reads the same as the prompt, both copies grow together; otherwise the RTF is dropped and only
 * the plain text remains.
 */
#include "builder/output/template/TemplateDesign.h"
#include "core/RichText.h"
#include "core/RtfCodec.h"

#include <gtest/gtest.h>

using namespace nubo;

// A token is the variable name in lower case with all but a-z and 0-9 removed. Without variables
// the table falls back to the collections and date columns, and the signature block ends with the
// date in each case.
TEST(TemplateDesign, InsertBlocksFollowTheInputs) {
    struct Case {
        QStringList variables;
        const char* table;
        const char* signature;
    };
    const Case cases[] = {
        {{}, "\n\n| Detail | Value |\n| --- | --- |\n| {{collections}} | {{date}} |",
         "\n\nAccepted by: ____________________\nDate: {{date}}"},
        {{"Client Name", "Amount"},
         "\n\n| Client Name | Amount |\n| --- | --- |\n| {{clientname}} | {{amount}} |",
         "\n\nAccepted by: ____________________\nClient Name: {{clientname}}\nAmount: {{amount}}\nDate: {{date}}"},
        // A name with nothing of a-z or 0-9 gives an empty token.
        {{"%", "GST %"}, "\n\n| % | GST % |\n| --- | --- |\n| {{}} | {{gst}} |",
         "\n\nAccepted by: ____________________\n%: {{}}\nGST %: {{gst}}\nDate: {{date}}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(templateDesign::tableBlock(c.variables), QString::fromUtf8(c.table)) << c.variables.join(',').toStdString();
        EXPECT_EQ(templateDesign::signatureBlock(c.variables), QString::fromUtf8(c.signature));
    }
}

TEST(TemplateDesign, InsertsAppendToTheTextAndKeepTheRichTemplatesFormatting) {
    RichTextFormat bold;
    bold.bold = true;
    bold.size = 14;
    RichTextFormat body;
    body.size = 14;
    RichText styled;
    styled.append(QStringLiteral("Dear "), body);
    styled.append(QStringLiteral("client"), bold);

    BuilderEditorValues v;
    // This must equal the text of the styled runs, or the first append would drop the RTF.
    v.prompt = QStringLiteral("Dear client");
    v.templateRTFData = writeRtf(styled);
    const auto table = templateDesign::tableBlock({QStringLiteral("Amount")});
    const auto signature = templateDesign::signatureBlock({});
    templateDesign::appendToTemplate(v, table);
    templateDesign::appendToTemplate(v, signature);
    EXPECT_EQ(v.prompt, "Dear client" + table + signature);
    ASSERT_TRUE(v.templateRTFData);
    const Result<RichText> kept = readRtf(*v.templateRTFData);
    ASSERT_TRUE(kept.ok());
    RichText expected = styled;
    expected.append(table + signature, body);   // the blocks in the text's size, not bold
    EXPECT_EQ(*kept, expected);

    // A rich template that no longer is the text goes: generation must not render it.
    v.templateRTFData = writeRtf(RichText(QStringLiteral("an older text")));
    templateDesign::appendToTemplate(v, signature);
    EXPECT_FALSE(v.templateRTFData);
}

// The first detail goes into an empty field and gets no line break before it.
TEST(TemplateDesign, DictatedDetailsStartOnTheirOwnLine) {
    BuilderEditorValues v;
    templateDesign::appendDictatedDetails(v, QStringLiteral("Acme Ltd"));
    templateDesign::appendDictatedDetails(v, QStringLiteral("GST 29ABCDE"));
    EXPECT_EQ(v.predefinedDetails, "Acme Ltd\nGST 29ABCDE");
}
