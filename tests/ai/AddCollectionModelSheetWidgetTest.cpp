/*
 * Types, clicks and chooses in an AddCollectionModelSheet as a user would, and checks what it
 * hands to its save callback and when it lets Save be pressed. The fixture plays the page behind
 * the sheet: it records the profile and key of a save and answers at once with an empty text,
 * which means yes, or keeps the answer back when holdAnswer is set. A text that is not empty is a
 * refusal; the sheet then stays open and shows it.
 */
#include "ai/AddCollectionModelSheet.h"
#include "ai/APIKeyText.h"
#include "ai/AddModelSheetModel.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace nubo {
namespace {

struct Added {
    int calls = 0;
    CollectionAIModelProfile profile;
    QString key;
    AddCollectionModelSheet::Answer answer;   // kept while the test holds it back
};

class AddCollectionModelSheetTest : public ::testing::Test {
protected:
    AddCollectionModelSheetTest()
        : sheet([this](const CollectionAIModelProfile& p, const QString& k, AddCollectionModelSheet::Answer answer) {
              ++added.calls;
              added.profile = p;
              added.key = k;
              if (holdAnswer) added.answer = std::move(answer);
              else answer(QString());
          }) {
        // Shown at once, because a test may ask isVisible() of the sheet itself.
        sheet.show();
    }

