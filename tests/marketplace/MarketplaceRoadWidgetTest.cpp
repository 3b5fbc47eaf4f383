// The share, import and marketplace roads through the real application
// context and main window, over fake desktop services.
#include "app/AppContext.h"
#include "app/MainView.h"
#include "app/RegularWorkspace.h"
#include "app/Sidebar.h"
#include "app/SidebarModel.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "core/WexaAccountStore.h"
#include "marketplace/MarketplaceActions.h"
#include "marketplace/MarketplacePage.h"
#include "marketplace/MarketplaceStore.h"
#include "marketplace/ShortcutSharing.h"
#include "shortcuts/dashboard/ShortcutsPage.h"
#include "support/TestApplication.h"
#include "support/TestTime.h"
#include "support/ZipFixtures.h"
#include "trigger/TriggerContext.h"
#include "ui/ShareMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gif_lib.h>
#include <gtest/gtest.h>

using namespace nubo;

namespace {

// Runs each test against the application context and main window that TestApplication supplies. As
// a base class it is built before temp, so the window exists by the time the constructor body
// sizes and shows it.
class MarketplaceRoad : public ::testing::Test, protected test::TestApplication {
protected:
    // TMPDIR can be set here because temp, a member, is already constructed. Share packages made
    // during a test then land in a folder that goes with the fixture.
    MarketplaceRoad() {
        qputenv("TMPDIR", temp.path().toUtf8());
        view->resize(1200, 900);
        view->show();
    }
    // The destructor body runs before temp is destroyed, so a later test in the same process does
    // not inherit a TMPDIR naming a removed folder.
    ~MarketplaceRoad() override { qunsetenv("TMPDIR"); }
    // The ASSERT returns from this helper, not from the test that called it. Callers therefore
    // check the page pointer themselves after opening a section.
    void open(const QString& section) {
        closeKeyboardSheet();
        QAbstractButton* row = view->findChild<Sidebar*>()->rowButton(section);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
    }
    QString notice() const { return app->state().notice(); }

    QTemporaryDir temp;
};

}  // namespace

