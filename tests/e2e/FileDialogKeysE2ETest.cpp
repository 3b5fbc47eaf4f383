// A keyboard user's file dialog in the real application: "Import CSV…" opened
// by Space several times in a row, a file's path typed into the desktop's file
// dialog (its completer popup opening on the way) and Return. Each time the
// file is taken and the window takes keys again, the keyboard back on the
// button that opened the dialog, as a screen reader reading the focus sees it.
#include "core/ProfileActivation.h"
#include "support/AccessibleTree.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

TEST(FileDialogKeysE2E, AfterEachImportByKeysTheWindowTakesKeysWithTheKeyboardOnTheOpener) {
    QTemporaryDir files;
    AccessibleTree::enableForChildren();
    AccessibleTree tree;
    ASSERT_TRUE(tree.connected());
    NuboApp app;
    ASSERT_TRUE(app.startSignedIn("ann", {920, 660}));
    ASSERT_TRUE(waitUntil([&] { return tree.clickShown(QStringLiteral("My shortcuts")); }, 10000));
    std::optional<AccessibleTree::Node> opener;
    ASSERT_TRUE(waitUntil([&] { return (opener = tree.findShown(QStringLiteral("Import CSV…"))).has_value(); }, 10000));
    // The program's windows, as the screen reader lists them.
    QList<AccessibleTree::Node> windows;
    for (const AccessibleTree::Node& node : tree.nodes())
        if (node.service == opener->service && node.depth == 1) windows << node;
    ASSERT_FALSE(windows.isEmpty());
    ASSERT_TRUE(tree.grabFocus(*opener));
    const auto keysOnTheOpener = [&] {
        const bool active = std::any_of(windows.cbegin(), windows.cend(), [&](const AccessibleTree::Node& window) {
            return tree.inState(window, AccessibleTree::activeState);
        });
        return active && tree.inState(*opener, AccessibleTree::focusedState);
    };
    ASSERT_TRUE(waitUntil(keysOnTheOpener, 5000));

    for (int round = 1; round <= 3; ++round) {
        const QString code = QStringLiteral("/dialogkeys%1").arg(round);
        const QString csv = QDir(files.path()).filePath(QStringLiteral("rows%1.csv").arg(round));
        writeFile(csv, QStringLiteral("shortcut,expansion,name,collection,media URLs\n\"%1\",\"From the dialog\","
                                      "\"Dialog keys\",\"Personal\",\"\"\n").arg(code).toUtf8());
        ASSERT_TRUE(NuboApp::key(QStringLiteral("space")));
        ASSERT_TRUE(chooseFiles(QStringLiteral("Import CSV"), {csv})) << "round " << round << ": the dialog stayed open";
        EXPECT_TRUE(waitUntil([&] { return NuboApp::profileClipsText(wexaProfileSlug("ann")).contains(code); }, 10000))
            << "round " << round << ": the file was not taken";
        ASSERT_TRUE(waitUntil(keysOnTheOpener, 5000))
            << "round " << round << ": the window takes no keys, or the keyboard is not on \"Import CSV…\"";
    }
}
