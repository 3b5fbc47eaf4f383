/*
 * Shows the marketplace page over a real library and listing store, and works it by clicks, typing
 * and changes to the stores. The page talks to a model that counts the shelf in the background, so
 * a test that changes the library with the page open has to settle before it looks. What the page
 * asks for is recorded by callbacks and not carried out. Further tests cover the price parser, the
 * cutting of long names, the column count of the card grid and the symbol font.
 */
#include "core/DB.h"
#include "core/Defaults.h"
#include "marketplace/MarketplaceModel.h"
#include "marketplace/MarketplacePage.h"
#include "marketplace/MarketplaceStarterPacks.h"
#include "marketplace/MarketplaceStore.h"
#include "support/LongChoices.h"
#include "support/TestTime.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/ElidedComboBox.h"
#include "ui/ElidedLabel.h"
#include "ui/EmptyStateView.h"
#include "ui/SymbolIcons.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace nubo;

namespace {

// Replaces the field's text as the user would, so that the edit signals fire.
void type(QLineEdit* field, const QString& text) {
    // Clearing is a key press of its own because typing an empty text sends no keys and would
    // leave the old text in place.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Keeps the stores, the recorded requests and the page. SetUp fills nothing in, so a test prepares
// its clips and listings first and then calls open. The order of the members matters when they are
// destroyed: the page goes before the model it refers to, and the model before the stores.
class MarketplacePageTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Defaults defaults;
    DB db{defaults, folder.path()};
    MarketplaceStore store;
    QStringList installs;
    QList<std::tuple<QString, QString, double>> publishes;
    QStringList shares;
    std::unique_ptr<MarketplaceModel> model;
    std::unique_ptr<MarketplacePage> page;

    void SetUp() override {
        db.setClips({});
        store.load(folder.path());
    }
    void open() {
        model = std::make_unique<MarketplaceModel>(db, store);
        page = std::make_unique<MarketplacePage>(
            *model,
            MarketplacePage::Callbacks{[this](const QString& pack) { installs.append(pack); },
                                       [this](const QString& c, const QString& t, double p) { publishes.append({c, t, p}); },
                                       [this](const MarketplaceListing& l) { shares.append(l.title); }});
        page->resize(1000, 1600);
        page->show();
        settle();
    }
    // The shelf is counted in the background after each change of the stores.
    void settle() const { ASSERT_TRUE(nubo::test::waitFor([this] { return !model->isCounting(); })); }
    // Finds cards by object name. Cards hidden by a filter can still be children of the page, so
    // only those that would show with the page are returned.
    QList<QWidget*> cards(const char* name) const {
        QList<QWidget*> found;
        for (QWidget* w : page->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(page.get()) && w->parentWidget()->isVisibleTo(page.get())) found.append(w);
        return found;
    }
    // Matches the label or the accessible name, so a button is found even where its label is not
    // the wanted text. The first match wins, and nullptr means there is none.
    QPushButton* button(QWidget* in, const QString& text) const {
        for (QPushButton* b : in->findChildren<QPushButton*>())
            if (b->text() == text || b->accessibleName() == text) return b;
        return nullptr;
    }
    // Fields are found by accessible name, so renaming one for screen readers changes what these
    // tests find.
    QLineEdit* edit(const QString& name) const {
        for (QLineEdit* e : page->findChildren<QLineEdit*>())
            if (e->accessibleName() == name) return e;
        return nullptr;
    }
    QComboBox* combo(const QString& name) const {
        for (QComboBox* c : page->findChildren<QComboBox*>())
            if (c->accessibleName() == name) return c;
        return nullptr;
    }
    // Replaces the whole library with the codes of the emoticon pack, so a row "pray" becomes
    // "/pray.e", or "/PRAY.E" when "upper" is asked for.
    void installEmoticons(const QString& letterCase = {}) {
        QList<Clip> clips;
        for (const auto& row : MarketplaceStarterPacks::emoticons())
            clips.append(Clip{.key = (letterCase == "upper" ? QString("/" + row.shortcut + ".e").toUpper() : "/" + row.shortcut + ".e")});
        db.setClips(clips);
    }
};

}  // namespace

