#include "apps/links/AppsLinksView.h"

#include "core/Defaults.h"
#include "ui/SymbolIcons.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace nubo;

namespace {

struct LinksPage : ::testing::Test {
    Defaults defaults;
    WexaAppLinks store{defaults};
    QStringList opened;
    AppsLinksView page{store, [this](const QString& url) { opened << url; }};

    LinksPage() {
        store.setItems({});
        page.resize(900, 600);
        page.show();
    }
    QPushButton* button(QWidget* in, const QString& text) const {
        for (auto* b : in->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    void fill(const QString& name, const QString& url, const QString& category = "Apps") {
        page.sheet()->nameField()->setText(name);
        page.sheet()->urlField()->setText(url);
        page.sheet()->categoryField()->setText(category);
    }
};

}  // namespace

TEST(AppsLinksAddress, OnlyWebAddressesWithAHostAreStored) {
    const std::pair<const char*, const char*> cases[] = {
        {"  example.org  ", "https://example.org"},
        {"HTTPS://Example.org/Path", "https://example.org/Path"},
        {"http://intranet:8080/a?b=1", "http://intranet:8080/a?b=1"},
        {"ftp://files.example", nullptr},
        {"https://", nullptr},
        {"mailto:someone@example.org", "https://mailto:someone@example.org"},   // no "://": gets https://
        {"javascript://alert(1)", nullptr},
        {"https://bad host.example", nullptr},
    };
    for (const auto& [typed, stored] : cases) {
        const auto address = AppsLinksView::storedAddress(typed);
        if (stored) EXPECT_EQ(address, std::optional<QString>(stored)) << typed;
        else EXPECT_FALSE(address) << typed;
    }
}

// A refused address keeps the sheet open and says why, until the address changes.
TEST_F(LinksPage, TheSheetAddsAWebAddressAndSaysWhyItRefusesOthers) {
    QTest::mouseClick(button(&page, "Add link"), Qt::LeftButton);
    AppLinkSheet* sheet = page.sheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), "Add app or website");
    EXPECT_EQ(sheet->urlField()->text(), "https://");
    EXPECT_EQ(sheet->categoryField()->text(), "Apps");
    EXPECT_FALSE(sheet->saveButton()->isEnabled());   // no name yet

    fill("  ", "ftp://files.example", "");
    EXPECT_TRUE(sheet->saveButton()->isEnabled());   // blanks count as a name
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->urlField()->text(), "ftp://files.example");
    EXPECT_TRUE(sheet->problemLine()->isVisible());
    EXPECT_TRUE(sheet->problemLine()->text().contains("https://")) << sheet->problemLine()->text().toStdString();
    for (const char* typed : {"https://", "https://bad host.example"}) {
        sheet->urlField()->setText(typed);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(sheet->isVisible() && sheet->problemLine()->isVisible()) << typed;
        EXPECT_FALSE(sheet->problemLine()->text().isEmpty()) << typed;
    }
    QTest::keyClick(sheet->urlField(), Qt::Key_Backspace);
    EXPECT_FALSE(sheet->problemLine()->isVisible());

    sheet->urlField()->setText(" example.org ");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items()[0].name, "  ");
    EXPECT_EQ(store.items()[0].url, "https://example.org");
    EXPECT_EQ(store.items()[0].category, "");
    EXPECT_FALSE(page.sheet());

    QTest::mouseClick(button(&page, "Open in Nubo"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"https://example.org"});
}

// A sheet closed by Cancel is gone; the next "Add link" opens a new one.
TEST_F(LinksPage, TheSheetOpensAgainAfterACancel) {
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(button(&page, "Add link"), Qt::LeftButton);
        ASSERT_TRUE(page.sheet() && page.sheet()->isVisible()) << round;
        QTest::mouseClick(button(page.sheet(), "Cancel"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(page.sheet()) << round;
    }
}

TEST_F(LinksPage, EditReplacesInPlaceAndEditingADeletedLinkAddsNothing) {
    store.setItems({WexaAppLink{.id = "1", .name = "One", .url = "https://1.example"},
                    WexaAppLink{.id = "2", .name = "Two", .url = "https://2.example"}});
    auto* more = page.findChildren<QToolButton*>().value(1);
    ASSERT_TRUE(more && more->menu());
    EXPECT_EQ(more->accessibleName(), "More for Two");   // a screen reader hears whose menu it is
    more->menu()->actions().value(0)->trigger();   // "Edit" on the second card
    ASSERT_TRUE(page.sheet());
    EXPECT_EQ(page.sheet()->windowTitle(), "Edit app or website");
    EXPECT_EQ(page.sheet()->nameField()->text(), "Two");
    fill("Deux", "deux.example", "Tools");
    page.save();
    EXPECT_EQ(store.items()[1], (WexaAppLink{"2", "Deux", "https://deux.example", "Tools"}));

    page.startEditing(store.items()[0]);
    store.remove("1");
    page.save();
    EXPECT_FALSE(page.sheet());
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items()[0].id, "2");

    QApplication::processEvents();
    page.findChildren<QToolButton*>().value(0)->menu()->actions().value(1)->trigger();   // "Delete"
    EXPECT_TRUE(store.items().isEmpty());
}

TEST(AppsSymbols, EveryNameThePagesDrawHasAGlyph) {
    for (const char* name : {"arrow.up.forward.app", "ellipsis", "doc.fill", "globe.americas.fill", "arrow.up.right",
                             "macwindow.on.rectangle", "arrow.clockwise", "play.rectangle.fill", "play.fill", "waveform"})
        EXPECT_EQ(symbolGlyph(name).size(), 1) << name;
}
