// The Collections page in the real application: a collection is created, a
// record is added whose alias then expands in another application, and a
// rename carries the shortcuts and records along. The page's controls are
// found in a twin of the window laid out here (the same code at the same
// size, never shown on screen) and clicked where the application draws them.
#include "collections/CollectionDefinitionEditor.h"
#include "collections/CollectionLibraryPage.h"
#include "collections/CollectionRecordEditor.h"
#include "collections/CollectionRenameSheet.h"
#include "core/CollectionDefinition.h"
#include "core/CollectionRecord.h"
#include "core/ProfileActivation.h"
#include "support/DesktopTarget.h"
#include "support/NuboApp.h"
#include "support/PickerWindow.h"
#include "support/WindowTwin.h"
#include "trigger/ShortcutExpansion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace nubo;
using namespace nubo::e2e;
using namespace nubo::test;

namespace {

// Clicks the button `name` of the real sheet where `twin`, the same sheet
// laid out here at the real one's size, has it.
bool clickSheetButton(quint64 sheet, QDialog& twin, const QString& name) {
    twin.setAttribute(Qt::WA_DontShowOnScreen);
    twin.setFixedHeight(PickerWindow::size(sheet).height());
    twin.show();
    QCoreApplication::processEvents();
    const QAbstractButton* button = namedButton(&twin, name);
    return button && PickerWindow::click(sheet, centreIn(button));
}

// Clicks `at` in the application's window and waits until the sheet titled
// `title` has the keyboard; 0 when it does not come.
quint64 openSheet(const NuboApp& app, QPoint at, const QString& title) {
    if (at.isNull() || !PickerWindow::click(app.window(), at)) return 0;
    const quint64 sheet = findWindowByTitle(title, 8000, /*onlyVisible=*/true);
    return sheet && activateWindow(sheet) ? sheet : 0;
}

QJsonArray jsonArray(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
}

QString profileFile(const QString& name) { return NuboApp::dataFolder() + "/Profiles/" + wexaProfileSlug("ann") + "/" + name; }

std::optional<CollectionRecord> storedRecord(const QString& name) {
    for (const QJsonValue& value : jsonArray(profileFile("collection-records.json"))) {
        auto record = collectionRecordFromJson(value.toObject());
        if (record.ok() && record->name == name) return std::move(record).value();
    }
    return std::nullopt;
}

}  // namespace

TEST(CollectionsE2E, ACollectionAndItsRecordAreMadeOnThePageExpandAndKeepTheirPlaceThroughARename) {
    ASSERT_TRUE(NuboApp::seedShortcuts("ann", {Clip{.key = "/client-hello", .name = "Hello client", .text = "Hello",
                                                    .group = "Clients"}}));
    NuboApp app;
    ASSERT_TRUE(app.startSignedIn("ann", largeWindow));
    ASSERT_EQ(PickerWindow::size(app.window()), largeWindow);

    WindowTwin twin(largeWindow);
    twin.open("Collections");
    ASSERT_NE(twin.page<CollectionLibraryPage>(), nullptr);
    const auto settle = [&] {
        WindowTwin::settle();
        waitUntil([&] { return !twin.page<CollectionLibraryPage>()->workspace().collectionLoading(); });
    };
    ASSERT_TRUE(app.focusWindow());
    ASSERT_TRUE(PickerWindow::click(app.window(), twin.sectionRow("Collections")));
    QTest::qWait(nubo::test::scaledMs(500));

    // 1. "Create a collection", the name "Clients", "Create collection".
    const quint64 definitionSheet =
        openSheet(app, twin.control<CollectionLibraryPage>("Create a collection"), "Create a collection");
    ASSERT_NE(definitionSheet, 0u) << "no collection sheet";
    ASSERT_TRUE(NuboApp::type("Clients"));
    {
        Defaults defaults;
        CollectionDefinitionEditor twinSheet({}, {}, {}, defaults);
        ASSERT_TRUE(clickSheetButton(definitionSheet, twinSheet, "primaryButton"));
    }
    std::optional<CollectionDefinition> clients;
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonValue& value : jsonArray(profileFile("collection-definitions.json"))) {
            auto definition = collectionDefinitionFromJson(value.toObject());
            if (definition.ok() && definition->name == "Clients") clients = std::move(definition).value();
        }
        return clients.has_value();
    }, 8000)) << "no Clients definition";
    QStringList fields;
    for (const CollectionFieldDefinition& field : clients->fields) fields << field.name;
    EXPECT_EQ(fields, (QStringList{"Name", "Address", "Email", "Phone"}));

    // 2. "Records", "Add record": "Acme" with the alias "/AST ".
    twin.page<CollectionLibraryPage>()->workspace().saveDefinition(*clients);   // the twin follows: Clients is shown
    settle();
    ASSERT_TRUE(PickerWindow::click(app.window(), twin.control<CollectionLibraryPage>("Records")));
    twin.page<CollectionLibraryPage>()->workspace().setMode(CollectionLibraryWorkspace::recordsMode);
    settle();
    QTest::qWait(nubo::test::scaledMs(300));
    const quint64 recordSheet = openSheet(app, twin.control<CollectionLibraryPage>("Add record"), "Add a record");
    ASSERT_NE(recordSheet, 0u) << "no record sheet";
    ASSERT_TRUE(NuboApp::type("Acme") && NuboApp::key("Tab") && NuboApp::type("/AST "));
    {
        CollectionRecordEditor twinSheet(*clients, std::nullopt, {}, {});
        ASSERT_TRUE(clickSheetButton(recordSheet, twinSheet, "Save record"));
    }
    std::optional<CollectionRecord> acme;
    ASSERT_TRUE(waitUntil([&] { return (acme = storedRecord("Acme")).has_value(); }, 8000)) << "no Acme record";
    EXPECT_EQ(acme->alias, "ast");
    EXPECT_EQ(acme->collection, "Clients");

    // 3. "\ast" and a Space in another application become the record's text
    // (the ending Space goes with the code, unlike after a saved shortcut).
    {
        DesktopTarget target(QStringLiteral("Collections target"));
        ASSERT_TRUE(target.start());
        ASSERT_TRUE(target.focus() && NuboApp::type("\\ast "));
        const QString expected = ShortcutExpansion::recordClip(*acme).text;
        EXPECT_TRUE(target.waitForText(expected, 8000))
            << QJsonDocument(QJsonArray{target.text(), expected}).toJson().toStdString();
    }

    // 4. "Rename collection" to "Customers 2": shortcuts and records follow.
    ASSERT_TRUE(app.focusWindow());
    const quint64 renameSheet = openSheet(app, twin.control<CollectionLibraryPage>("Rename collection"), "Rename collection");
    ASSERT_NE(renameSheet, 0u) << "no rename sheet";
    ASSERT_TRUE(NuboApp::key("ctrl+a") && NuboApp::type("Customers 2"));
    {
        CollectionRenameSheet twinSheet("Clients", {}, {});
        ASSERT_TRUE(clickSheetButton(renameSheet, twinSheet, "Save name"));
    }
    EXPECT_TRUE(waitUntil([] {
        const auto record = storedRecord("Acme");
        return record && record->collection == "Customers 2";
    }, 8000)) << "the record kept its old collection";
    EXPECT_TRUE(waitUntil([] {
        const QJsonArray clips = jsonArray(NuboApp::profileClipsFile(wexaProfileSlug("ann")));
        return std::any_of(clips.begin(), clips.end(), [](const QJsonValue& clip) {
            return clip["key"] == "/client-hello" && clip["group"] == "Customers 2";
        });
    }, 8000)) << "the shortcut kept its old collection";
}
