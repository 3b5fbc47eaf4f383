/*
 * Checks how a shortcut key is joined from a prefix and the values its slots name, how that key is
 * cut to length, and which slot order applies. Both functions work on plain arguments, so no case
 * depends on another.
 */
#include "builder/output/OutputKey.h"

#include <gtest/gtest.h>

using namespace nubo;

TEST(OutputKey, JoinsThePrefixAndTheCleanedSlotValues) {
    const QMap<QString, QString> collections{{"Clients", "Acme Corp"}, {"Firms", "Acme & Co."}, {"Blank", "  "}};
    // Values are trimmed before cleaning: " 1,200 " gives "1-200", with no dash at either end.
    const QMap<QString, QString> inputs{{"Amount", " 1,200 "}, {"A", "a"}, {"B", "b"}, {"Empty", ""},
                                        {"Long", QString(50, u'x')}};
    const struct {
        const char* prefix;
        // A slot whose name the maps lack is left out with its dash, but a slot with a blank value
        // still joins: "pre" plus two blanks gives "pre--".
        QStringList slotOrder;
        const char* key;
    } cases[] = {
        {"invoice", {"Action: invoice", "Collection: Clients", "Variable: Amount"}, "invoice-Acme-Corp-1-200"},
        {"", {"Collection: Firms"}, "Acme-Co-"},
        {"", {"Variable: A", "Variable: Empty", "Variable: B"}, "a--b"},
        {"pre", {"Variable: Empty", "Collection: Blank"}, "pre--"},
        {"", {"Action: x", "Variable: Missing", "Collection: Unknown"}, ""},
        {"pre", {"Variable: Missing", "Variable: A"}, "pre-a"},
        {"variable: A", {"variable: A", "collection: Clients"}, "variable: A"},   // prefixes match with case
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcutKey(c.slotOrder, collections, inputs, c.prefix), QString::fromUtf8(c.key)) << c.key;

    // At most 40 characters, which may end in "-"; the stored prefix may hold
    // an emoji, and the cut never splits one.
    EXPECT_EQ(shortcutKey({"Variable: Long"}, {}, inputs, "pre"), "pre-" + QString(36, u'x'));
    // 37 + "-a-" makes 40, so the cut falls right after the second dash.
    EXPECT_EQ(shortcutKey({"Variable: A", "Variable: Long"}, {}, inputs, QString(37, u'p')), QString(37, u'p') + "-a-");
    // The flag is four UTF-16 units yet counts as one character: 39 + 1 fills the limit, and "-a"
    // is dropped.
    const QString flagAtTheEdge = QString(39, u'p') + QStringLiteral("🇮🇳");
    EXPECT_EQ(shortcutKey({"Variable: A"}, {}, inputs, flagAtTheEdge), flagAtTheEdge);
    EXPECT_EQ(shortcutKey({"Variable: A"}, {}, inputs, u'p' + flagAtTheEdge), QString(40, u'p'));
}

TEST(OutputKey, UsesTheUsersSlotOrderOnceThereIsOne) {
    const QStringList defaults{"Action: a", "Variable: X"};
    EXPECT_EQ(commandSlots({"Variable: Y"}, true, defaults), QStringList{"Variable: Y"});
    EXPECT_EQ(commandSlots({"Variable: Y"}, false, defaults), defaults);
}
