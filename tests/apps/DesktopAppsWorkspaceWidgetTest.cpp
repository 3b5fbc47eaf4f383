/*
 * Tests the desktop apps page together with its model and a real catalog. The catalog scans
 * launchers from temporary folders, the model turns its apps into letters, search results and
 * pages of 50, and the page draws these as cards and hands clicks back through its actions. Tests
 * write launchers, then call scan() and build() in either order, as the page also follows scans
 * that end after it was made. Icons come later than the cards, so several tests look once before
 * events run and again after waiting.
 */
#include "apps/desktop/DesktopAppCatalog.h"
#include "apps/desktop/DesktopAppsModel.h"
#include "apps/desktop/DesktopAppsWorkspace.h"
#include "platform/support/IconLookups.h"
#include "platform/support/WatchedFifo.h"
#include "support/HostilePictures.h"
#include "support/ScrollVisibility.h"
#include "support/TestFiles.h"
#include "support/TestImages.h"
#include "support/TestTime.h"
#include "support/XdgApplications.h"
#include "ui/ElidedLabel.h"
#include "ui/EmptyStateView.h"
#include "ui/RowThumbnailCache.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace nubo;

namespace {

// The order of the members matters: the model refers to the catalog and the page to both, and
// members are destroyed in reverse order, so the page goes first and the catalog last.
struct DesktopAppsPage : ::testing::Test, test::XdgApplications {
    DesktopAppCatalog catalog;
    std::unique_ptr<DesktopAppsModel> model;
    std::unique_ptr<DesktopAppsWorkspace> page;
    QList<DesktopApp> opened;
    int refreshes = 0;
    bool rescans = false;   // whether the page's refresh scans again

