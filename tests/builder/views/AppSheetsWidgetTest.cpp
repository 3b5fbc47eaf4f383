/*
 * Drives the icon gallery and the cover generator as a user would, with clicks and typed text,
 * then reads back labels, results and callbacks. The gallery tests collect picks in a list. The
 * cover tests hand the sheet a fake generator that only stores its completion callback, so each
 * test decides when a generation ends and whether it succeeds. Widgets are mostly found by their
 * text, so a change of wording in a sheet has to be made here too.
 */
#include "builder/views/AppCoverGeneratorSheet.h"
#include "builder/views/AppIconGallerySheet.h"
#include "core/BuiltInCollections.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nubo;

namespace {

// Matches the whole label and returns the first hit. The recorded failure names the missing text
// before a caller uses the null result.
QPushButton* button(const QWidget& parent, const QString& text) {
    for (QPushButton* b : parent.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// isVisibleTo() asks whether the label would show if the parent did, so this also works on a sheet
// that was never shown or has already closed.
bool showsText(const QWidget& parent, const QString& text) {
    for (const QLabel* label : parent.findChildren<QLabel*>())
        if (label->isVisibleTo(&parent) && label->text() == text) return true;
    return false;
}

// The row counts within the filtered grid, not the full table. The click goes to the viewport
// because that is where an item view takes its mouse events, and visualRect() is in its
// coordinates.
void clickCell(AppIconGallerySheet& sheet, int row) {
    QListView* grid = sheet.grid();
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace

TEST(AppIconGallerySheet, SearchKeepsMatchingSymbolsInTableOrder) {
    EXPECT_EQ(AppIconGallerySheet::icons(QString()), wexaAppIconSymbols());
    // The search ignores case and matches inside a name: STAR finds wand.and.stars as well as
    // star.fill.
    EXPECT_EQ(AppIconGallerySheet::icons(QStringLiteral("STAR")),
              (QStringList{"wand.and.stars", "star.fill", "moon.stars.fill"}));
    // The query is not trimmed. A space is searched for as typed and matches no symbol, where a
    // trimmed one would bring back the whole table.
    EXPECT_TRUE(AppIconGallerySheet::icons(QStringLiteral(" ")).isEmpty());
}

TEST(AppIconGallerySheet, ACellPicksOnceAndCloses) {
    QStringList picks;
    AppIconGallerySheet sheet(QStringLiteral("Bill"), QStringLiteral("bolt.fill"), [&](const QString& s) { picks << s; });
    sheet.show();
    ASSERT_EQ(sheet.shownIcons().size(), 100);
    EXPECT_EQ(sheet.shownIcons().first(), QStringLiteral("sparkles"));
    EXPECT_TRUE(showsText(sheet, QStringLiteral("Selected: bolt.fill")));

    QTest::keyClicks(sheet.findChild<QLineEdit*>(), QStringLiteral("STAR"));
    ASSERT_EQ(sheet.shownIcons().size(), 3);
    // Row 1 of the three matches is star.fill, since filtering keeps the table's order.
    clickCell(sheet, 1);
    EXPECT_EQ(picks, QStringList{QStringLiteral("star.fill")});
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Whatever arrives after the pick cannot pick again.
    button(sheet, QStringLiteral("Auto-pick"))->click();
    EXPECT_EQ(picks.size(), 1);
}

TEST(AppIconGallerySheet, AutoPickIsStableAndCloseCallsNothing) {
    QStringList picks;
    // Two separate sheets for the same name must pick the same symbol, and it must be the one
    // automaticAppIcon() gives for that name.
    for (int opening = 0; opening < 2; ++opening) {
        AppIconGallerySheet sheet(QStringLiteral("Travel Itinerary"), QString(), [&](const QString& s) { picks << s; });
        sheet.show();
        button(sheet, QStringLiteral("Auto-pick"))->click();
        EXPECT_FALSE(sheet.isVisible());
    }
    EXPECT_EQ(picks, QStringList(2, automaticAppIcon(QStringLiteral("Travel Itinerary"))));

    picks.clear();
    // A current icon outside the table is shown by its name as it stands, not replaced or dropped.
    AppIconGallerySheet sheet(QStringLiteral("Bill"), QStringLiteral("not.a.symbol"), [&](const QString& s) { picks << s; });
    sheet.show();
    EXPECT_TRUE(showsText(sheet, QStringLiteral("Selected: not.a.symbol")));
    // Typing a search and then closing must leave the callback alone: only a cell or Auto-pick
    // chooses.
    QTest::keyClicks(sheet.findChild<QLineEdit*>(), QStringLiteral("doc"));
    button(sheet, QStringLiteral("Close"))->click();
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    // This sheet is never shown and has no callback, so it also checks that one can be built
    // without either.
    EXPECT_TRUE(showsText(AppIconGallerySheet(QStringLiteral("Bill"), QString(), {}), QStringLiteral("Selected: ")));
}

// Each sheet opens with the keyboard in its first field, not on the button
// before it (a Space there would press it).
TEST(AppSheets, TheKeyboardStartsInTheFirstField) {
    // Each case holds a function rather than a sheet, so a sheet is built on its turn and
    // destroyed before the next one competes for the keyboard.
    const struct {
        const char* field;
        std::function<std::unique_ptr<QDialog>()> make;
    } cases[] = {
        {"Search 100 icons…",
         [] { return std::make_unique<AppIconGallerySheet>(QStringLiteral("Bill"), QString(), nullptr); }},
        {"Prompt",
         [] {
             return std::make_unique<AppCoverGeneratorSheet>(QStringLiteral("Bill"), QString(), QStringLiteral("OpenAI"),
                                                             QStringLiteral("k"), QStringLiteral("imagen-4"),
                                                             QStringLiteral("veo-3"), nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const std::unique_ptr<QDialog> sheet = c.make();
        sheet->show();
        // focusWidget() is null until a window of the application is active, so the check has to
        // wait for activation, not just for show().
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->accessibleName(), QString::fromUtf8(c.field));
    }
}

namespace {

// What the fake generator was last asked for. A later call overwrites the texts and the callback,
// while calls keeps counting.
struct PendingCover {
    int calls = 0;
    QString prompt;
    QString format;
    std::function<void(Result<QUrl>)> done;
};

class CoverSheetTest : public ::testing::Test {
protected:
    // Opens a shown sheet wired to the fake generator. The default name has a space on each side
    // so tests can see that it is not trimmed. The generator captures the fixture, which outlives
    // every sheet a test body owns.
    std::unique_ptr<AppCoverGeneratorSheet> open(const QString& provider, const QString& key,
                                                 const QString& description = QStringLiteral("Bills for customers"),
                                                 const QString& name = QStringLiteral(" Bill ")) {
        auto sheet = std::make_unique<AppCoverGeneratorSheet>(
            name, description, provider, key, QStringLiteral("imagen-4"), QStringLiteral("veo-3"),
            [this](const QString& prompt, const QString& format, QObject*, std::function<void(Result<QUrl>)> done) {
                ++pending.calls;
                pending.prompt = prompt;
                pending.format = format;
                pending.done = std::move(done);
            });
        sheet->show();
        return sheet;
    }
    // The button's label changes while a generation runs, so both wordings are accepted. Tests can
    // then look it up in either state.
    static QPushButton* generateButton(const AppCoverGeneratorSheet& sheet) {
        for (QPushButton* b : sheet.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Generate cover") || b->text() == QStringLiteral("Generating…")) return b;
        return nullptr;
    }

    PendingCover pending;
};

}  // namespace

TEST_F(CoverSheetTest, ComposesThePromptFromNameAndDescription) {
    // The description is trimmed but the name is not: \" Invoices \\n\" becomes Invoices with the
    // full stop right after it, while \" Bill \" keeps its spaces inside the quotes.
    EXPECT_EQ(open(QStringLiteral("OpenAI"), QStringLiteral("k"), QStringLiteral(" Invoices \n"))->prompt(),
              QStringLiteral("Create polished, visually striking 16:9 cover media for the Nubo app \" Bill \". App "
                             "purpose: Invoices. Make the subject and visual style immediately communicate the app’s "
                             "purpose. Use crisp, high-contrast composition and leave safe space around the edges. "
                             "Avoid text, lettering, watermarks, and logos."));
    // A description that is absent or only white space gets the stock purpose, so the prompt never
    // has an empty one.
    for (const QString& blank : {QString(), QStringLiteral("  \n ")})
        EXPECT_TRUE(open(QStringLiteral("OpenAI"), QStringLiteral("k"), blank)
                        ->prompt()
                        .contains(QStringLiteral("App purpose: A helpful personal productivity app.")));
}

// The app's name is set apart in the subtitle, so a direction mark in it turns
// only the name; a name that turns nothing reads as typed.
TEST_F(CoverSheetTest, TheSubtitleSetsTheAppsNameApart) {
    // U+202E forces the text after it to run right to left. U+2068 and U+2069 open and close an
    // isolate, which ends that effect with the name. The plain name must come back without them.
    const std::pair<QString, QString> names[] = {{" Bill ", " Bill "}, {"Bill \u202Erof", "\u2068Bill \u202Erof\u2069"}};
    for (const auto& [name, shown] : names) {
        const auto sheet = open(QStringLiteral("OpenAI"), QStringLiteral("k"), QStringLiteral("Bills for customers"), name);
        QStringList texts;
        for (const QLabel* label : sheet->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains("Cover for " + shown + QString::fromUtf8(" \u00B7 uses your selected API profile")))
            << texts.join(" | ").toStdString();
    }
}

TEST_F(CoverSheetTest, GenerateIsEnabledOnlyWhenItCanWork) {
    struct Case { const char* provider; const char* key; const char* format; const char* prompt; bool enabled; bool warning; };
    // The first four rows allow video for provider names that hold Gemini or Google in any case,
    // even within a longer name. OpenAI is refused video with a warning but would be allowed
    // images. A missing key or a blank prompt disables the button without the video warning. A
    // null prompt keeps the composed one.
    const Case cases[] = {
        {"Google Gemini", "k", "Video", nullptr, true, false},
        {"gemini", "k", "Video", nullptr, true, false},
        {"GOOGLE", "k", "Video", nullptr, true, false},
        {"My Gemini proxy", "k", "Video", nullptr, true, false},
        {"OpenAI", "k", "Video", nullptr, false, true},
        {"xAI", "k", "Image", nullptr, true, false},
        {"Anthropic", "", "Image", nullptr, false, false},
        {"OpenAI", "k", "Image", "  \n ", false, false},
    };
    for (const Case& c : cases) {
        auto sheet = open(QString::fromLatin1(c.provider), QString::fromLatin1(c.key));
        const QString before = sheet->prompt();
        sheet->setFormat(QString::fromLatin1(c.format));
        EXPECT_EQ(sheet->prompt(), before) << "the media type never rewrites the prompt";
        if (c.prompt) sheet->findChild<QPlainTextEdit*>()->setPlainText(QString::fromLatin1(c.prompt));
        EXPECT_EQ(generateButton(*sheet)->isEnabled(), c.enabled) << c.provider << " " << c.format;
        EXPECT_EQ(showsText(*sheet, QStringLiteral("Video covers need a Google Gemini profile. Change the selected "
                                                   "profile in API configuration first.")),
                  c.warning)
            << c.provider;
        // The key notice depends on the key alone, whatever the provider or format.
        EXPECT_EQ(showsText(*sheet, QStringLiteral("API key needed")), QString::fromLatin1(c.key).isEmpty());
        // The sheet is given both model names and shows the one for the chosen format, so
        // switching to Video must swap imagen-4 for veo-3.
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("modelID"))->text(),
                  QString::fromLatin1(c.format) == QStringLiteral("Video") ? QStringLiteral("veo-3") : QStringLiteral("imagen-4"));
    }
}

TEST_F(CoverSheetTest, FailureShowsItsTextAndARetryThatSucceedsCloses) {
    auto sheet = open(QStringLiteral("Google"), QStringLiteral("k"));
    sheet->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("  a lighthouse  "));
    sheet->setFormat(QStringLiteral("Video"));
    // The fake returns without finishing, so the sheet stays busy until the test calls done, and
    // the states below can be checked without waiting.
    generateButton(*sheet)->click();
    EXPECT_EQ(pending.calls, 1);
    EXPECT_EQ(pending.prompt, QStringLiteral("  a lighthouse  "));   // sent as shown, untrimmed
    EXPECT_EQ(pending.format, QStringLiteral("Video"));
    EXPECT_TRUE(sheet->busy());
    EXPECT_EQ(generateButton(*sheet)->text(), QStringLiteral("Generating…"));
    EXPECT_FALSE(generateButton(*sheet)->isEnabled());
    EXPECT_FALSE(button(*sheet, QStringLiteral("Cancel"))->isEnabled());

    const QString failure = QStringLiteral("Cover video generation needs a Google Gemini API profile. Select one in API configuration.");
    // done runs on this thread and the sheet reacts before it returns. A failure must leave the
    // sheet open with the typed prompt intact, ready for another try.
    pending.done(Failure{QStringLiteral("WexaCover"), 2, failure});
    EXPECT_FALSE(sheet->busy());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(showsText(*sheet, failure));
    EXPECT_EQ(sheet->prompt(), QStringLiteral("  a lighthouse  "));

    generateButton(*sheet)->click();
    EXPECT_FALSE(showsText(*sheet, failure));   // cleared when the retry starts
    // The retry replaced the stored callback, so this finishes the second generation. Success
    // closes the sheet as accepted.
    pending.done(QUrl::fromLocalFile(QStringLiteral("/tmp/app-cover.mp4")));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(CoverSheetTest, ClosingWhileGeneratingLeavesTheGenerationToFinish) {
    auto sheet = open(QStringLiteral("Google"), QStringLiteral("k"));
    generateButton(*sheet)->click();
    // Cancel is disabled during a generation, but this tool button stays enabled, so the user can
    // still leave.
    auto* close = sheet->findChild<QToolButton*>();
    ASSERT_TRUE(close->isEnabled());
    close->click();
    EXPECT_FALSE(sheet->isVisible());
    // The host drops the closed sheet; the generation still reports, to nobody.
    sheet.reset();
    // The callback outlives the sheet that made it, so it must not reach into the destroyed sheet.
    // The count shows that closing neither restarted nor repeated the request.
    pending.done(QUrl::fromLocalFile(QStringLiteral("/tmp/app-cover.png")));
    EXPECT_EQ(pending.calls, 1);
}
