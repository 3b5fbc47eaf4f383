// Shortcut packages and the marketplace in the real application: a row's
// Share copies the package file to the clipboard, "Import shared…" of it twice
// gives the code two new forms, and "Add free collection" of the GIF pack
// writes its animated GIFs into the profile.
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/TestFiles.h"
#include "support/ZipFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gif_lib.h>
#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

QString profileFolder() { return NuboApp::dataFolder() + "/Profiles/" + wexaProfileSlug("ann"); }

QStringList storedKeys() {
    QFile file(NuboApp::profileClipsFile(wexaProfileSlug("ann")));
    QStringList keys;
    if (file.open(QIODevice::ReadOnly))
        for (const QJsonValue& clip : QJsonDocument::fromJson(file.readAll()).array()) keys << clip["key"].toString();
    return keys;
}

// The file:// address on the desktop's clipboard, as another application reads it.
QString clipboardUri() {
    QString out;
    runTool("xclip", {"-selection", "clipboard", "-o", "-t", "text/uri-list"}, &out);
    return out.section('\n', 0, 0).trimmed();
}

}  // namespace

TEST(MarketplaceE2E, ASharedPackageIsCopiedImportedTwiceAndTheGifPackInstalls) {
    QTemporaryDir media;
    const QString png = QDir(media.path()).filePath("logo.png");
    writeFile(png, "\x89PNG\r\n\x1a\n");
    const Clip logo{.key = "/logo", .name = "logo", .text = "", .files = {png}};
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", {logo}));
    AccessibleTree::enableForChildren();
    AccessibleTree tree;
    ASSERT_TRUE(tree.connected());
    NuboApp app;
    ASSERT_TRUE(app.startSignedIn("ann", largeWindow));

    // The row's Share, then "Copy file" in the share menu (its third entry).
    // The search leaves one row on screen, so its Share is the only one.
    const QString share = QStringLiteral("Share shortcut and its media logo");
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("My shortcuts")); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("Search your shortcuts"), QStringLiteral("text")); },
                          10000));
    ASSERT_TRUE(NuboApp::type(QStringLiteral("logo")));
    ASSERT_TRUE(waitUntil([&] { return tree.countShown(share) == 1; }, 10000));
    ASSERT_TRUE(tree.clickShown(share));
    // The package is written in the background, then the menu opens.
    ASSERT_TRUE(waitUntil([&] { return app.menuShown(); }, 10000)) << "no share menu";
    ASSERT_TRUE(NuboApp::key("Down") && NuboApp::key("Down") && NuboApp::key("Down") && NuboApp::key("Return"));
    QString uri;
    ASSERT_TRUE(waitUntil([&] { return (uri = clipboardUri()).startsWith("file://"); }, 8000)) << uri.toStdString();
    const QString zip = QUrl(uri).toLocalFile();
    const auto removeZip = qScopeGuard([&] { QFile::remove(zip); });   // written to the shared temporary folder
    EXPECT_TRUE(QRegularExpression("^Nubo-logo-[0-9A-F]{8}\\.zip$").match(QFileInfo(zip).fileName()).hasMatch())
        << zip.toStdString();
    const QStringList names = zipEntryNames(zip);
    const QString top = names.value(0).section('/', 0, 0);
    EXPECT_TRUE(top.startsWith("WexaCollectionShare-")) << top.toStdString();
    for (const QString& name : {QString("/collection.json"), QString("/Shortcut-001/shortcut.json"),
                                QString("/Shortcut-001/Media/01-logo.png")})
        EXPECT_TRUE(names.contains(top + name)) << name.toStdString();

    // "Import shared…" of that file, twice.
    for (const char* expected : {"/logo-2", "/logo-3"}) {
        ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("Import shared…")); }, 10000));
        const quint64 dialog =
            findWindowByTitle("Choose a Nubo shortcut or collection package (.zip).", 8000, /*onlyVisible=*/true);
        ASSERT_NE(dialog, 0u) << "no file dialog";
        ASSERT_TRUE(activateWindow(dialog));
        QTest::qWait(nubo::test::scaledMs(300));
        ASSERT_TRUE(NuboApp::key("ctrl+a") && NuboApp::type(zip));
        const auto imported = [&] { return storedKeys().contains(expected); };
        for (int attempt = 0; attempt < 3 && !imported(); ++attempt) {   // a first Return may only complete the name
            NuboApp::key("Return");
            waitUntil(imported, 3000);
        }
        ASSERT_TRUE(imported()) << expected << ": " << storedKeys().join(' ').toStdString();
    }

    // "Add free collection" on "GIF Reactions".
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("Marketplace")); }, 10000));
    ASSERT_TRUE(waitUntil([&] {
        return tree.clickAt(tree.findShownIn(QStringLiteral("GIF Reactions"), QStringLiteral("Add free collection")));
    }, 10000));
    const QDir attachments(profileFolder() + "/Attachments");
    ASSERT_TRUE(waitUntil([&] { return attachments.entryList({"marketplace-*.gif"}).size() == 8; }, 10000))
        << attachments.entryList().join(' ').toStdString();
    for (const QString& name : attachments.entryList({"marketplace-*.gif"})) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(QFile::encodeName(attachments.filePath(name)).constData(), &error);
        ASSERT_NE(gif, nullptr) << name.toStdString();
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        EXPECT_EQ(gif->ImageCount, 4) << name.toStdString();
        DGifCloseFile(gif, &error);
    }
}
