/*
 * Drives the shortcut card through its model and child widgets and checks the command text it
 * hands back. The fixture builds a card over a database in a temporary folder, with callbacks that
 * only record what the card asks for. A test gives the model a command with setCommand, acts on
 * widgets found by object name or placeholder, then reads the recorded lists. Run progress and
 * results are pushed in by hand with setRun, so the test plays the part of the caller that runs
 * the command.
 */
#include "builder/commands/BuilderShortcutCommandCard.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "support/MnemonicText.h"
#include "support/TestTime.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// The key is the prefix plus each non-empty value: {"acme", ""} gives inv-acme and {"acme", "12"}
// gives inv-acme-12. The format takes no part in it, so two commands that differ only in format
// share a key.
CustomBuilderCommand invoice(const QStringList& values, const QString& format = "PDF") {
    CustomBuilderCommand command;
    command.app = "Invoice";
    command.prefix = "inv";
    command.slotKinds = {"collection", "variable"};
    command.slotNames = {"Customers", "Amount"};
    command.slotValues = values;
    command.format = format;
    command.key = "inv";
    for (const QString& value : values)
        if (!value.isEmpty()) command.key += "-" + value;
    return command;
}

// Member order matters: the folder must exist before the database opens in it, and the lists and
// counter before the card whose callbacks write to them. Destruction runs the other way, card
// first and folder last.
struct BuilderShortcutCommandCardTest : ::testing::Test {
    QTemporaryDir folder;
    Defaults defaults{QString()};
    DB db{defaults, folder.path()};
    QStringList generated;
    QList<std::pair<Clip, bool>> pasted;
    int keyboardRequests = 0;
    BuilderShortcutCommandCard card{db,
                                    {.generate = [this](const QString& command) { generated << command; },
                                     .paste = [this](const Clip& clip, bool media) { pasted.append({clip, media}); },
                                     .takeKeyboard = [this] { ++keyboardRequests; }}};

    BuilderShortcutCommandCardTest() {
        // One record in a collection that may be offered and one in a collection hidden below, so
        // an empty menu for Vault can't be put down to a lack of records.
        db.setCollectionRecords({CollectionRecord{.collection = "Customers", .name = "Acme Ltd", .alias = "acme"},
                                 CollectionRecord{.collection = "Vault", .name = "Secret", .alias = "sec"}});
        db.setHiddenCollections({"Vault"});
    }
    template <typename T>
    T* named(const char* name) const {
        return card.findChild<T*>(name);
    }
    // Placeholders are the slot names, or "Record alias" for a hidden collection. isVisibleTo asks
    // whether the field would show if the card did, so this also works in tests that never show
    // the card. Null means no such row is offered.
    QLineEdit* field(const QString& placeholder) const {
        for (auto* edit : card.findChildren<QLineEdit*>())
            if (edit->placeholderText() == placeholder && edit->isVisibleTo(&card)) return edit;
        return nullptr;
    }
};

}  // namespace

// The chosen record's alias on the record button is shown as written and makes no Alt key.
TEST_F(BuilderShortcutCommandCardTest, TheChosenRecordIsShownAsWritten) {
    // No stored record has this alias, so the button's text comes from the command's own value. In
    // a Qt button a lone & would vanish and underline the d.
    card.model().setCommand(invoice({"r&d", ""}));
    EXPECT_TRUE(showsLiterally(named<QToolButton>("builderRecordMenu")->text(), "r&d"))
        << named<QToolButton>("builderRecordMenu")->text().toStdString();
}

