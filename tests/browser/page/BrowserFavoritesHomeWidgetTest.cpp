/*
 * Drives the favorites page through setSaved(), which switches it between an empty state and one
 * card button per link. The add button runs the callback given at construction, while a card click
 * goes to the store and changes the address of its selected tab, where the first test reads it
 * back. The second test resizes the page and compares its column count with the width left for the
 * cards.
 */
#include "browser/page/BrowserFavoritesHome.h"

#include "browser/WexaBrowserTabs.h"
#include "core/Defaults.h"
#include "ui/ElidedLabel.h"
#include "ui/EmptyStateView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;

namespace {

// The lowercased title becomes the host, so "Tagged" gives tagged.test, which the card click is
// checked against.
WexaSavedSite site(const char* title, QStringList tags = {}) {
    WexaSavedSite s;
    s.title = title;
    s.url = QStringLiteral("https://%1.test/").arg(QString(title).toLower());
    s.tags = tags;
    return s;
}

}  // namespace

TEST(BrowserFavoritesHome, EmptyStateOrCardsThatOpenInTheSelectedTab) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    store.newTab("https://start.test/");
    int adds = 0;
    BrowserFavoritesHome home(store, [&adds] { ++adds; });
    home.resize(800, 600);
    home.show();
    home.setSaved({});
    EXPECT_TRUE(home.findChild<EmptyStateView*>()->isVisible());
    EXPECT_EQ(home.findChild<EmptyStateView*>()->title(), "No favorite links yet");
    for (auto* button : home.findChildren<QPushButton*>())
        if (button->text() == "Add favorite link") button->click();
    EXPECT_EQ(adds, 1);

    home.setSaved({site("Plain"), site("Tagged", {"a", "b"})});
    EXPECT_FALSE(home.findChild<EmptyStateView*>()->isVisible());
    const auto cards = home.findChildren<QPushButton*>("browserFavoriteCard");
    ASSERT_EQ(cards.size(), 2);
    // Title and address, plus the tags joined by " · " when there are any.
    EXPECT_EQ(cards[0]->findChildren<QLabel*>("browserFavoriteLine").size(), 2);
    const auto tagged = cards[1]->findChildren<QLabel*>("browserFavoriteLine");
    ASSERT_EQ(tagged.size(), 3);
    EXPECT_EQ(qobject_cast<ElidedLabel*>(tagged[2])->fullText(), "a · b");
    cards[1]->click();
    EXPECT_EQ(store.current()->url, "https://tagged.test/");
}

TEST(BrowserFavoritesHome, ColumnsFollowTheWidth) {
    Defaults defaults;
    WexaBrowserTabs store(defaults);
    BrowserFavoritesHome home(store, {});
    home.setSaved({site("A"), site("B"), site("C"), site("D"), site("E")});
    home.show();
    QWidget* cards = home.findChild<QPushButton*>("browserFavoriteCard")->parentWidget();
    // The widths go up and then down, so columns have to be both added and taken away.
    for (const auto& [width, columns] : {std::pair{600, 3}, std::pair{1000, 5}, std::pair{800, 4}}) {
        home.resize(width, 500);
        QCoreApplication::processEvents();
        // n cards of 170 with gaps of 12 need 182n - 12, hence the 12 added before dividing: four
        // fit from 716 and five from 898.
        EXPECT_EQ(home.columns(), std::max(1, (cards->width() + 12) / (170 + 12))) << width;
        EXPECT_EQ(home.columns(), columns) << width;
    }
}