    // Asks the catalog directly and not through the page's button, so the page sees a scan that
    // its user did not request.
    void scan() {
        bool done = false;
        catalog.refresh([&](const QList<DesktopApp>&) { done = true; });
        ASSERT_TRUE(nubo::test::waitFor([&] { return done; }, 5000));
    }
    // The actions record what the page asks for. An opened app is only noted, and a refresh is
    // only counted unless the test has set rescans.
    void build() {
        model = std::make_unique<DesktopAppsModel>(catalog);
        page = std::make_unique<DesktopAppsWorkspace>(
            *model, catalog,
            DesktopAppsWorkspace::Actions{[this](const DesktopApp& app) { opened << app; }, [this] {
                ++refreshes;
                if (rescans) catalog.refresh({});
            }});
        page->resize(900, 700);
        page->show();
    }
    // The ids have no space and the names do, as in "app17" and "App 17", which lets a search
    // match one without the other.
    void numberedApps(int count) {
        for (int i = 1; i <= count; ++i)
            launcher(system(), QStringLiteral("app%1.desktop").arg(i), QStringLiteral("Name=App %1").arg(i).toUtf8());
    }
    // Gives a null image when no visible card has this name.
    QImage cardIcon(const QString& name) const {
        for (auto* card : cards())
            if (card->accessibleName() == name) return card->findChild<QLabel*>("appIcon")->pixmap().toImage();
        return QImage();
    }
    // Tells the test pictures from a placeholder by the middle pixel. The limits leave room for
    // small colour changes from scaling, and a null image counts as not red.
    static bool red(const QImage& image) {
        const QRgb middle = image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
        return qRed(middle) > 200 && qGreen(middle) < 60 && qBlue(middle) < 60;
    }
    // findChildren() also returns hidden cards, so those the page does not show are left out here.
    QList<QPushButton*> cards() const {
        QList<QPushButton*> shown;
        for (auto* card : page->findChildren<QPushButton*>("desktopAppCard"))
            if (card->isVisibleTo(page.get())) shown << card;
        return shown;
    }
    QStringList tabs() const {
        QStringList texts;
        for (auto* tab : page->findChildren<QPushButton*>("letterTab")) texts << tab->text();
        return texts;
    }
    // Hidden buttons are found too, which lets a test ask whether "Next" is visible. The result is
    // null when no button has the text.
    QPushButton* button(const QString& text) const {
        for (auto* b : page->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // A label counts only while it is visible, so a text left in a hidden label does not pass.
    bool hasLabel(const QString& text) const {
        for (auto* label : page->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(page.get())) return true;
        return false;
    }
};

}  // namespace

TEST(DesktopAppsLetters, TabLettersAreUpperCaseLettersOfAnyScriptOrHash) {
    // Leading blanks are skipped and anything but a letter goes under "#". Upper case can be
    // longer than the letter it came from: "ß" gives "SS", and an "e" with a combining accent
    // keeps that accent.
    const std::pair<const char*, const char*> cases[] = {
        {"Alpha", "A"}, {"  beta", "B"}, {"9 Lives", "#"}, {"@home", "#"}, {"", "#"}, {"   ", "#"},
        {"ßtool", "SS"}, {"émile", "É"}, {"e\u0301cole", "E\u0301"}, {"ωmega", "Ω"},
    };
    for (const auto& [name, letter] : cases)
        EXPECT_EQ(DesktopAppsModel::initialLetter(QString::fromUtf8(name)), QString::fromUtf8(letter)) << name;
    const QList<DesktopApp> apps{{"z", "Zed"}, {"e", "émile"}, {"n", "9 Lives"}, {"a", "alpha"}, {"s", "ßtool"}};
    // Sorted by character code, not by the rules of a language, so "É" comes after "Z".
    EXPECT_EQ(DesktopAppsModel::letters(apps), (QStringList{"#", "A", "SS", "Z", "É"}));
}

TEST_F(DesktopAppsPage, FiftyOneAppsMakeTwoPagesAndEveryChangeOfSearchReturnsToTheFirst) {
    numberedApps(51);
    scan();
    build();
    EXPECT_TRUE(hasLabel("51 apps"));
    // A page holds 50 cards, so app 51 is the smallest case that needs a second page.
    EXPECT_EQ(cards().size(), 50);
    EXPECT_EQ(cards()[8]->accessibleName(), "App 9");   // numbers by value: 9 before 10
    EXPECT_EQ(cards()[9]->accessibleName(), "App 10");
    EXPECT_TRUE(hasLabel("Page 1 of 2"));
    EXPECT_FALSE(button("Previous")->isEnabled());
    QTest::mouseClick(button("Next"), Qt::LeftButton);
    EXPECT_TRUE(hasLabel("Page 2 of 2"));
    ASSERT_EQ(cards().size(), 1);
    EXPECT_FALSE(button("Next")->isEnabled());
    EXPECT_TRUE(button("Previous")->isEnabled());

    // A query (even of blanks) hides the tabs, and returns to page 1 of "All".
    auto* search = page->findChild<QLineEdit*>();
    QTest::keyClicks(search, " ");
    // Pages count from 0 in the model and from 1 in the label. Page 2 was open until the blank was
    // typed.
    EXPECT_EQ(model->page(), 0);
    EXPECT_TRUE(hasLabel("Search results are alphabetized · clear search to use letter tabs"));
    // A blank query matches every app, so the first page is full again.
    EXPECT_EQ(cards().size(), 50);
    search->setText("app17");   // the id matches, the name ("App 17") does not
    EXPECT_TRUE(hasLabel("1 app"));
    // With a single page of results the paging buttons are hidden, not merely disabled.
    EXPECT_FALSE(button("Next")->isVisibleTo(page.get()));
    QTest::mouseClick(cards()[0], Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].bundleIdentifier, "app17");
}

TEST_F(DesktopAppsPage, LetterTabsFilterAndARescanThatChangesTheCountResetsThem) {
    launcher(system(), "a.desktop", "Name=Atlas");
    launcher(system(), "b.desktop", "Name=Beacon");
    launcher(system(), "n.desktop", "Name=3D Viewer");
    scan();
    build();
    // Only letters that have apps get a tab, after "All"; "3D Viewer" goes under "#".
    EXPECT_EQ(tabs(), (QStringList{"All", "#", "A", "B"}));
    QTest::mouseClick(button("B"), Qt::LeftButton);
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards()[0]->accessibleName(), "Beacon");

    // Same count: the letter stays, even when its apps are gone.
    QFile::remove(system() + "/b.desktop");
    launcher(system(), "c.desktop", "Name=Comet");
    scan();
    // Beacon was replaced by Comet, so there are still 3 apps and the choice of "B" survives with
    // nothing to show.
    EXPECT_EQ(model->selectedLetter(), "B");
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_EQ(page->findChild<QStackedWidget*>()->currentWidget(), page->findChild<EmptyStateView*>());
    launcher(system(), "d.desktop", "Name=Delta");
    scan();
    // Delta raises the count from 3 to 4, which takes the page back to "All".
    EXPECT_EQ(model->selectedLetter(), "All");
    EXPECT_EQ(cards().size(), 4);
    EXPECT_EQ(tabs(), (QStringList{"All", "#", "A", "C", "D"}));
}

