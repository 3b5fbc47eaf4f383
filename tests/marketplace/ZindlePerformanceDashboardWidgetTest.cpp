/*
 * Checks the dashboard in two halves: the page, which is built from a plain set of inputs and four
 * callbacks, and the model, which gathers those inputs from the account, database, settings,
 * listings and usage counts. The page tests cover the texts, the card order, the layout at several
 * widths and the button wiring. The model test changes one source at a time and watches the
 * signal, waiting for the duplicate counts and expecting the other values at once.
 */
#include "core/WexaAccountStore.h"
#include "marketplace/DashboardInputsModel.h"
#include "marketplace/MarketplaceStore.h"
#include "marketplace/ZindlePerformanceDashboard.h"
#include "shortcuts/support/EditorFixture.h"
#include "support/TestTime.h"
#include "trigger/UsageMetrics.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/SymbolIcons.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

QStringList titles(const QList<ZindleDashboardMetric>& cards) {
    QStringList result;
    for (const ZindleDashboardMetric& card : cards) result.append(card.title);
    return result;
}

// Sorts by row and then by column, which gives the order as read on screen and not the order of
// creation. The positions mean something only after the layout has run.
QStringList cardOrder(const ZindlePerformanceDashboard& page) {
    QList<QWidget*> cards = page.findChildren<QWidget*>(QStringLiteral("metricCard"));
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QStringList result;
    for (QWidget* card : cards) result.append(card->accessibleName());
    return result;
}

}  // namespace

TEST(ZindlePerformanceDashboard, GreetsTheFirstWordOrTheWholeName) {
    // Leading spaces are skipped to find the first word. Three spaces hold no word, so the whole
    // name is used, and together with the space after the comma that makes four.
    const struct {
        QString username;
        QString greeting;
    } cases[] = {
        {"", "Hey, !"},
        {"   ", "Hey,    !"},
        {"  Sam  Rivers", "Hey, Sam!"},
        {"ada", "Hey, ada!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZindlePerformanceDashboard::greeting(c.username), c.greeting) << c.username.toStdString();
}

TEST(ZindlePerformanceDashboard, TwelveCardsInOrderWithGroupedCountsAndFourDashes) {
    const QStringList order = {"Backslash popups", "Duplicate collections", "Repeated shortcuts", "Shortcuts used",
                               "Share packages", "Apps created", "Live outputs generated", "Collections published",
                               "Apps published", "Collections sold", "Apps sold", "Revenue earned"};
    const QString dash = QStringLiteral("—");
    ZindleDashboardInputs zero;
    // The values are filled in by position, so reordering the fields changes what is tested. The
    // eight 1234s feed the first eight cards, while 1, 1 and 7 must not appear on any card.
    ZindleDashboardInputs many{QStringLiteral("ada"), 1, 1, 1234, 1234, 1234, 1234, 1234, 1234, 1234, 1234, 7};
    // A fixed locale keeps the grouping at "1,234" whatever the machine is set to.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const ZindleDashboardInputs& inputs : {zero, many}) {
        const QList<ZindleDashboardMetric> cards = ZindlePerformanceDashboard::metrics(inputs, english);
        EXPECT_EQ(titles(cards), order);
        const QString shown = inputs.shortcutsUsed ? QStringLiteral("1,234") : QStringLiteral("0");
        for (int index = 0; index < 8; ++index) EXPECT_EQ(cards.at(index).value, shown) << index;
        // These show a dash for both sets of inputs, so a dash does not mean a count of zero.
        for (int index = 8; index < 12; ++index) EXPECT_EQ(cards.at(index).value, dash) << index;
        for (const ZindleDashboardMetric& card : cards) {
            EXPECT_EQ(card.colors.size(), 2) << card.title.toStdString();
            EXPECT_FALSE(symbolGlyph(card.symbol).isEmpty()) << card.symbol.toStdString();
        }
    }
}

TEST(ZindlePerformanceDashboard, NarrowerPagesHaveFewerColumnsNoneUnder205AndTheSameOrder) {
    ZindleDashboardInputs inputs;
    inputs.shortcutCount = 1234;
    ZindlePerformanceDashboard page(inputs, {}, std::nullopt);
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("dashboardBrand")), nullptr) << "no image, no panel";
    const QStringList order = titles(ZindlePerformanceDashboard::metrics(inputs));
    // Starts above any real column count, so the first width passes the comparison.
    int previousColumns = 100;
    for (int width : {1100, 700, 480}) {
        page.resize(width, 2000);
        page.show();
        // The layout has to run before columns and card positions are read.
        QCoreApplication::processEvents();
        // A minimum size larger than the request would keep the page wider, and the checks below
        // would then test the wrong width.
        ASSERT_EQ(page.width(), width);
        const int columns = page.cardGrid()->columns();
        EXPECT_LE(columns, previousColumns) << width;
        previousColumns = columns;
        for (QWidget* card : page.findChildren<QWidget*>(QStringLiteral("metricCard")))
            EXPECT_GE(card->width(), ZindlePerformanceDashboard::minimumCardWidth) << width;
        EXPECT_EQ(cardOrder(page), order) << width;
    }
    // At 480, two cards of 205 need 410 and leave 70 for gaps and margins; three would need 615.
    EXPECT_EQ(previousColumns, 2);
    EXPECT_LT(previousColumns, 4);
    bool grouped = false;
    for (QLabel* label : page.findChildren<QLabel*>()) grouped |= label->text() == QStringLiteral("1,234 shortcuts");
    EXPECT_TRUE(grouped);
}