TEST_F(MarketplacePageTest, PackCardsFollowTheStoreAndAlwaysCallInstall) {
    open();
    ASSERT_EQ(cards("pack").size(), 2);
    EXPECT_NE(button(cards("pack")[0], "Add free collection"), nullptr);
    EXPECT_NE(button(cards("pack")[1], "Add free collection"), nullptr);
    // Codes in capitals must count as the pack's own, or the card would offer a pack that the user
    // already has.
    installEmoticons("upper");
    settle();
    ASSERT_EQ(cards("pack").size(), 2);
    QPushButton* added = button(cards("pack")[0], "Added to My Collections");
    ASSERT_NE(added, nullptr);
    // The button still works on an added pack. The page just passes the request on, and the
    // install decides that there is nothing to add.
    added->click();
    EXPECT_EQ(installs, QStringList{"emoticons"});
    QList<Clip> fewer = db.clips();
    // With a single code missing the pack counts as incomplete, and the card offers it again.
    fewer.removeLast();
    db.setClips(fewer);
    settle();
    EXPECT_NE(button(cards("pack")[0], "Add free collection"), nullptr);
}

TEST_F(MarketplacePageTest, SearchAndCategoryFilterPacksAndListings) {
    store.add(MarketplaceListing{.title = "Invoice pack", .collection = "Work", .seller = "anna"});
    store.add(MarketplaceListing{.title = "Hello", .collection = "Misc", .priceINR = 1499.5, .seller = "ben"});
    store.add(MarketplaceListing{.title = "Round", .collection = "Misc", .priceINR = 2.999, .seller = "cy"});
    open();
    struct Case {
        QString search;
        QString category;
        QStringList packs;
        int listings;
    };
    // Search and category both have to match. "dance" finds a pack by something other than its
    // title, and "ANNA" finds a listing by its seller, whatever the case.
    const Case cases[] = {
        {"", "All", {"Everyday Emoticons", "GIF Reactions"}, 3},
        {"", "Emoticons", {"Everyday Emoticons"}, 0},
        {"", "Utilities", {}, 2},
        {"dance", "All", {"GIF Reactions"}, 0},
        {"EMOTICONS", "All", {"Everyday Emoticons"}, 0},
        {"xyz", "All", {}, 0},
        {"ANNA", "All", {}, 1},
    };
    for (const Case& c : cases) {
        edit("Search apps and collections")->setText(c.search);
        combo("Category")->setCurrentText(c.category);
        QStringList packs;
        for (QWidget* card : cards("pack")) packs.append(card->accessibleName());
        EXPECT_EQ(packs, c.packs) << c.search.toStdString() << "/" << c.category.toStdString();
        EXPECT_EQ(cards("listing").size(), c.listings) << c.search.toStdString() << "/" << c.category.toStdString();
    }
    edit("Search apps and collections")->setText("xyz");
    auto* empty = page->findChild<EmptyStateView*>();
    EXPECT_TRUE(empty->isVisibleTo(page.get()));
    EXPECT_EQ(empty->title(), "No listings in this category");
    // The total counts the three listings and leaves the two packs out.
    bool counted = false;
    for (QLabel* label : page->findChildren<QLabel*>())
        counted |= label->text() == QString::fromUtf8("0 shown \u00B7 3 total");
    EXPECT_TRUE(counted);

    edit("Search apps and collections")->setText("");
    combo("Category")->setCurrentText("All");
    // Cards come with the latest listing first, the reverse of the order of adding. 2.999 is
    // rounded to 3, 1499.5 gets a thousands comma and no trailing zero, and the listing without a
    // price reads FREE.
    QStringList prices;
    for (QWidget* card : cards("listing")) prices.append(card->findChild<QLabel*>("price")->text());
    EXPECT_EQ(prices, (QStringList{QString::fromUtf8("\u20B93"), QString::fromUtf8("\u20B91,499.5"), "FREE"}));
    button(cards("listing")[0], "Share listing package")->click();
    EXPECT_EQ(shares, QStringList{"Round"});
}

