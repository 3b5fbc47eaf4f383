/*
 * Exercises the home of the app builder as real widgets: single gallery cards and tabs, the
 * landing page with its filters, the workspace that switches between landing and app pages, and
 * the card grid on its own. Workspace tests fill a Defaults store, build the workspace over it and
 * then drive it by clicks or by further writes to the store, which the workspace follows by
 * itself. Page switches are queued, so a test has to let the event loop run before it looks at the
 * result. Cover pictures also load in the background and are waited for.
 */
#include "builder/home/AIBuildersWorkspace.h"
#include "builder/home/AppCoverView.h"
#include "builder/home/AppGalleryCard.h"
#include "builder/home/BuilderAppHeader.h"
#include "builder/home/BuilderHomeLanding.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "core/BuilderSettings.h"
#include "core/Defaults.h"
#include "core/NotificationCenter.h"
#include "support/LongChoices.h"
#include "support/MnemonicText.h"
#include "support/ScrollVisibility.h"
#include "support/TestTime.h"
#include "ui/ElidedLabel.h"
#include "ui/EmptyStateView.h"
#include "ui/LoopingVideoCover.h"
#include "support/TestVideoClip.h"

#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::test;
namespace keys = nubo::builderStore;

namespace {

// findChildren searches the whole subtree, so labels nested in inner panels are included.
QStringList labelTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

QStringList titles(const QList<AppGalleryCard*>& cards) {
    QStringList names;
    for (const AppGalleryCard* card : cards) names << card->text();
    return names;
}

// The card has no parent, so the caller owns it and wraps it in a unique_ptr. Name, sample,
// category and icon are fixed; tests vary only what they check.
AppGalleryCard* makeCard(const QString& coverPath, const QString& credits, const QString& description,
                         std::function<void()> action = {}) {
    return new AppGalleryCard({"Quote", description, "\\quote-<a>", "Sales & CRM", "star.fill", "", coverPath, credits,
                               {}, std::move(action)});
}

// Media files live in a temporary directory that is removed with the fixture. In the derived
// fixture the workspace is a derived member and is therefore destroyed before the directory that
// its covers point into.
class BuilderHomeMedia : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    // The format is given explicitly, so the content is PNG whatever extension the name has.
    QString image(const QString& name) const {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(file(name), "PNG");
        return file(name);
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(BuilderHomeMedia, CardBadgeAndCoverFollowTheCoverPath) {
    ASSERT_TRUE(makeTestClip(file("clip.MP4")));
    ASSERT_TRUE(makeTestGif(file("loop.gif")));
    const QString missing = file("gone.png");
    struct Case {
        QString path;
        QString badge;
        AppCoverView::Content content;
    };
    // The badge follows from the path alone, while the content depends on what can be loaded:
    // "gone.png" is labelled "Image" but shows the tile. A path without an extension is labelled
    // "Image" too, and the upper-case "MP4" is still recognised as video.
    const Case cases[] = {
        {file("clip.MP4"), "APP  |  Video", AppCoverView::Content::Video},
        {file("loop.gif"), "APP  |  GIF", AppCoverView::Content::Image},
        {image("cover.png"), "APP  |  Image", AppCoverView::Content::Image},
        {"", "APP  |  App", AppCoverView::Content::Tile},
        {missing, "APP  |  Image", AppCoverView::Content::Tile},
        {file("no-extension"), "APP  |  Image", AppCoverView::Content::Tile},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AppGalleryCard> card(makeCard(c.path, "1", ""));
        card->resize(280, AppGalleryCard::cardHeight);
        card->show();
        EXPECT_TRUE(labelTexts(card.get()).contains(c.badge)) << c.path.toStdString();
        // A cover picture is read off the window's thread: the tile stands in meanwhile.
        if (c.content == AppCoverView::Content::Image) EXPECT_EQ(card->cover()->content(), AppCoverView::Content::Tile);
        EXPECT_TRUE(nubo::test::waitFor([&] { return card->cover()->content() == c.content; })) << c.path.toStdString();
        // The player exists only while the card is visible; hiding the card must release it.
        if (c.content == AppCoverView::Content::Video) {
            ASSERT_TRUE(card->cover()->video());
            EXPECT_TRUE(card->cover()->video()->player()) << "plays while shown";
            card->hide();
            EXPECT_FALSE(card->cover()->video()->player());
        }
    }
}

TEST(AppGalleryCard, CreditAndDescriptionTexts) {
    struct Case {
        QString credits, description, cost, credit, tooltip, line, details;
    };
    const Case cases[] = {
        {"1", "", "1 cr/use", "1 credit per use", "Quote\n\nUsage: 1 credit per use",
         "Open to configure this app.", "Open this app to see its inputs and output details."},
        // A direction mark in the description turns only the description, not the usage line after it.
        {"5", "Prices \u202Efast", "5 cr/use", "5 credits per use",
         "Quote\n\u2068Prices \u202Efast\u2069\nUsage: 5 credits per use", "Prices \u202Efast",
         "Prices \u202Efast"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AppGalleryCard> card(makeCard("", c.credits, c.description));
        const QStringList texts = labelTexts(card.get());
        EXPECT_TRUE(texts.contains(c.cost)) << c.credits.toStdString();
        EXPECT_TRUE(texts.contains(c.credit)) << c.credits.toStdString();
        EXPECT_EQ(card->toolTip(), c.tooltip);
        EXPECT_EQ(card->detailsText(), c.details);
        EXPECT_TRUE(texts.contains("Open app  \u2197"));
        bool described = false;
        // The label's full text is compared, so the result does not depend on how much of the line
        // fits the card.
        for (const ElidedLabel* label : card->findChildren<ElidedLabel*>()) described |= label->fullText() == c.line;
        EXPECT_TRUE(described) << c.line.toStdString();
    }
}

// An app's name on its card and its tab is shown as its characters, makes no
// Alt key, and is what a screen reader hears.
TEST(AppGalleryCard, NamesOnCardsAndTabsAreTheirCharacters) {
    // The first name holds a character that Qt reads as a mnemonic marker, the second one looks
    // like an HTML entity; neither may be interpreted.
    for (const QString name : {"R&D Quotes", "Tom &amp; Jerry"}) {
        AppGalleryCard card({name, "", "", "Sales & CRM", "star.fill", "", "", "1", {}, {}});
        BuilderAppTab tab(name, "Sales & CRM", false, new AppCoverView({}, {}));
        // Card and tab are both buttons, so one loop can hold them to the same rule.
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{&card, &tab}) {
            EXPECT_TRUE(showsLiterally(button->text(), name)) << button->text().toStdString();
            QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(heard, nullptr);
            EXPECT_EQ(heard->text(QAccessible::Name), name);
        }
    }
}

TEST(AppGalleryCard, HoverShowsTheDetailsAndAClickRunsTheActionOnce) {
    int runs = 0;
    std::unique_ptr<AppGalleryCard> card(makeCard("", "1", "", [&] { ++runs; }));
    card->resize(280, AppGalleryCard::cardHeight);
    card->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get(), nubo::test::scaledMs(5000)));
    // The enter and leave events are sent by hand, which keeps the test independent of where the
    // real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card.get(), &enter);
    EXPECT_TRUE(card->hovering());
    EXPECT_TRUE(card->detailsPanel()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card.get(), &leave);
    EXPECT_FALSE(card->detailsPanel()->isVisible());
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(140, 80));   // on the cover
    EXPECT_EQ(runs, 1);
}