// Follows one package all the way round: a clip with media is shared from its row, the zip's path
// is taken from the pasteboard, and that same zip is imported twice into the store that still
// holds the clip.
TEST_F(MarketplaceRoad, ARowShareCopiesThePackageAndTwoImportsRenameTheCodes) {
    signIn();
    const QString png = QDir(temp.path()).filePath("logo.png");
    {
        // The inner scope closes the file, so its bytes are on disk before the share reads it.
        QFile file(png);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n");
    }
    app->db().setClips({Clip{.key = "/logo", .name = "logo", .text = "", .files = {png}}});
    open("My shortcuts");
    auto* shortcuts = page<ShortcutsPage>();
    ASSERT_NE(shortcuts, nullptr);
    QToolButton* share = nullptr;
    // The list fills in the background.
    ASSERT_TRUE(nubo::test::waitFor([&] {
        for (QToolButton* button : shortcuts->findChildren<QToolButton*>())
            if (button->accessibleName() == "Share shortcut and its media logo") share = button;
        return share != nullptr;
    }, 10'000));
    // The click only starts the share. The package is made in the background, which is why the
    // menu is polled for next.
    share->click();
    // The share menu is the one offering "Copy file" (the window holds other menus).
    QAction* copy = nullptr;
    ASSERT_TRUE(nubo::test::waitFor([&] {
        for (QMenu* menu : view->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == "Copy file") copy = action;
        return copy != nullptr;
    }, 10'000));
    EXPECT_EQ(notice(), "Share package ready. Choose a sharing option.");
    copy->trigger();
    auto* pasteboard = static_cast<MemoryPasteboard*>(platform.pasteboard.get());
    ASSERT_TRUE(pasteboard->data && pasteboard->data->hasUrls());
    const QUrl url = pasteboard->data->urls().value(0);
    ASSERT_TRUE(url.isLocalFile());
    const QString zip = url.toLocalFile();
    // The file name joins the clip's name to eight upper-case hexadecimal digits, so it has to be
    // matched by pattern.
    EXPECT_TRUE(QRegularExpression("^Nubo-logo-[0-9A-F]{8}\\.zip$").match(QFileInfo(zip).fileName()).hasMatch());
    const QStringList names = test::zipEntryNames(zip);
    // The top folder's name has a varying part too. It is cut from the first entry, up to the
    // first slash, and the expected paths are checked relative to it.
    const QString top = names.value(0).section('/', 0, 0);
    EXPECT_TRUE(top.startsWith("WexaCollectionShare-"));
    for (const QString& name : {"/collection.json", "/Shortcut-001/shortcut.json", "/Shortcut-001/Media/01-logo.png"})
        EXPECT_TRUE(names.contains(top + name)) << name.toStdString();

    // The store starts with /logo, so the first import becomes /logo-2. The second finds both
    // taken and becomes /logo-3. Imported clips go to the front of the list, hence value(0) below.
    for (const char* expected : {"/logo-2", "/logo-3"}) {
        bool done = false;
        app->sharing().importPackage(zip, [&] { done = true; });
        // The callback writes to a local of this iteration, so the loop must not move on before it
        // has run.
        ASSERT_TRUE(nubo::test::waitFor([&] { return done; }, 10'000));
        EXPECT_EQ(app->db().clips().value(0).key, expected);
        EXPECT_TRUE(QFile::exists(app->db().clips().value(0).files.value(0)));
    }
}

TEST_F(MarketplaceRoad, AddingTheGifPackWritesEightAnimatedGifsAndTheShelfShowsAListing) {
    signIn();
    open("Marketplace");
    auto* marketplace = page<MarketplacePage>();
    ASSERT_NE(marketplace, nullptr);
    QPushButton* add = nullptr;
    // Every pack card has an "Add free collection" button candidate, so the card is picked by its
    // accessible name first and the button inside it second.
    for (QWidget* card : marketplace->findChildren<QWidget*>("pack"))
        if (card->accessibleName() == "GIF Reactions")
            for (QPushButton* button : card->findChildren<QPushButton*>())
                if (button->text() == "Add free collection") add = button;
    ASSERT_NE(add, nullptr);
    add->click();
    // Said once the shortcuts are on disk.
    EXPECT_TRUE(nubo::test::waitFor([&] { return notice() == "Added 8 GIFs shortcuts to your collection."; }))
        << notice().toStdString();
    EXPECT_EQ(app->navigation().section(), "Collections");
    const QDir media(QDir(app->db().dir()).filePath("Attachments"));
    const QStringList gifs = media.entryList({"marketplace-*.gif"});
    ASSERT_EQ(gifs.size(), 8);
    for (const QString& name : gifs) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(QFile::encodeName(media.filePath(name)).constData(), &error);
        ASSERT_NE(gif, nullptr) << name.toStdString();
        // DGifSlurp reads the whole file, and ImageCount covers all frames only after that.
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        EXPECT_EQ(gif->ImageCount, 4) << name.toStdString();
        DGifCloseFile(gif, &error);
    }

    // A listing on the shelf, kept in the profile's listings file.
    app->marketplaceActions().publishMarketplaceCollection("GIFs", "Reaction GIFs", 499);
    // Shown once the file holds it, written in the background.
    ASSERT_TRUE(nubo::test::waitFor([&] { return app->marketplace().listings().size() == 1; }));
    // Adding the pack moved the window to Collections, so the section is opened again and the page
    // pointer is taken afresh.
    open("Marketplace");
    marketplace = page<MarketplacePage>();
    ASSERT_NE(marketplace, nullptr);
    EXPECT_EQ(marketplace->findChildren<QWidget*>("listing").size(), 1);
    EXPECT_TRUE(QFile::exists(QDir(app->db().dir()).filePath(MarketplaceStore::fileName)));
    // An unset variable reads as an empty string, so an ordinary run skips the wait and the
    // screenshot.
    const QString shot = qEnvironmentVariable("NUBO_MARKETPLACE_SHOT");
    if (!shot.isEmpty()) {
        QTest::qWait(300);   // the page lays out on the next turns of the event loop
        page<MarketplacePage>()->grab().save(shot);
    }
}