    QLineEdit* edit(const QString& placeholder) {
        for (auto* e : sheet.findChildren<QLineEdit*>())
            if (e->placeholderText() == placeholder) return e;
        // The callers use the result without a check, so the failure names the missing field
        // before the null pointer is used.
        ADD_FAILURE() << "no field " << placeholder.toStdString();
        return nullptr;
    }
    QPushButton* button(const QString& text) {
        for (auto* b : sheet.findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    void choose(const QString& label) {
        auto* combo = sheet.findChild<QComboBox*>();
        combo->setCurrentIndex(combo->findText(label));
    }
    void type(const QString& placeholder, const QString& text) {
        QLineEdit* field = edit(placeholder);
        // Clearing first matters, since some fields open with suggestions and typed keys would be
        // added to them.
        field->clear();
        QTest::keyClicks(field, text);
    }
    QString problem() {
        auto* label = sheet.findChild<QLabel*>("problem");
        return label->isVisibleTo(&sheet) ? label->text() : QString();
    }

    Added added;
    bool holdAnswer = false;
    // Declared after the two members its callback uses, so the sheet is destroyed before them.
    AddCollectionModelSheet sheet;
};

TEST_F(AddCollectionModelSheetTest, OpensWithOpenAISuggestionsAndNeedsAKey) {
    EXPECT_EQ(sheet.findChild<QComboBox*>()->currentText(), "OpenAI");
    EXPECT_EQ(edit("Profile name · e.g. Grok 4.7")->text(), "OpenAI model");
    EXPECT_EQ(edit("Model ID")->text(), "gpt-4.1-mini");
    EXPECT_EQ(edit("Provider API key")->text(), "");
    EXPECT_EQ(edit("Provider API key")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(edit("API base URL")->isVisibleTo(&sheet));
    EXPECT_FALSE(button("Save model")->isEnabled());
    type("Provider API key", "sk-1");
    EXPECT_TRUE(button("Save model")->isEnabled());
    // Blanks alone count as no model ID.
    type("Model ID", "  ");
    EXPECT_FALSE(button("Save model")->isEnabled());
}

TEST_F(AddCollectionModelSheetTest, ChangingProviderRefillsTheSuggestions) {
    type("Provider API key", "sk-1");
    // A model ID of one's own is replaced when the provider changes; the key, checked below,
    // stays.
    type("Model ID", "my-own");
    choose("xAI Grok");
    EXPECT_EQ(edit("Model ID")->text(), "grok-4.7");
    EXPECT_EQ(edit("Profile name · e.g. Grok 4.7")->text(), "xAI model");
    EXPECT_TRUE(edit("API base URL")->isVisibleTo(&sheet));
    EXPECT_EQ(edit("API base URL")->text(), "https://api.x.ai/v1");
    EXPECT_EQ(edit("Provider API key")->text(), "sk-1");

    choose("Anthropic Claude");
    EXPECT_EQ(edit("Model ID")->text(), "claude-sonnet-5-5");
    EXPECT_EQ(edit("Profile name · e.g. Grok 4.7")->text(), "Anthropic model");
    EXPECT_FALSE(edit("API base URL")->isVisibleTo(&sheet));
    // The address of the provider chosen before is cleared, not just hidden, so it cannot end up
    // in an Anthropic profile.
    EXPECT_EQ(sheet.model()->baseURL(), "");
}

TEST_F(AddCollectionModelSheetTest, CompatibleProviderNeedsAUsableBaseAddress) {
    choose("OpenAI-compatible provider");
    type("Provider API key", "sk-1");
    EXPECT_EQ(edit("API base URL")->text(), "");
    EXPECT_FALSE(button("Save model")->isEnabled());

    struct Case { const char* base; bool enabled; bool explained; };
    const Case cases[] = {
        {"   ", true, false},   // spaces count as typed, and save as no base address
        {"https://llm.example.com/v1", true, false},
        {"http://127.0.0.1:8080", true, false},
        {"http://llm.example.com/v1", false, true},
        {"llm.example.com", false, true},
    };
    for (const auto& c : cases) {
        type("API base URL", c.base);
        EXPECT_EQ(button("Save model")->isEnabled(), c.enabled) << c.base;
        EXPECT_EQ(!problem().isEmpty(), c.explained) << c.base;
    }
    EXPECT_TRUE(problem().contains("https://"));
}

TEST_F(AddCollectionModelSheetTest, SaveHandsOverAFreshProfileAndTheKeyAsTyped) {
    choose("OpenAI-compatible provider");
    type("API base URL", "   ");
    type("Profile name · e.g. Grok 4.7", "   ");
    type("Model ID", " llama-4 ");
    type("Provider API key", "sk-2 ");
    QTest::mouseClick(button("Save model"), Qt::LeftButton);

    ASSERT_EQ(added.calls, 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    const auto& p = added.profile;
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(p.id).hasMatch());
    EXPECT_EQ(p.name, "OpenAI-compatible model");
    EXPECT_EQ(p.provider, "OpenAI-compatible");
    EXPECT_EQ(p.model, "llama-4");
    EXPECT_EQ(p.keyAccount, "wexa.collection.profile." + p.id);
    // Three blanks as the address leave it unset, just as blanks for the name gave way to the
    // suggested one.
    EXPECT_FALSE(p.baseURL);
    EXPECT_FALSE(p.inputRateUSD || p.outputRateUSD || p.pricingNote);
    EXPECT_EQ(p.pricingHelp(), "Provider pricing varies. Open the provider billing page for current rates.");
    // The key keeps its trailing space: trimming is left to whoever receives it.
    EXPECT_EQ(added.key, "sk-2 ");
}

// The keyring may wait for its unlock prompt: Save stays off until it answers,
// a refusal keeps everything typed, and a yes closes the sheet.
TEST_F(AddCollectionModelSheetTest, WaitsForTheAnswerWithSaveOff) {
    holdAnswer = true;
    type("Provider API key", "sk-4");
    QTest::mouseClick(button("Save model"), Qt::LeftButton);
    EXPECT_FALSE(button("Save model")->isEnabled());
    EXPECT_EQ(problem(), keySavingText);
    // A click on the disabled button must not hand the key over a second time.
    QTest::mouseClick(button("Save model"), Qt::LeftButton);
    EXPECT_EQ(added.calls, 1);

    // The answer is taken out of the record before it is called, so the next Save finds an empty
    // place for its own.
    std::exchange(added.answer, {})("Not saved: refused.");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(problem(), "Not saved: refused.");
    EXPECT_EQ(edit("Provider API key")->text(), "sk-4");
    ASSERT_TRUE(button("Save model")->isEnabled());

    QTest::mouseClick(button("Save model"), Qt::LeftButton);
    ASSERT_EQ(added.calls, 2);
    std::exchange(added.answer, {})(QString());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(AddCollectionModelSheetTest, KeyWithALineBreakIsRefusedAndCancelAddsNothing) {
    // The break lies inside the key, and in an HTTP header the text after it would start a header
    // of its own.
    sheet.model()->setKey("sk-3\r\nX-Other: 1");
    EXPECT_FALSE(button("Save model")->isEnabled());
    EXPECT_FALSE(problem().isEmpty());
    sheet.model()->setKey("sk-3\n");   // a trailing line break is only trimmed
    EXPECT_TRUE(button("Save model")->isEnabled());

    QTest::mouseClick(button("Cancel"), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(added.calls, 0);
}

}  // namespace
}  // namespace nubo

namespace nubo {
namespace {

// Every line of the sheet shows whole at its fixed width, and nothing below the
// problem line moves when the https problem appears.
TEST_F(AddCollectionModelSheetTest, ShowsEveryLineWholeAndKeepsTheFieldsStill) {
    choose(QStringLiteral("OpenAI-compatible provider"));
    QCoreApplication::processEvents();
    const auto allFit = [&] {
        // Text changes leave the layout to be worked out later; activating it makes the heights
        // below the current ones.
        sheet.layout()->activate();
        for (QLabel* label : sheet.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&sheet) || label->text().isEmpty()) continue;
            // A wrapped label's height depends on its width, so its size hint would be the wrong
            // measure.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            if (label->height() < needed) return ::testing::AssertionFailure() << label->text().toStdString();
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(allFit());
    QPushButton* save = button(QStringLiteral("Save model"));
    // Taken before the http address brings up the problem line, to compare with the position after
    // it.
    const int saveTop = save->y();
    type(QStringLiteral("API base URL"), QStringLiteral("http://example.com/v1"));
    ASSERT_FALSE(problem().isEmpty());
    EXPECT_TRUE(allFit());
    EXPECT_EQ(save->y(), saveTop);
    // The width is fixed, so the height the layout needs is asked for at that width.
    EXPECT_GE(sheet.height(), sheet.layout()->totalHeightForWidth(sheet.width()));
}

}  // namespace
}  // namespace nubo
