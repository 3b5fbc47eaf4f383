/*
 * Describes the media section to the sidebar and connects its page of media cards. Requests from
 * the page go to the transfer actions, the editor, the sheets and the sharing object. The shortcut
 * list and the selection come from AppContext and are the same objects the library and live pages
 * get.
 */
#include "app/sections/SoundMediaSection.h"

#include "app/AppContext.h"
#include "app/pages/MediaWorkspacePage.h"
#include "marketplace/ShortcutSharing.h"
#include "shortcuts/editor/ShortcutEditorHost.h"
#include "shortcuts/sheets/ShortcutSheetsHost.h"
#include "transfer/TransferActions.h"

namespace nubo {

// The name is taken from the page's mediaGroup constant, which makes the group name the navigation
// key as well.
SectionInfo SoundMediaSection::info() const {
    return {MediaWorkspacePage::mediaGroup, QStringLiteral("waveform"),
            SectionHero{QStringLiteral("ALL YOUR MEDIA"), QStringLiteral("Sound & Media"),
                        QStringLiteral("Your images, audio, video, and files—ready to use in a shortcut."),
                        QStringLiteral("waveform"), QColor::fromRgbF(0.73f, 0.25f, 0.51f),
                        QColor::fromRgbF(0.94f, 0.43f, 0.37f)}};
}

QWidget* SoundMediaSection::createPage(AppContext& app, QWidget* parent) {
    // Unlike the library and live pages, this one is given no pasteboard.
    auto* page = new MediaWorkspacePage(app.shortcutList(), app.selection(), parent);
    QObject::connect(page, &MediaWorkspacePage::bulkMediaRequested, &app.transfer(), &TransferActions::openBulkMedia);
    ShortcutEditorHost* editor = &app.editor();
    QObject::connect(page, &MediaWorkspacePage::newShortcutRequested, editor, &ShortcutEditorHost::newShortcut);
    // The editor starts from the card's own primary collection.
    QObject::connect(page, &MediaWorkspacePage::editRequested, editor, &ShortcutEditorHost::editShortcutInGroup);
    ShortcutSheetsHost* sheets = &app.sheets();
    QObject::connect(page, &MediaWorkspacePage::renameSelectedRequested, sheets, &ShortcutSheetsHost::openBulkRename);
    QObject::connect(page, &MediaWorkspacePage::moveSelectedRequested, sheets, &ShortcutSheetsHost::openMoveSelected);
    QObject::connect(page, &MediaWorkspacePage::shareSelectedRequested, &app.sharing(),
                     &ShortcutSharing::shareSelectedShortcuts);
    return page;
}

}  // namespace nubo