// Takes one card through its states in order; later steps rely on the amount and format entered
// earlier.
TEST_F(BuilderShortcutCommandCardTest, FormThenBusyThenResult) {
    card.model().setCommand(invoice({"acme", ""}));
    card.show();
    auto* generate = named<QPushButton>("builderGenerateButton");
    EXPECT_EQ(named<QLabel>("builderTypedValues")->text(), "acme");
    EXPECT_EQ(generate->text(), "Generate with these details");
    // Amount is still empty, and every slot needs a value before the command can be sent.
    EXPECT_FALSE(generate->isEnabled());
    EXPECT_EQ(named<QLabel>("builderCaption")->text(), "1 saved record · 1 detail");
    EXPECT_EQ(named<QToolButton>("builderRecordMenu")->text(), "acme");
    EXPECT_EQ(named<QToolButton>("builderRecordMenu")->menu()->actions().value(0)->text(), "acme · Acme Ltd");

    QLineEdit* amount = field("Amount");
    ASSERT_NE(amount, nullptr);
    QTest::mouseClick(amount, Qt::LeftButton);
    EXPECT_EQ(keyboardRequests, 1);
    QTest::keyClicks(amount, "   ");
    EXPECT_FALSE(generate->isEnabled());   // blanks are no value
    amount->clear();
    QTest::keyClicks(amount, "12/05 \"rush\"");
    EXPECT_TRUE(generate->isEnabled());
    auto* format = named<QComboBox>("builderOutputMenu");
    EXPECT_EQ(format->currentText(), "PDF");
    format->setCurrentIndex(format->findText("HTML"));
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal
    // is sent by hand.
    emit format->activated(format->currentIndex());
    QTest::mouseClick(generate, Qt::LeftButton);
    // The amount has spaces and quotes, so it is wrapped in quotes and its inner ones get a
    // backslash, while acme goes bare. The chosen format ends the command in lower case.
    EXPECT_EQ(generated, QStringList{"\\inv-acme-\"12/05 \\\"rush\\\"\"-html"});

    // The same key keeps the edits; the run goes busy, then ends with its shortcut.
    card.model().setCommand(invoice({"acme", ""}));
    // Both commands have the key inv-acme, since the typed amount never reached the command passed
    // in; a different key would not promise to keep the text.
    EXPECT_EQ(amount->text(), "12/05 \"rush\"");
    card.model().setRun(true, 3, {}, std::nullopt);
    EXPECT_TRUE(named<QLabel>("builderBusyText")->isVisibleTo(&card));
    EXPECT_EQ(named<QLabel>("builderBusyText")->text(), "Creating output… 3s");
    EXPECT_FALSE(generate->isVisibleTo(&card));

    // a.html is never written: the card is handed only its path.
    const Clip clip{.key = "/inv-acme-x", .text = "", .files = {folder.filePath("a.html")}, .directMediaPaste = true};
    card.model().setRun(false, 3, "Ready · attach the generated file, then send it from your app.", clip);
    EXPECT_EQ(named<QLabel>("builderResultStatus")->text(), "Ready · attach the generated file, then send it from your app.");
    auto* share = named<QToolButton>("builderShareButton");
    EXPECT_TRUE(share->isVisibleTo(&card));
    QStringList shareItems;
    for (QAction* action : share->menu()->actions()) shareItems << action->text();
    EXPECT_EQ(shareItems, (QStringList{"Copy file", "Open", "Show in folder"}));
    QTest::mouseClick(named<QPushButton>("builderPasteButton"), Qt::LeftButton);
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_TRUE(pasted[0].second);

    // A run that saved nothing leaves the form with its reason.
    card.model().setRun(false, 4, "No output was generated.", std::nullopt);
    EXPECT_TRUE(generate->isVisibleTo(&card));
    EXPECT_EQ(named<QLabel>("builderFormStatus")->text(), "No output was generated.");
}

// A desktop that opens nothing says nothing: the result's line says so, and
// where the file is.
TEST_F(BuilderShortcutCommandCardTest, AResultNothingOpenedIsSaidWithItsFolder) {
    card.model().setCommand(invoice({"acme", "12"}));
    card.model().setRun(false, 3, "Ready.", Clip{.key = "/inv-acme-12", .files = {folder.filePath("Invoice.pdf")}});
    card.show();
    // Both choices report on the same label, so the second case also shows that its sentence
    // replaces the first.
    const std::pair<QString, QString> cases[] = {
        {"Open", "No application opened Invoice.pdf. It is in the folder " + folder.path() + "."},
        {"Show in folder", "No file manager opened. Invoice.pdf is in the folder " + folder.path() + "."},
    };
    auto* status = named<QLabel>("builderResultStatus");
    for (const auto& [choice, said] : cases) {
        for (QAction* action : named<QToolButton>("builderShareButton")->menu()->actions())
            if (action->text() == choice) action->trigger();
        // The outcome may come after trigger returns, so the label is polled rather than read
        // once.
        EXPECT_TRUE(nubo::test::waitFor([&] { return status->text() == said; }))
            << choice.toStdString() << ": " << status->text().toStdString();
    }
}

TEST_F(BuilderShortcutCommandCardTest, HiddenCollectionsOfferTheAliasFieldAndCompleteCommandsSendAsTyped) {
    // Only the slot name changes to Vault; the amount is already filled, which leaves the alias as
    // the one missing value.
    CustomBuilderCommand secret = invoice({"", "5"});
    secret.slotNames = {"Vault", "Amount"};
    card.model().setCommand(secret);
    EXPECT_TRUE(named<QToolButton>("builderRecordMenu")->menu()->actions().isEmpty());
    EXPECT_EQ(named<QToolButton>("builderRecordMenu")->text(), "Select saved record…");
    ASSERT_NE(field("Record alias"), nullptr);
    QTest::keyClicks(field("Record alias"), "sec");
    QTest::mouseClick(named<QPushButton>("builderGenerateButton"), Qt::LeftButton);
    // The typed alias fills the first slot and the 5 comes from the command, giving inv, sec, 5
    // and pdf in slot order.
    EXPECT_EQ(generated.value(0), "\\inv-sec-5-pdf");

    card.model().setCommand(invoice({"acme", "big order"}, ""));
    EXPECT_EQ(field("Amount"), nullptr);   // typed complete: no slot rows
    EXPECT_EQ(named<QPushButton>("builderGenerateButton")->text(), "Generate this output now");
    QTest::mouseClick(named<QPushButton>("builderGenerateButton"), Qt::LeftButton);
    // An empty format is sent as text, and the space in the second value is enough to bring the
    // quotes.
    EXPECT_EQ(generated.value(1), "\\inv-acme-\"big order\"-text");

    // With no values, the kinds and names are cleared too, so the three slot lists stay the same
    // length. What remains is the prefix and the format.
    CustomBuilderCommand bare = invoice({});
    bare.slotKinds.clear();
    bare.slotNames.clear();
    card.model().setCommand(bare);
    EXPECT_EQ(card.model().composedCommand(), "\\inv-pdf");
}