TEST_F(DesktopAppsPage, CardsShowTheStoredCodeAndTheScanIsShownWhileItRuns) {
    launcher(system(), "code.desktop", "Name=Visual Studio Code");
    launcher(system(), "paint.desktop", "Name=My Paint Tool");
    build();
    // The page is built before any scan, so it has no apps and shows the empty state with its
    // hint.
    EXPECT_EQ(page->findChild<QStackedWidget*>()->currentWidget(), page->findChild<EmptyStateView*>());
    EXPECT_EQ(page->findChild<EmptyStateView*>()->description(), "Refresh to scan the Applications folders on this computer.");

    bool done = false;
    catalog.refresh([&](const QList<DesktopApp>&) { done = true; });
    // No events have run since refresh(), so the page must have reacted to the start of the scan
    // within that call.
    EXPECT_FALSE(button("Refresh app list")->isEnabled());
    EXPECT_TRUE(hasLabel("Scanning…"));
    // While a scan runs the empty state gives way, although there are still no apps to show.
    EXPECT_NE(page->findChild<QStackedWidget*>()->currentWidget(), page->findChild<EmptyStateView*>());
    ASSERT_TRUE(nubo::test::waitFor([&] { return done; }, 5000));
    EXPECT_TRUE(button("Refresh app list")->isEnabled());
    QTest::mouseClick(button("Refresh app list"), Qt::LeftButton);
    // The button itself does not scan: it calls the page's action, which here only counts.
    EXPECT_EQ(refreshes, 1);

    // Only the id "code" gets a stored code. The other card falls back to a code made from its
    // name, "my-paint-tool".
    model->setStoredCodes({{"code", "/visual-studio-1.app"}});
    QStringList codes;
    for (auto* card : cards()) codes << card->findChild<ElidedLabel*>("code")->fullText();
    EXPECT_EQ(codes, (QStringList{"\\my-paint-tool.app", "\\visual-studio-1.app"}));
}

// A rescan that finds the same apps changes nothing else on the page: the
// line says it ran and what it found. The program's own scans say nothing.
TEST_F(DesktopAppsPage, ARefreshSaysHowManyAppsItFound) {
    launcher(system(), "a.desktop", "Name=Atlas");
    rescans = true;
    build();
    // This scan goes past the button, so the page must stay silent about it.
    scan();
    // Returns the whole message, or an empty string while no such line is visible.
    const auto said = [this] {
        for (auto* label : page->findChildren<QLabel*>())
            if (label->text().startsWith("App list refreshed") && label->isVisibleTo(page.get())) return label->text();
        return QString();
    };
    EXPECT_EQ(said(), "");
    // The click starts the scan before mouseClick() returns. The wait relies on this, as it would
    // otherwise find no scan running and end at once.
    const auto refresh = [&] {
        QTest::mouseClick(button("Refresh app list"), Qt::LeftButton);
        return nubo::test::waitFor([&] { return !catalog.isScanning(); }, 5000);
    };
    ASSERT_TRUE(refresh());
    EXPECT_EQ(said(), "App list refreshed: 1 app found.");
    launcher(system(), "b.desktop", "Name=Beacon");
    ASSERT_TRUE(refresh());
    EXPECT_EQ(said(), "App list refreshed: 2 apps found.");
}

// A launcher's icon is someone else's file, named by path or by theme (a
// theme's folders are anyone's to write too): its card reads it away from the
// window's thread, at the size drawn, with a placeholder until then; one the
// reader refuses keeps the placeholder rather than an empty picture.
TEST_F(DesktopAppsPage, IconFilesAreReadLaterAndARefusedOneKeepsThePlaceholder) {
    const QString good = temp.filePath("icons/good.png");
    const QString hostile = temp.filePath("icons/hostile.png");
    // "hicolor" is the theme that icon lookup falls back to, so its icons are found whichever
    // theme is current.
    const QString hicolor = temp.filePath("system/icons/hicolor");
    const QString themed = hicolor + "/48x48/apps/nubo-card-test.png";
    const QString themedHostile = hicolor + "/48x48/apps/nubo-card-hostile.png";
    // A theme's folder is searched only if index.theme lists it, so the file has to name
    // 48x48/apps.
    test::writeFile(hicolor + "/index.theme", "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\n");
    for (const QString& file : {good, themed}) test::writeFile(file, test::pngOf({256, 256}));
    for (const QString& file : {hostile, themedHostile})
        test::writeFile(file, test::pngClaiming("tEXt", 0x7fffffff, "abc"));
    // The four launchers cover both ways of naming an icon, by full path and by bare name, each
    // with a readable and a refused picture.
    launcher(system(), "good.desktop", "Name=Good\nIcon=" + good.toUtf8());
    launcher(system(), "hostile.desktop", "Name=Hostile\nIcon=" + hostile.toUtf8());
    launcher(system(), "themed.desktop", "Name=Themed\nIcon=nubo-card-test");
    launcher(system(), "themed-hostile.desktop", "Name=Themed hostile\nIcon=nubo-card-hostile");
    scan();
    build();
    // Taken before any events have run, so it is the placeholder that the later comparisons need.
    const QImage placeholder = cardIcon("Good");
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_FALSE(red(placeholder));
    EXPECT_EQ(cardIcon("Themed"), placeholder);   // nothing decoded while the page was made
    RowThumbnailCache& files = DesktopAppsWorkspace::iconFiles();
    // The lookups must settle first. A themed icon's file is known only after its lookup, so until
    // then isPending() could be false simply because nothing had been asked for.
    ASSERT_TRUE(nubo::test::iconLookupsSettled());
    ASSERT_TRUE(nubo::test::waitFor([&] {
        return !files.isPending(good) && !files.isPending(hostile) && !files.isPending(themed) &&
               !files.isPending(themedHostile);
    }));
    for (const char* name : {"Good", "Themed"}) {
        EXPECT_TRUE(red(cardIcon(name))) << name;
        // The source is 256 pixels wide, so a width of at most 52 shows that the card got a scaled
        // picture.
        EXPECT_LE(cardIcon(name).width(), 52) << name;
    }
    EXPECT_EQ(cardIcon("Hostile"), placeholder);
    EXPECT_EQ(cardIcon("Themed hostile"), placeholder);
}

