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

const QSize windowSize(1400, 860);

// Where the named button of a sheet sits, from the same sheet laid out here at the real one's size.
QPoint sheetButton(QDialog& sheet, const QString& name, QSize size) {
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    sheet.setFixedHeight(size.height());
    sheet.show();
    QCoreApplication::processEvents();
    QAbstractButton* b = namedButton(&sheet, name);
    return b ? centreIn(b) : QPoint();
}

quint64 sheetWindow(const QString& title) { return findWindowByTitle(title, 8000, /*onlyVisible=*/true); }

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
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(xdotool({"windowsize", QString::number(app.window()), QString::number(windowSize.width()),
                         QString::number(windowSize.height())}));
    ASSERT_TRUE(app.registerAccount("ann", "correct horse"));
    ASSERT_TRUE(NuboApp::waitForProfile(wexaProfileSlug("ann")));
    QTest::qWait(500);
    NuboApp::key("Escape");   // the keyboard sheet, if it greets the first sign-in
    ASSERT_EQ(PickerWindow::size(app.window()), windowSize);

    WindowTwin twin(windowSize);
    twin.open("Collections");
    ASSERT_NE(twin.page<CollectionLibraryPage>(), nullptr);
    const auto settle = [&] {
        WindowTwin::settle();
        waitUntil([&] { return !twin.page<CollectionLibraryPage>()->workspace().collectionLoading(); });
    };
    ASSERT_TRUE(app.focusWindow());
    ASSERT_TRUE(PickerWindow::click(app.window(), twin.sectionRow("Collections")));
    QTest::qWait(500);

    // 1. "Create a collection", the name "Clients", "Create collection".
    const QPoint create = twin.control<CollectionLibraryPage>("Create a collection");
    ASSERT_FALSE(create.isNull());
    ASSERT_TRUE(PickerWindow::click(app.window(), create));
    const quint64 definitionSheet = sheetWindow("Create a collection");
    ASSERT_NE(definitionSheet, 0u) << "no collection sheet";
    ASSERT_TRUE(activateWindow(definitionSheet));
    ASSERT_TRUE(NuboApp::type("Clients"));
    {
        Defaults defaults;
        CollectionDefinitionEditor twinSheet({}, {}, {}, defaults);
        const QPoint primary = sheetButton(twinSheet, "primaryButton", PickerWindow::size(definitionSheet));
        ASSERT_FALSE(primary.isNull());
        ASSERT_TRUE(PickerWindow::click(definitionSheet, primary));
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
    const QPoint addRecord = twin.control<CollectionLibraryPage>("Add record");
    ASSERT_FALSE(addRecord.isNull());
    QTest::qWait(300);
    ASSERT_TRUE(PickerWindow::click(app.window(), addRecord));
    const quint64 recordSheet = sheetWindow("Add a record");
    ASSERT_NE(recordSheet, 0u) << "no record sheet";
    ASSERT_TRUE(activateWindow(recordSheet));
    ASSERT_TRUE(NuboApp::type("Acme") && NuboApp::key("Tab") && NuboApp::type("/AST "));
    {
        CollectionRecordEditor twinSheet(*clients, std::nullopt, {}, {});
        const QPoint save = sheetButton(twinSheet, "Save record", PickerWindow::size(recordSheet));
        ASSERT_FALSE(save.isNull());
        ASSERT_TRUE(PickerWindow::click(recordSheet, save));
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
    const QPoint rename = twin.control<CollectionLibraryPage>("Rename collection");
    ASSERT_FALSE(rename.isNull());
    ASSERT_TRUE(PickerWindow::click(app.window(), rename));
    const quint64 renameSheet = sheetWindow("Rename collection");
    ASSERT_NE(renameSheet, 0u) << "no rename sheet";
    ASSERT_TRUE(activateWindow(renameSheet));
    ASSERT_TRUE(NuboApp::key("ctrl+a") && NuboApp::type("Customers 2"));
    {
        CollectionRenameSheet twinSheet("Clients", {}, {});
        const QPoint save = sheetButton(twinSheet, "Save name", PickerWindow::size(renameSheet));
        ASSERT_FALSE(save.isNull());
        ASSERT_TRUE(PickerWindow::click(renameSheet, save));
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