namespace {

// Workspace over a prepared store, with the two callbacks replaced by recorders: `pages` collects
// the apps whose page was requested, `saved` the titles handed over for saving. `workspace` is
// declared after `defaults`, so it is destroyed before the store it works on.
class BuilderHome : public BuilderHomeMedia {
protected:
    // "Invoice" is listed but not among the user's apps, so landing and tabs are expected to leave
    // it out. The seeded flag is set because the starter apps would otherwise join the lists the
    // tests compare. The prompt of "App 2" holds a word that a search must not find.
    void SetUp() override {
        defaults.setString(keys::appsJSON, R"(["App 10","App 2","Invoice","Quote Maker"])");
        defaults.setStringList(keys::userCreatedApps, {"App 10", "App 2", "Quote Maker"});
        defaults.setBool(keys::starterAppsSeeded, true);
        defaults.setString(keys::perApp(keys::description, "Quote Maker"), "Prices for clients");
        defaults.setString(keys::perApp(keys::prompt, "App 2"), "secretword");
    }

    // The seen flag and the selection are written before the workspace exists, because without the
    // flag it would treat this as a first visit and open the Collection Builder. The fixture keeps
    // ownership of the returned workspace, and a second call replaces it.
    AIBuildersWorkspace* home(const QString& selection) {
        builderSettings::hasSeenHome.write(defaults, true);
        builderSettings::currentApp.write(defaults, selection);
        workspace = std::make_unique<AIBuildersWorkspace>(
            defaults, dir.path(), [this](const QList<Clip>&, const QString& title, CollectionBuilderModel::Done done) {
                saved << title;
                done({});
            },
            nullptr,
            [this](const QString& app, QWidget* parent) {
                // A plain label stands in for the real app page, which keeps these tests to
                // navigation.
                pages << app;
                auto* page = new QLabel(app, parent);
                page->setObjectName("appPage");
                return page;
            });
        workspace->resize(1400, 860);
        workspace->show();
        QTest::qWait(10);
        return workspace.get();
    }
    // Lets a queued page switch happen.
    static void settle() { QTest::qWait(20); }