// Long names from outside stay inside the 920-point window: a listing card
// cuts its title, collection and seller short with "…" at its edge, and the
// publish form's collection box cuts a long collection name, instead of
// widening the page. The whole texts are in the tool tips and accessible
// names, a turned name set apart in both.
TEST_F(MarketplacePageTest, LongNamesAreCutShortInsideTheirCardAndThePage) {
    const QString title = "Complete customer support replies for every season, holiday and weekend sale";
    // The name contains a right-to-left override, which would turn the text after it around unless
    // the name is set apart.
    const QString collection = QString("Support replies for every \u202Eseason and holiday of the year ").repeated(3).trimmed();
    const QString seller = "customer-success-team-of-the-northern-european-region";
    store.add(MarketplaceListing{.title = title, .collection = collection, .seller = seller});
    db.setCollections({collection});
    db.setClips({Clip{.key = "/a", .group = collection}});
    open();
    page->resize(920, 1600);
    // Lets the new size reach the layouts before positions are measured.
    QCoreApplication::processEvents();
    // A label that asked for its full text width would push this minimum past the window, and the
    // page could not be made as narrow as 920.
    EXPECT_LE(page->minimumSizeHint().width(), 920);
    QComboBox* form = combo("Collection");
    EXPECT_LE(form->mapTo(page.get(), QPoint(form->width(), 0)).x(), page->width());
    auto* box = qobject_cast<ElidedComboBox*>(form);
    ASSERT_NE(box, nullptr);
    // The box keeps the whole name as its value and shortens only what it paints, so publishing
    // still gets the real collection.
    EXPECT_EQ(box->currentText(), collection);
    EXPECT_TRUE(box->shownText().contains(QChar(0x2026)));
    EXPECT_EQ(box->toolTip(), ElidedLabel::toolTipText(collection));

    ASSERT_EQ(cards("listing").size(), 1);
    QWidget* card = cards("listing")[0];
    const QString dot = QString::fromUtf8(" \u00B7 ");
    // The collection stands between an isolate mark and its end mark, so its override cannot reach
    // the dot and the count after it. The title and the seller hold no such character and are
    // expected without marks.
    const QString lines[] = {title, "\u2068" + collection + "\u2069" + dot + "0 shortcuts", "By " + seller};
    for (const QString& line : lines) {
        ElidedLabel* shown = nullptr;
        // The lookup goes by accessible name because the visible text has been cut and no longer
        // equals the line.
        for (ElidedLabel* label : card->findChildren<ElidedLabel*>())
            if (label->accessibleName() == line) shown = label;
        ASSERT_NE(shown, nullptr) << line.toStdString();
        EXPECT_TRUE(shown->text().contains(QChar(0x2026))) << shown->text().toStdString();
        EXPECT_LE(shown->geometry().right(), card->contentsRect().right());
        EXPECT_EQ(shown->toolTip(), ElidedLabel::toolTipText(line));
    }
    test::expectLongChoiceCut(form);
}

TEST_F(MarketplacePageTest, AnEmptyShelfSaysSo) {
    open();
    auto* empty = page->findChild<EmptyStateView*>();
    EXPECT_TRUE(empty->isVisibleTo(page.get()));
    EXPECT_EQ(empty->title(), "Your creator shelf is empty");
    EXPECT_EQ(empty->height(), 155);
}

