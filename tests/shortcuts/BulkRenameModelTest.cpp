/*
 * Checks the bulk rename model without a window. A model is given the selected shortcuts and the
 * full list, then a target, a mode and the rule text; apply() hands back new codes and names
 * looked up by clip id, or no value with the reason in error(). The first test walks the rules
 * through a table, the next two cover the reasons to refuse, duplicate codes and code length, and
 * the last covers canApply(), which answers before anything is applied.
 */
#include "shortcuts/sheets/BulkRenameModel.h"

#include <gtest/gtest.h>

namespace nubo {
namespace {

// The id is left to Clip's own default, though results are looked up by it. The duplicate test
// expects two results for two selected shortcuts, so two calls have to give different ids, while a
// copied Clip keeps the id of its source.
Clip shortcut(const QString& key, const QString& name = QStringLiteral("Name")) {
    Clip clip;
    clip.key = key;
    clip.name = name;
    return clip;
}

// One rule and one shortcut, before and after. The find text doubles as the prefix or suffix to
// add, so replacement stays empty except in the replacing modes.
struct RuleCase {
    const char* target;
    const char* mode;
    const char* find;
    const char* replacement;
    const char* key;
    const char* name;
    const char* newKey;
    const char* newName;
};

// Codes come back in lower case even under UPPERCASE or with an unmatched rule: replacing the
// prefix "th" misses "/Thanks", since that match minds case, yet the code still becomes "/thanks".
// Find & replace ignores case, so "THANK" is found in "/thanks". Blanks and slashes in added text
// turn into hyphens, as in " a/b\c" giving "-a-b-c", placed before the type suffix. Letters
// outside ASCII drop out of a code, so "Über Café" gives "/ber-caf", while the name itself keeps
// its blanks and accents.
TEST(BulkRename, RulesChangeCodesBetweenSlashAndTypeSuffix) {
    const RuleCase cases[] = {
        {"Shortcut codes", "Add prefix", "my-", "", "/Thanks", "Thanks", "/my-thanks", "Thanks"},
        {"Shortcut codes", "Add prefix", "my-", "", "/logo.media", "Logo", "/my-logo.media", "Logo"},
        {"Shortcut codes", "Add suffix", " old", "", "/google.web", "G", "/google-old.web", "G"},
        {"Shortcut codes", "Replace prefix", "th", "x", "/Thanks", "T", "/thanks", "T"},
        {"Shortcut codes", "Find & replace", "THANK", "thx", "/thanks", "T", "/thxs", "T"},
        {"Shortcut codes", "Replace suffix", "-old", "-new", "/logo-old.media", "L", "/logo-new.media", "L"},
        {"Shortcut codes", "UPPERCASE", "", "", "/Hello.GIF", "hi", "/hello.gif", "hi"},
        {"Codes and names", "UPPERCASE", "", "", "/hello", "Hi there", "/hello", "HI THERE"},
        {"Shortcut names", "Title Case", "", "", "/Hello", "hELLO wORLD", "/Hello", "Hello World"},
        {"Shortcut names", "Find & replace", "o", "0", "/x", "Foo Oz", "/x", "F00 0z"},
        {"Shortcut codes", "Use shortcut name", "", "", "/ty.e", "Thank You Note!", "/thank-you-note.e", "Thank You Note!"},
        {"Codes and names", "Use shortcut name", "", "", "\\\\ty//", "  Über Café ", "/ber-caf", "  Über Café "},
        {"Shortcut names", "Use shortcut name", "", "", "/Keep", "Same", "/Keep", "Same"},
        {"Shortcut codes", "Add suffix", " a/b\\c", "", "/x.ai", "", "/x-a-b-c.ai", ""},
    };
    for (const auto& c : cases) {
        Clip clip = shortcut(QString::fromUtf8(c.key), QString::fromUtf8(c.name));
        BulkRenameModel model({clip}, {clip});
        model.setTarget(c.target);
        model.setMode(c.mode);
        model.setFindText(QString::fromUtf8(c.find));
        model.setReplacement(QString::fromUtf8(c.replacement));
        const auto result = model.apply();
        // Stops the test at the first refused row, because the next check reads through result,
        // which would hold nothing.
        ASSERT_TRUE(result.has_value()) << c.mode << " " << c.key << ": " << model.error().toStdString();
        EXPECT_EQ(result->value(clip.id), (RenamedShortcut{QString::fromUtf8(c.newKey), QString::fromUtf8(c.newName)}))
            << c.mode << " " << c.key << " -> " << result->value(clip.id).key.toStdString() << " / "
            << result->value(clip.id).name.toStdString();
    }
}

// Codes clash when they are equal ignoring case, among the new ones or against shortcuts outside
// the selection. The last row renames names alone and is still refused: "/Hello" and "/HELLO"
// already clash, and the message quotes the later one.
TEST(BulkRename, RefusesDuplicateCodesAndHandsBackNothing) {
    const QString duplicate = BulkRenameModel::duplicateMessageFor(QStringLiteral("/hello"));
    struct Case {
        QList<Clip> selected;
        QList<Clip> others;
        QString target;
        QString mode;
        QString error;   // empty: the rename passes
    };
    const Clip upper = shortcut("/Hello");
    const Clip lower = shortcut("/hello");
    const Clip typed = shortcut("/hello.e");
    const Case cases[] = {
        {{upper, typed}, {}, "Shortcut codes", "Lowercase", {}},          // a type suffix keeps them apart
        {{upper, lower}, {}, "Shortcut codes", "Lowercase", duplicate},   // both become /hello
        {{upper}, {shortcut("/MY-HELLO")}, "Shortcut codes", "Add prefix",   // an unselected code in other case
         BulkRenameModel::duplicateMessageFor("/my-hello")},
        {{lower}, {}, "Shortcut codes", "Lowercase", {}},                 // its own current code is no clash
        {{lower}, {shortcut("/HELLO")}, "Shortcut codes", "Lowercase", duplicate},   // another one holds it too
        {{upper, shortcut("/HELLO")}, {}, "Shortcut names", "Lowercase", BulkRenameModel::duplicateMessageFor("/HELLO")},
    };
    for (const auto& c : cases) {
        // The full list holds the selected shortcuts too, as copies with the same ids. The row
        // with "/hello" alone passes because a shortcut's own entry there is not counted against
        // it.
        BulkRenameModel model(c.selected, c.others + c.selected);
        model.setTarget(c.target);
        model.setMode(c.mode);
        // Set for all rows, but the Lowercase ones ignore it.
        model.setFindText("my-");
        const auto result = model.apply();
        EXPECT_EQ(model.error(), c.error) << c.selected.first().key.toStdString();
        EXPECT_EQ(result.has_value(), c.error.isEmpty());
        if (result) {
            EXPECT_EQ(result->size(), c.selected.size());
        }
    }
}

// The limit counts the slash. With 47 letters added the code has 49 characters and is refused. No
// target is set at first, so the model's starting target has to cover codes.
TEST(BulkRename, CodesOfFortyEightCharactersPassAndLongerOnesFail) {
    const Clip clip = shortcut("/a");
    BulkRenameModel model({clip}, {clip});
    model.setMode("Add suffix");
    model.setFindText(QString(46, u'b'));   // "/" + "a" + 46 = 48
    ASSERT_TRUE(model.apply().has_value());
    EXPECT_EQ(model.error(), "");

    model.setFindText(QString(47, u'b'));
    EXPECT_FALSE(model.apply().has_value());
    EXPECT_EQ(model.error(), BulkRenameModel::lengthError);

    // An unchanged but empty code fails the same check.
    BulkRenameModel names({shortcut("")}, {shortcut("")});
    names.setTarget("Shortcut names");
    names.setMode("Lowercase");
    EXPECT_FALSE(names.apply().has_value());
    EXPECT_EQ(names.error(), BulkRenameModel::lengthError);

    // A new code with nothing between its slash and its type suffix is as empty.
    const std::pair<const char*, const char*> nothingToType[] = {{"/x.media", "!!!"}, {"/x", "--"}};
    // Neither name leaves a character for the code: "!!!" has nothing usable, and hyphens alone
    // count as nothing.
    for (const auto& [key, name] : nothingToType) {
        const Clip bare = shortcut(key, name);
        BulkRenameModel fromName({bare}, {bare});
        fromName.setMode("Use shortcut name");
        EXPECT_FALSE(fromName.apply().has_value()) << key;
        EXPECT_EQ(fromName.error(), BulkRenameModel::lengthError) << key;
    }

    // A later successful apply starts from a clear message.
    model.setFindText("b");
    EXPECT_TRUE(model.apply().has_value());
    EXPECT_EQ(model.error(), "");
}

// The five modes that work from typed text need some before they can apply; the other four need a
// selection alone.
TEST(BulkRename, ApplyNeedsShortcutsAndTheRuleText) {
    EXPECT_FALSE(BulkRenameModel({}, {}).canApply());

    BulkRenameModel model({shortcut("/a")}, {});
    for (const QString mode : {"Add prefix", "Add suffix", "Replace prefix", "Replace suffix", "Find & replace"}) {
        model.setMode(mode);
        model.setFindText("");
        EXPECT_FALSE(model.canApply()) << mode.toStdString();
        model.setFindText(" ");   // a blank is a real prefix
        EXPECT_TRUE(model.canApply()) << mode.toStdString();
    }
    // Emptied again so that the blank left by the loop above cannot be what makes the next modes
    // pass.
    model.setFindText("");
    for (const QString mode : {"Lowercase", "UPPERCASE", "Title Case", "Use shortcut name"}) {
        model.setMode(mode);
        EXPECT_TRUE(model.canApply()) << mode.toStdString();
    }
}

}  // namespace
}  // namespace nubo