    Defaults defaults;
    std::unique_ptr<AIBuildersWorkspace> workspace;
    QStringList pages;
    QStringList saved;
};

}  // namespace

TEST_F(BuilderHome, LandingListsTheBuilderThenTheUsersAppsInFileBrowserOrder) {
    BuilderHomeLanding* landing = home("Home")->landing();
    ASSERT_TRUE(landing);
    EXPECT_EQ(landing->grid()->entries(), QStringList({"Collection Builder", "App 2", "App 10", "Quote Maker"}));
    // Cards are built only for what is in view; at this window size that covers all four entries.
    EXPECT_EQ(titles(landing->grid()->builtCards()), landing->grid()->entries());
    EXPECT_FALSE(landing->emptyState()->isVisible());
    const AppGalleryCard* quote = landing->grid()->builtCards().last();
    EXPECT_EQ(quote->inputs().category, "Sales & CRM");
    EXPECT_EQ(quote->inputs().sample, "\\quote-maker-<variable1>-<variable2>");
    // Index 1 is "App 2", which has a prompt but no description. The card shows the general
    // sentence, not the prompt.
    EXPECT_EQ(landing->grid()->builtCards()[1]->inputs().description, "A reusable utility app.");
}

TEST_F(BuilderHome, SearchAndCategoryFilterTheCardsAndShowTheEmptyState) {
    BuilderHomeLanding* landing = home("Home")->landing();
    struct Case {
        QString search, category;
        QStringList entries;
    };
    const Case cases[] = {
        {"   ", "All", {"Collection Builder", "App 2", "App 10", "Quote Maker"}},
        {"clients", "All", {"Quote Maker"}},
        {"secretword", "All", {}},
        {"research", "All", {}},
        {"", "Collections & Data", {"Collection Builder"}},
        {"app", "Utilities", {"App 2", "App 10"}},
    };
    // Both controls are set on each pass, so no filter carries over from the row before. The grid
    // is read without waiting, which means it has to update during the setter calls.
    for (const Case& c : cases) {
        landing->categoryMenu()->setCurrentText(c.category);
        landing->searchField()->setText(c.search);
        EXPECT_EQ(landing->grid()->entries(), c.entries) << c.search.toStdString();
        EXPECT_EQ(landing->emptyState()->isVisible(), c.entries.isEmpty()) << c.search.toStdString();
    }
    EXPECT_EQ(landing->emptyState()->title(), "No apps match");
    EXPECT_EQ(landing->emptyState()->description(), "Try another search or category.");
}