// Until its own icon is read, and where it has none, a card shows the theme's
// icon for programs, read the same way, or else a symbol.
TEST_F(DesktopAppsPage, ACardWithoutItsOwnIconShowsTheThemesProgramIconOnceRead) {
    const QString hicolor = temp.filePath("system/icons/hicolor");
    const QString executable = hicolor + "/48x48/apps/application-x-executable.png";
    test::writeFile(hicolor + "/index.theme", "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\n");
    test::writeFile(executable, test::pngOf({256, 256}));
    launcher(system(), "plain.desktop", "Name=Plain");
    // This launcher does name an icon, but the theme has none by that name. It must end up like
    // the one without an Icon line.
    launcher(system(), "missing.desktop", "Name=Missing\nIcon=nubo-card-missing");
    scan();
    build();
    // The theme's program icon is also read later, so it cannot be there right after build().
    EXPECT_FALSE(red(cardIcon("Plain")));
    ASSERT_TRUE(nubo::test::waitFor([&] { return red(cardIcon("Plain")) && red(cardIcon("Missing")); }));
    EXPECT_LE(cardIcon("Plain").width(), 52);
}

// The theme's folders are read and listed away from the window's thread: an
// index.theme that is a pipe would hold the window for good there. The card
// shows its placeholder until the lookup answers, then the theme's icon.
TEST_F(DesktopAppsPage, ACardFindsItsThemeIconWithoutTheWindowReadingTheTheme) {
    const QString hicolor = temp.filePath("system/icons/hicolor");
    test::writeFile(hicolor + "/index.theme", "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\n");
    test::writeFile(hicolor + "/48x48/apps/nubo-card-test.png", test::pngOf({256, 256}));
    QDir().mkpath(temp.filePath("system/icons/Held"));
    // Opening a pipe for reading blocks until someone writes to it. The fixture object tells
    // whether anything has opened this one.
    test::WatchedFifo index(temp.filePath("system/icons/Held/index.theme"));
    // Makes "Held" the current theme for this test, so that a lookup through the current theme
    // would reach the pipe.
    test::ScopedIconTheme held("Held");
    launcher(system(), "themed.desktop", "Name=Themed\nIcon=nubo-card-test");
    scan();
    build();
    EXPECT_FALSE(index.opened()) << "the window's thread read the theme";
    EXPECT_FALSE(red(cardIcon("Themed")));
    ASSERT_TRUE(nubo::test::waitFor([&] { return red(cardIcon("Themed")); }));
    // The icon was found in hicolor, and the pipe is still unopened after the lookup has answered.
    EXPECT_FALSE(index.opened());
}

TEST_F(DesktopAppsPage, TheSelectedLetterTabIsScrolledIntoView) {
    // One app for each letter gives 27 tabs with "All", more than fit in the narrow page below.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        launcher(system(), QStringLiteral("%1.desktop").arg(letter), QStringLiteral("Name=%1 app").arg(letter).toUtf8());
    scan();
    build();
    page->resize(420, 700);
    // The scroll positions mean something only once the window is laid out at its new size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    const auto tab = [this](const QString& letter) {
        QPushButton* found = nullptr;
        for (auto* t : page->findChildren<QPushButton*>("letterTab"))
            if (t->text() == letter) found = t;
        return found;
    };
    // Checked first, because the test would prove nothing if "Z" were already in view.
    ASSERT_FALSE(test::shownInItsScrollArea(tab("Z")));   // the row runs past the page
    // Selected through the model and not by a click, so the page has to follow the change by
    // itself.
    model->selectLetter("Z");
    EXPECT_TRUE(test::shownInItsScrollArea(tab("Z")));
    // A search takes the page back to "All", which shows again when the search is cleared.
    auto* search = page->findChild<QLineEdit*>();
    search->setText("app");
    search->clear();
    EXPECT_EQ(model->selectedLetter(), "All");
    EXPECT_TRUE(test::shownInItsScrollArea(tab("All")));
}