TEST_F(MarketplacePageTest, PublishFormParsesPricesAndKeepsTypedTitles) {
    struct Price {
        const char* text;
        std::optional<double> parsed;
    };
    // Commas are dropped before parsing, so "99,5" is 995 and not 99.5. Blanks, hexadecimal, names
    // such as "inf" and values that overflow, such as "1e999", give no price. A negative number
    // does parse; it is refused later, when publishing.
    const Price prices[] = {
        {"1,499", 1499}, {"99,5", 995}, {"0", 0}, {"-10", -10}, {"1e3", 1000}, {".5", 0.5}, {"", std::nullopt},
        {"abc", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt}, {"0x10", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const Price& p : prices) EXPECT_EQ(MarketplaceModel::parsePrice(p.text), p.parsed) << p.text;

    db.setCollections({"Personal", "Work", "Home"});
    // "/a" is in Work through "WORK", so Work is offered along with Home. Personal is left out,
    // which makes Work the first choice and gives the default title "Work collection".
    db.setClips({Clip{.key = "/a", .group = "Home", .groups = QStringList{"Home", "WORK"}}, Clip{.key = "/b", .group = "Home"}});
    open();
    QComboBox* collection = combo("Collection");
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->count(), 2) << "Personal has no shortcuts";
    EXPECT_EQ(model->selectedCollection(), "Work");
    EXPECT_EQ(edit("Listing title")->text(), "Work collection");
    QPushButton* publish = button(page.get(), "Publish & share");
    ASSERT_NE(publish, nullptr);
    struct Typed {
        QString price;
        bool enabled;
    };
    // Return is pressed just in the two disabled cases, so any publish recorded here would be an
    // error. The last price typed is -10, and the publish below uses it.
    for (const Typed& t : {Typed{"1,499", true}, Typed{"", false}, Typed{"1e999", false}, Typed{"-10", true}}) {
        type(edit("Price in INR"), t.price);
        EXPECT_EQ(publish->isEnabled(), t.enabled) << t.price.toStdString();
        if (!t.enabled) QTest::keyClick(edit("Price in INR"), Qt::Key_Return);
    }
    EXPECT_TRUE(publishes.isEmpty()) << "Return publishes nothing while the button is disabled";
    QTest::keyClick(edit("Price in INR"), Qt::Key_Return);
    ASSERT_EQ(publishes.size(), 1);
    // The page hands over -10 as typed; the range is checked by the action that receives it.
    EXPECT_EQ(publishes[0], (std::tuple<QString, QString, double>{"Work", "Work collection", -10}));

    QLineEdit* title = edit("Listing title");
    // Blanks alone do not count as a title.
    type(title, "   ");
    EXPECT_FALSE(publish->isEnabled());
    type(title, "  Mine ");
    collection->setCurrentIndex(1);
    // Qt sends activated only when a user picks an entry, not when code sets the index, so the
    // test sends it itself.
    emit collection->activated(1);
    EXPECT_EQ(model->selectedCollection(), "Home");
    EXPECT_EQ(title->text(), "  Mine ") << "a typed title stays";
    publish->click();
    // The outer blanks are still there because the page does not trim;
    // publishMarketplaceCollection does.
    EXPECT_EQ(std::get<1>(publishes.last()), "  Mine ");
}

TEST_F(MarketplacePageTest, WithoutCollectionsTheFormOnlyExplains) {
    // The collection exists but has no shortcuts, so there is nothing to choose in the form.
    db.setCollections({"Empty"});
    open();
    // No collection is selected, so the default title is an empty name followed by the usual
    // ending.
    EXPECT_EQ(model->listingTitle(), " collection");
    bool explained = false;
    for (QLabel* label : page->findChildren<QLabel*>())
        explained |= label->text() == "Create a collection and add shortcuts before publishing." && label->isVisibleTo(page.get());
    EXPECT_TRUE(explained);
    EXPECT_FALSE(combo("Collection")->isVisibleTo(page.get()));
}

TEST(AdaptiveGridLayout, FitsAsManyColumnsAsTheWidthAllows) {
    struct Case {
        int width, minimum, gap, columns;
    };
    // n columns need n minimum widths and n - 1 gaps. Two of 290 with a gap of 16 need 596, so 595
    // still gives one. Four of 260 with gaps of 12 need 1076, so 1000 gives three and 1100 gives
    // four. A width of 0 still gives one column.
    for (const Case& c : {Case{0, 290, 16, 1}, Case{289, 290, 16, 1}, Case{595, 290, 16, 1}, Case{596, 290, 16, 2},
                          Case{1000, 260, 12, 3}, Case{1100, 260, 12, 4}})
        EXPECT_EQ(AdaptiveGridLayout::columnCount(c.width, c.minimum, c.gap), c.columns) << c.width;
    for (const char* name : {"film", "gift.fill", "indianrupeesign.circle.fill", "command.square", "square.stack.3d.up",
                             "tag.fill", "storefront.fill"}) {
        // Each name must map to a single character that the symbol font contains; otherwise the
        // page would show an empty box or a glyph from another font.
        const QString glyph = symbolGlyph(QString::fromLatin1(name));
        ASSERT_EQ(glyph.size(), 1) << name;
        EXPECT_TRUE(QFontMetrics(symbolFont(18)).inFont(glyph.at(0))) << name;
    }
}