// A category of 700,000 characters is cut short, in the box and its list.
TEST_F(BuilderHome, TheCategoryBoxCutsALongCategory) {
    BuilderHomeLanding* landing = home("Home")->landing();
    landing->categoryMenu()->addItem(strangersLongName(700'000));
    expectLongChoiceCut(landing->categoryMenu());
    // No app belongs to the added category, so the empty state appears once that category is the
    // chosen one.
    EXPECT_TRUE(landing->emptyState()->isVisible());
}

TEST_F(BuilderHome, ACardOpensItsAppAndTheFiltersSurviveTheWayBack) {
    BuilderHomeLanding* landing = home("Home")->landing();
    landing->searchField()->setText("Quote");
    // The filter leaves a single card, so the first one is "Quote Maker".
    landing->grid()->builtCards().first()->click();
    settle();
    EXPECT_EQ(workspace->shownApp(), "Quote Maker");
    EXPECT_EQ(pages, QStringList({"Quote Maker"}));
    ASSERT_TRUE(workspace->header());
    workspace->header()->backButton()->click();
    settle();
    // The landing is asked for again instead of using the earlier pointer, since the app's page
    // has taken its place in the meantime.
    ASSERT_TRUE(workspace->landing());
    EXPECT_EQ(workspace->landing()->searchField()->text(), "Quote");
}

TEST_F(BuilderHome, CreateAppOpensTheNewActionWithItsTabSelectedAndLandsAsACard) {
    home("Home");
    for (QPushButton* button : workspace->landing()->findChildren<QPushButton*>())
        if (button->text() == "Create app") {
            button->click();
            // Leaving the loop right after the click avoids touching further buttons of a page
            // that is about to be replaced.
            break;
        }
    settle();
    EXPECT_EQ(workspace->shownApp(), "New action");
    EXPECT_EQ(pages, QStringList({"New action"}));
    QStringList tabs;
    // A list instead of a single name, so that a second tab wrongly marked as selected would show
    // up.
    QStringList selected;
    for (BuilderAppTab* tab : workspace->header()->tabs()) {
        tabs << tab->text();
        if (tab->isSelectedTab()) selected << tab->text();
    }
    // Tabs keep the stored order, with "App 10" before "App 2", unlike the landing, which sorts
    // them.
    EXPECT_EQ(tabs, QStringList({"Collection Builder", "App 10", "App 2", "Quote Maker", "New action"}));
    EXPECT_EQ(selected, QStringList({"New action"}));
    workspace->header()->plusButton()->click();
    settle();
    EXPECT_EQ(workspace->shownApp(), "New action 2");
    workspace->header()->backButton()->click();
    settle();
    EXPECT_TRUE(workspace->landing()->grid()->entries().contains("New action 2"));
}

TEST_F(BuilderHome, FirstVisitOpensTheCollectionBuilderAndTabsMarkOnlyTheExactName) {
    // The seen flag is left unset on purpose: this stored selection has to lose against the first
    // visit.
    builderSettings::currentApp.write(defaults, "Quote Maker");
    workspace = std::make_unique<AIBuildersWorkspace>(defaults, dir.path(), nullptr, nullptr, nullptr);
    workspace->show();
    settle();
    EXPECT_EQ(workspace->shownApp(), "Collection Builder");
    EXPECT_TRUE(builderSettings::hasSeenHome.read(defaults));
    EXPECT_TRUE(workspace->content()->inherits("nubo::AICollectionBuilderView"));

    // The listed name and the selection now differ only in case. That is enough for the category
    // in the tooltip, which is still found, but not for marking a tab as selected.
    defaults.setString(keys::appsJSON, R"(["quote maker"])");
    defaults.setStringList(keys::userCreatedApps, {"quote maker"});
    builderSettings::currentApp.write(defaults, "Quote Maker");
    settle();
    for (BuilderAppTab* tab : workspace->header()->tabs()) EXPECT_FALSE(tab->isSelectedTab()) << tab->text().toStdString();
    EXPECT_EQ(workspace->header()->tabs().last()->toolTip(), "quote maker \u00B7 Sales & CRM");
}

TEST_F(BuilderHome, TabThumbnailsFollowCoversAndTheIconNotificationRebuildsThem) {
    ASSERT_TRUE(makeTestClip(file("clip.MOV")));
    ASSERT_TRUE(makeTestGif(file("loop.GIF")));
    defaults.setString(keys::perApp(keys::appCover, "App 10"), file("clip.MOV"));
    defaults.setString(keys::perApp(keys::appCover, "App 2"), file("loop.GIF"));
    // The picture is written to get a valid path and then deleted, so the store points to a cover
    // that no longer exists and the tab has to fall back to the tile.
    defaults.setString(keys::perApp(keys::appCover, "Quote Maker"), image("deleted.png"));
    QFile::remove(file("deleted.png"));
    home("Collection Builder");
    struct Expected {
        AppCoverView::Content content;
        QString badge;
        QString symbol;
    };
    // The rows follow the tab order: Collection Builder, App 10, App 2, Quote Maker. An empty
    // symbol means that the symbol is not checked.
    const QList<Expected> expected = {
        {AppCoverView::Content::Tile, "", "square.stack.3d.up.fill"},
        {AppCoverView::Content::Video, "play.fill", ""},
        {AppCoverView::Content::Image, "sparkles", ""},
        {AppCoverView::Content::Tile, "", ""},
    };
    const QList<BuilderAppTab*> tabs = workspace->header()->tabs();
    ASSERT_EQ(tabs.size(), expected.size());
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        EXPECT_TRUE(nubo::test::waitFor([&] { return tabs[i]->media()->content() == expected[i].content; })) << i;
        EXPECT_EQ(tabs[i]->media()->badgeSymbol(), expected[i].badge) << i;
        if (!expected[i].symbol.isEmpty()) EXPECT_EQ(tabs[i]->media()->media().symbol, expected[i].symbol);
    }
    EXPECT_TRUE(tabs[1]->media()->video()->player());

    defaults.setString(keys::perApp(keys::appIconSymbol, "Quote Maker"), "star.fill");
    NotificationCenter::shared().post(notifications::wexaBuilderIconChanged, {}, QStringLiteral("Quote Maker"));
    // The revision counter shows that the notification has been handled; only then is it worth
    // waiting for the header to be rebuilt.
    ASSERT_TRUE(nubo::test::waitFor([&] { return defaults.intValue(keys::iconRevision) == 1; }, 1000));
    settle();
    // The tabs are fetched anew, because the list taken above belongs to the header before the
    // rebuild.
    EXPECT_EQ(workspace->header()->tabs().last()->media()->media().symbol, "star.fill");
}

TEST_F(BuilderHome, AThousandAppsBuildOnlyTheCardsInView) {
    QStringList many;
    for (int i = 0; i < 1000; ++i) many << QStringLiteral("App %1").arg(i);
    defaults.setString(keys::appsJSON, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(many)).toJson()));
    defaults.setStringList(keys::userCreatedApps, many);
    BuilderHomeLanding* landing = home("Home")->landing();
    // The thousand apps plus the Collection Builder. Entries cover the full list, while built
    // cards stay limited to the visible part.
    EXPECT_EQ(landing->grid()->entries().size(), 1001);
    EXPECT_LT(landing->grid()->builtCards().size(), 40);
    // QScrollArea places its widget inside a viewport, so the scroll area is the grandparent of
    // the landing.
    auto* scroll = qobject_cast<QScrollArea*>(landing->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    const qsizetype before = landing->grid()->builtCards().size();
    // Moving the scroll bar has to build the newly visible cards at once, as nothing waits before
    // the count.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    EXPECT_GT(landing->grid()->builtCards().size(), before);
}

