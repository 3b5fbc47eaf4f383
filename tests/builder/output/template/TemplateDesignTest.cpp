#include "builder/output/template/TemplateDesign.h"

#include <gtest/gtest.h>

using namespace nubo;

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

TEST(TemplateDesign, InsertsAppendAndDropTheStaleRichTemplate) {
    BuilderEditorValues v;
    v.prompt = QStringLiteral("Dear client");
    v.templateRTFData = QByteArray("{\\rtf1 \\b Dear\\b0  client}");
    const auto block = templateDesign::signatureBlock({});
    templateDesign::appendToTemplate(v, block);
    templateDesign::appendToTemplate(v, block);
    EXPECT_EQ(v.prompt, "Dear client" + block + block);
    EXPECT_FALSE(v.templateRTFData);
}

TEST(TemplateDesign, DictatedDetailsStartOnTheirOwnLine) {
    BuilderEditorValues v;
    templateDesign::appendDictatedDetails(v, QStringLiteral("Acme Ltd"));
    templateDesign::appendDictatedDetails(v, QStringLiteral("GST 29ABCDE"));
    EXPECT_EQ(v.predefinedDetails, "Acme Ltd\nGST 29ABCDE");
}
