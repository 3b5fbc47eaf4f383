/*
 * Describes the live-values section to the sidebar and builds its page on request. The page works
 * on the shortcut list and selection that AppContext also gives to the library and media pages. It
 * asks for work through signals, and createPage connects those to the editor, the sheets and the
 * sharing object, which are taken from AppContext too. Qt drops the connections when the page is
 * deleted, so the next visit starts with a single new set.
 */
#include "app/sections/LiveDynamicSection.h"

#include "app/AppContext.h"
#include "app/pages/LiveWorkspacePage.h"
#include "marketplace/ShortcutSharing.h"
#include "platform/PlatformServices.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/sheets/ShortcutSheetsHost.h"

namespace nubo {

// The name is the page's own liveGroup constant, so the navigation key and the group cannot drift
// apart.
SectionInfo LiveDynamicSection::info() const {
    return {LiveWorkspacePage::liveGroup, QStringLiteral("clock"),
            SectionHero{QStringLiteral("ALWAYS UP TO DATE"), QStringLiteral("Live & Dynamic"),
                        QStringLiteral("Useful values that update when you expand a shortcut."),
                        QStringLiteral("waveform.path"), QColor::fromRgbF(0.19f, 0.43f, 0.75f),
                        QColor::fromRgbF(0.39f, 0.27f, 0.83f)}};
}

QWidget* LiveDynamicSection::createPage(AppContext& app, QWidget* parent) {
    auto* page = new LiveWorkspacePage(app.shortcutList(), app.selection(), app.platform().pasteboard.get(), parent);
    ShortcutEditorHost* editor = &app.editor();
    QObject::connect(page, &LiveWorkspacePage::newShortcutRequested, editor, &ShortcutEditorHost::newShortcut);
    QObject::connect(page, &LiveWorkspacePage::editRequested, editor, &ShortcutEditorHost::editShortcut);
    QObject::connect(page, &LiveWorkspacePage::deleteRequested, editor, &ShortcutEditorHost::askToDelete);
    ShortcutSheetsHost* sheets = &app.sheets();
    QObject::connect(page, &LiveWorkspacePage::renameSelectedRequested, sheets, &ShortcutSheetsHost::openBulkRename);
    QObject::connect(page, &LiveWorkspacePage::moveSelectedRequested, sheets, &ShortcutSheetsHost::openMoveSelected);
    ShortcutSharing* sharing = &app.sharing();
    QObject::connect(page, &LiveWorkspacePage::shareRequested, sharing, &ShortcutSharing::shareShortcuts);
    QObject::connect(page, &LiveWorkspacePage::shareSelectedRequested, sharing,
                     &ShortcutSharing::shareSelectedShortcuts);
    return page;
}

}  // namespace nubo
