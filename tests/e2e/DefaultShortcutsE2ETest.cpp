// A first start with the real application: the first sign-in brings the
// default shortcuts, and they work from another application at once.
#include "core/DefaultShortcuts.h"
#include "core/ProfileActivation.h"
#include "core/TriggerGrammar.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// Reads the codes from the profile's clips file on each call. A file that can't be opened yet
// gives an empty list, so a caller can poll this from before the first write.
QStringList storedCodes(const QString& slug) {
    QFile file(NuboApp::profileClipsFile(slug));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList codes;
    for (const QJsonValue& clip : QJsonDocument::fromJson(file.readAll()).array())
        codes << clip.toObject().value("key").toString();
    return codes;
}

// Builds the expected codes from the core tables, each row's stem with a slash in front and joined
// to its collection by collectionTrigger, then adds the one launch code.
QStringList defaultCodes() {
    using namespace defaultShortcuts;
    QStringList codes;
    for (const DefaultLink& row : websites()) codes << collectionTrigger("/" + row.stem, websitesCollection);
    for (const DefaultLink& row : assistants()) codes << collectionTrigger("/" + row.stem, assistantsCollection);
    for (const DefaultPortrait& row : portraits()) codes << collectionTrigger("/" + row.stem, portraitsCollection);
    return codes << ownLaunchCode;
}

}  // namespace

TEST(DefaultShortcutsE2E, TheFirstSignInAddsTheDefaultsAndTheirCodesWorkInAnotherApplication) {
    NuboApp app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    const QString slug = wexaProfileSlug("ann");
    ASSERT_TRUE(NuboApp::waitForProfile(slug));
    const QStringList expected = defaultCodes();
    // The expected list comes from the tables themselves, so a row lost there would go unnoticed
    // below; the fixed count catches it.
    ASSERT_EQ(expected.size(), 32);
    // Asks only that each default is present, so order and further shortcuts don't matter.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList stored = storedCodes(slug);
        return std::all_of(expected.cbegin(), expected.cend(), [&](const QString& c) { return stored.contains(c); });
    }, 10000)) << storedCodes(slug).join(' ').toStdString();

    // "\nubo" removes itself from the other window and brings this application forward.
    DesktopTarget target{QStringLiteral("Defaults target")};
    ASSERT_TRUE(target.start());
    ASSERT_TRUE(target.focus() && NuboApp::type("Hi \\nubo"));
    ASSERT_TRUE(target.waitForText("Hi \\nubo", 8000)) << target.text().toStdString();
    // The space is sent apart from the code: the wait before it shows the whole code arrived, and
    // only then is the code ended.
    ASSERT_TRUE(NuboApp::key("space"));
    // The blank typed before the code stays, while the code and the space that ended it are gone.
    EXPECT_TRUE(target.waitForText("Hi ", 8000)) << target.text().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        QString active;
        return xdotool({"getactivewindow"}, &active) && active.toULongLong() == app.window();
    }, 8000));
}
