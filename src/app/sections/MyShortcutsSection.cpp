/*
 * Describes the shortcut library to the sidebar and wires its page to the rest of the application.
 * The page asks for work through signals, and createPage sends them to four receivers from
 * AppContext: the editor, the transfer actions, the sheets and the sharing object. The shortcut
 * list and selection are the same ones the live and media pages get. Since the page is the sender,
 * its deletion ends the connections.
 */
#include "app/sections/MyShortcutsSection.h"

#include "app/AppContext.h"
#include "marketplace/ShortcutSharing.h"
#include "platform/PlatformServices.h"
#include "shortcuts/dashboard/ShortcutsPage.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/sheets/ShortcutSheetsHost.h"
#include "transfer/TransferActions.h"

namespace nubo {

// The hero passes no colours, so SectionHero's defaults apply.
SectionInfo MyShortcutsSection::info() const {
    return {QStringLiteral("My shortcuts"), QStringLiteral("square.grid.2x2"),
            SectionHero{QStringLiteral("YOUR PERSONAL AI NUBO"), QStringLiteral("Your words, ready when you are."),
                        QStringLiteral("Type a shortcut or search your saved phrases."),
                        QStringLiteral("sparkles.rectangle.stack.fill")}};
}

QWidget* MyShortcutsSection::createPage(AppContext& app, QWidget* parent) {
    // The pasteboard goes in as a plain pointer; the smart pointer in the platform services keeps
    // ownership, so it must outlive the page.
    auto* page = new ShortcutsPage(app.shortcutList(), app.selection(), app.platform().pasteboard.get(), parent);
    ShortcutEditorHost* editor = &app.editor();
    // Connections by member pointer are checked when compiling: a signal and slot whose arguments
    // no longer fit break the build.
    QObject::connect(page, &ShortcutsPage::newShortcutRequested, editor, &ShortcutEditorHost::newShortcut);
    QObject::connect(page, &ShortcutsPage::editRequested, editor, &ShortcutEditorHost::editShortcut);
    QObject::connect(page, &ShortcutsPage::deleteRequested, editor, &ShortcutEditorHost::askToDelete);
    TransferActions* transfer = &app.transfer();
    QObject::connect(page, &ShortcutsPage::importCSVRequested, transfer, &TransferActions::importCSV);
    QObject::connect(page, &ShortcutsPage::exportCSVRequested, transfer, &TransferActions::exportCSV);
    QObject::connect(page, &ShortcutsPage::pasteManyRequested, transfer, &TransferActions::openBulkImport);
    QObject::connect(page, &ShortcutsPage::bulkMediaRequested, transfer, &TransferActions::openBulkMedia);
    ShortcutSheetsHost* sheets = &app.sheets();
    QObject::connect(page, &ShortcutsPage::renameSelectedRequested, sheets, &ShortcutSheetsHost::openBulkRename);
    QObject::connect(page, &ShortcutsPage::moveSelectedRequested, sheets, &ShortcutSheetsHost::openMoveSelected);
    ShortcutSharing* sharing = &app.sharing();
    QObject::connect(page, &ShortcutsPage::importSharedRequested, sharing, &ShortcutSharing::importSharedShortcut);
    QObject::connect(page, &ShortcutsPage::shareRequested, sharing, &ShortcutSharing::shareShortcuts);
    QObject::connect(page, &ShortcutsPage::shareSelectedRequested, sharing, &ShortcutSharing::shareSelectedShortcuts);
    return page;
}

}  // namespace nubo