TEST_F(BuilderHome, TheSelectedAppsTabIsScrolledIntoViewWhenTheSelectionMoves) {
    QStringList many;
    for (int i = 0; i < 30; ++i) many << QStringLiteral("App %1").arg(i);
    defaults.setString(keys::appsJSON, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(many)).toJson()));
    defaults.setStringList(keys::userCreatedApps, many);
    home("Collection Builder");
    // Looks the tab up on each call, since a pointer kept across a change of selection would
    // belong to the replaced header.
    const auto selectedTab = [this]() -> BuilderAppTab* {
        for (BuilderAppTab* tab : workspace->header()->tabs())
            if (tab->isSelectedTab()) return tab;
        return nullptr;
    };
    // Each selection builds the header anew; it is placed at the page's next layout.
    ASSERT_TRUE(waitFor([&] { return selectedTab() && shownInItsScrollArea(selectedTab()); }));
    BuilderAppTab* last = workspace->header()->tabs().last();
    // The last tab must start out of view, or the final check would pass without any scrolling.
    ASSERT_FALSE(shownInItsScrollArea(last));   // the strip runs past the header
    last->click();
    // Waits for the new header to show "App 29" as selected before its position is judged.
    ASSERT_TRUE(waitFor([&] { return selectedTab() && selectedTab()->text() == "App 29" && selectedTab()->isVisible(); }));
    EXPECT_TRUE(waitFor([&] { return shownInItsScrollArea(selectedTab()); }));
}

TEST(LandingCardGrid, ANarrowerListKeepsItsCardsAndDropsTheRestEvenWithRepeatedNames) {
    int builds = 0;
    // The factory counts its calls, which tells reused cards from rebuilt ones.
    LandingCardGrid grid(nullptr, [&](const QString& entry, QWidget* parent) {
        ++builds;
        return new AppGalleryCard({entry, "", "", "", "star.fill", "", "", "1", {}, nullptr}, parent);
    });
    grid.resize(900, 700);
    grid.show();
    // "A" appears twice, so cards cannot be matched by name alone: going to {"A", "C"} keeps one
    // "A" and "C" and drops the other "A" and "B".
    grid.setEntries({"A", "A", "B", "C"});
    EXPECT_EQ(builds, 4);
    grid.setEntries({"A", "C"});
    EXPECT_EQ(builds, 4) << "kept cards are not built again";
    // Counts the cards that are still children of the grid, so the dropped ones must really be
    // gone and not merely missing from the built list.
    EXPECT_EQ(titles(grid.findChildren<AppGalleryCard*>()).size(), 2);
    EXPECT_EQ(titles(grid.builtCards()), QStringList({"A", "C"}));
}
