/*
 * Checks the text side of builder commands: splitting a typed body into values, quoting values so
 * that they split back unchanged, translating format names to codes, and composing a whole command
 * from these pieces. Quoting and splitting must stay inverses, or a composed command would be read
 * back with different values.
 */
#include "builder/commands/BuilderCommandSyntax.h"
#include "builder/commands/CustomBuilderCommand.h"

#include <gtest/gtest.h>

using namespace nubo;

// An empty body yields one empty value, not an empty list, and a trailing hyphen adds an empty
// value. Recognition can therefore tell a skipped slot from a filled one.
TEST(BuilderCommandSyntaxTest, SplitsAtHyphensOutsideQuotes) {
    const struct {
        QString body;
        QStringList values;
    } cases[] = {
        {"acme-\"big order\"-2500", {"acme", "big order", "2500"}},
        {"\"say \\\"hi\\\"\"-x", {"say \"hi\"", "x"}},
        {"a--b", {"a", "", "b"}},
        {"", {""}},
        {"a-", {"a", ""}},
        {"a\\-b", {"a\\", "b"}},                  // outside quotes a backslash protects nothing
        {"\"open-ended", {"open-ended"}},          // an unclosed quote runs to the end
        {" a - b ", {" a ", " b "}},               // values are not trimmed
    };
    for (const auto& c : cases) EXPECT_EQ(splitBuilderCommand(c.body), c.values) << c.body.toStdString();
}

TEST(BuilderCommandSyntaxTest, QuotedValuesSurviveComposeThenSplit) {
    // "12-05" needs quotes or it would split in two. "x\" needs its backslash doubled, or that
    // backslash would escape the closing quote.
    const QStringList values = {"plain", "big order", "12-05", "say \"hi\"", "C:\\path x", "a\\b", "\"", "", "x\\"};
    for (const QString& value : values) {
        EXPECT_EQ(splitBuilderCommand(quoteBuilderValue(value)), QStringList{value}) << value.toStdString();
    }
    EXPECT_EQ(quoteBuilderValue("acme"), "acme");
    EXPECT_EQ(quoteBuilderValue("big order"), "\"big order\"");
    EXPECT_EQ(quoteBuilderValue("12/05 \"rush\""), "\"12/05 \\\"rush\\\"\"");
    // Backslashes are escaped once, never doubled twice.
    EXPECT_EQ(quoteBuilderValue("a\\b"), "\"a\\\\b\"");
}

// Codes are compared, not names, because the way back can lose the name: "Docx" becomes "text",
// which returns as a format whose code is again "text". An unknown name falls back to "text",
// while an unknown code yields nothing.
TEST(BuilderCommandSyntaxTest, FormatCodesRoundTrip) {
    const struct {
        QString format, code;
    } cases[] = {
        {"Image", "img"}, {"img", "img"}, {"PDF", "pdf"}, {"Text", "text"}, {"WhatsApp", "whatsapp"},
        {"Email", "email"}, {"HTML", "html"}, {"Video", "video"}, {"Docx", "text"}, {"", "text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(builderFormatCode(c.format), c.code) << c.format.toStdString();
        const auto back = builderFormatForCode(c.code);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(builderFormatCode(*back), c.code);
    }
    // Short forms are accepted on input only; composing writes "whatsapp", never "wa".
    EXPECT_EQ(builderFormatForCode("WA"), "WhatsApp");
    EXPECT_EQ(builderFormatForCode("web"), "HTML");
    EXPECT_EQ(builderFormatForCode("mail"), "Email");
    EXPECT_EQ(builderFormatForCode("vid"), "Video");
    EXPECT_EQ(builderFormatForCode("docs"), std::nullopt);
}

TEST(BuilderCommandSyntaxTest, ComposesCommandsForTheCard) {
    EXPECT_EQ(composeBuilderCommand("inv", {"acme", "12/05 \"rush\""}, "HTML"), "\\inv-acme-\"12/05 \\\"rush\\\"\"-html");
    // An app without slots gets no empty value between prefix and code.
    EXPECT_EQ(composeBuilderCommand("wa", {}, "WhatsApp"), "\\wa-whatsapp");
}

TEST(BuilderCommandSyntaxTest, CompleteWhenEverySlotHoldsMoreThanBlanks) {
    CustomBuilderCommand command;
    EXPECT_TRUE(command.isComplete());   // no slots
    command.slotKinds = {"collection", "variable"};
    command.slotValues = {"acme", "2500"};
    EXPECT_TRUE(command.isComplete());
    command.slotValues = {"acme", " \n"};
    EXPECT_FALSE(command.isComplete());
    // The slot kinds set how many values are needed, so one value for two slots is incomplete even
    // though it is not blank.
    command.slotValues = {"acme"};
    EXPECT_FALSE(command.isComplete());
}

TEST(BuilderCommandSyntaxTest, NameListsAreTrimmedWithoutEmptyPieces) {
    EXPECT_EQ(builderNameList(" Customers ,, Products,\n ,x"), (QStringList{"Customers", "Products", "x"}));
    // Unlike splitting a command body, empty text gives no names at all.
    EXPECT_TRUE(builderNameList("").isEmpty());
}