TEST(ZindlePerformanceDashboard, EveryButtonCallsItsOneCallbackOnce) {
    QMap<QString, int> calls;
    // Builds a callback that counts under its own name. It holds a reference to the map, so the
    // map is declared before the page and outlives it.
    const auto count = [&calls](const char* name) { return [&calls, name] { ++calls[QString::fromLatin1(name)]; }; };
    // The callbacks are matched by position: new, build, create, market.
    ZindlePerformanceDashboard page({}, {count("new"), count("build"), count("create"), count("market")},
                                    QImage(20, 20, QImage::Format_ARGB32));
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("dashboardBrand")), nullptr);
    const struct {
        QString button;
        QString callback;
    } cases[] = {
        {"Make something new", "create"}, {"Open collections", "build"}, {"New shortcut", "new"},
        {"Build a collection", "build"},  {"Create an app", "create"},   {"Marketplace", "market"},
    };
    for (const auto& c : cases) {
        QPushButton* found = nullptr;
        // Some buttons may be known only by their accessible name, so either text counts as a
        // match.
        for (QPushButton* button : page.findChildren<QPushButton*>())
            if (button->text() == c.button || button->accessibleName() == c.button) found = button;
        ASSERT_NE(found, nullptr) << c.button.toStdString();
        calls.clear();
        found->click();
        // Comparing the whole map shows both that the right callback ran once and that no other
        // one ran.
        EXPECT_EQ(calls, (QMap<QString, int>{{c.callback, 1}})) << c.button.toStdString();
    }
}

TEST(DashboardInputsModel, CountsTheProfileListingsAndBuilderApps) {
    test::EditorFixture fixture;
    fixture.defaults.setString(WexaAccountStore::usernameKey, QStringLiteral("Ada"));
    WexaAccountStore account(fixture.defaults);
    // Attached before the model is built, so the user name is there in its first inputs.
    fixture.window->account = &account;
    MarketplaceStore store;
    store.load(fixture.temp.path());   // listings are kept only where they can be written
    DB& db = *fixture.db;
    db.setCollections(db.collections() + QStringList{"Alpha", "Beta"});
    Clip alpha;
    alpha.key = QStringLiteral("/hi");
    alpha.text = QStringLiteral("hello");
    alpha.group = QStringLiteral("Alpha");
    Clip beta = alpha;
    // The copy would otherwise share alpha's id. Key and text stay equal, which makes the two
    // shortcuts, and the two collections holding them, duplicates of each other.
    beta.id = QUuid::createUuid();
    beta.group = QStringLiteral("Beta");
    db.setClips({alpha, beta});

    DashboardInputsModel model(*fixture.window, db, store);
    // The signal reports only later changes, so the starting values are read directly.
    ZindleDashboardInputs shown = model.inputs();
    QObject::connect(&model, &DashboardInputsModel::inputsChanged,
                     [&shown](const ZindleDashboardInputs& inputs) { shown = inputs; });
    EXPECT_EQ(shown.username, QStringLiteral("Ada"));
    EXPECT_EQ(shown.shortcutCount, 2);
    // The duplicate counts may arrive later than the plain ones, so they are given up to five
    // seconds.
    nubo::test::waitFor([&] { return shown.duplicateCollectionCount == 1 && shown.duplicateShortcutCount == 1; }, 5000);
    EXPECT_EQ(shown.duplicateCollectionCount, 1);
    EXPECT_EQ(shown.duplicateShortcutCount, 1);
    EXPECT_EQ(shown.appsCreated, 0) << "missing reads as []";

    const qint64 visible = shown.collectionCount;
    // The lower-case name still hides "Beta", so collection names are matched without regard to
    // case.
    db.setHiddenCollections({QStringLiteral("beta")});
    EXPECT_EQ(shown.collectionCount, visible - 1);
    // With Beta hidden only one copy of the shortcut is left to compare, so nothing repeats.
    nubo::test::waitFor([&] { return shown.duplicateShortcutCount == 0; }, 5000);
    EXPECT_EQ(shown.duplicateShortcutCount, 0) << "a shortcut only in hidden collections takes no part";
    EXPECT_EQ(shown.duplicateCollectionCount, 1) << "every collection is compared";

    // Only an array of strings counts. Broken JSON, an array holding a number and an object each
    // read as no apps, and the count follows as soon as the setting is written.
    for (const auto& [json, apps] : {std::pair{"[\"One\", \"Two\"]", 2}, {"[]", 0}, {"not json", 0}, {"[1]", 0},
                                     {"{\"a\": \"b\"}", 0}}) {
        fixture.defaults.setString(DashboardInputsModel::customAppsKey, QString::fromUtf8(json));
        EXPECT_EQ(shown.appsCreated, apps) << json;
    }

    MarketplaceListing mine;
    // Differs from the user name "Ada" only in case and still counts as the user's own listing;
    // bob's does not.
    mine.seller = QStringLiteral("ADA");
    MarketplaceListing theirs;
    theirs.seller = QStringLiteral("bob");
    store.add(mine);
    store.add(theirs);
    EXPECT_EQ(shown.collectionsPublished, 1);

    // Recorded through a separate object on the same window, so the model has to learn of it from
    // the window, whose revision it must then match.
    UsageMetrics(*fixture.window).recordMetric(UsageMetrics::sharePackages, 3);
    EXPECT_EQ(shown.sharePackages, 3);
    EXPECT_EQ(shown.revision, fixture.window->metricsRevision());
}
