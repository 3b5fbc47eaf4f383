#pragma once

#include "shortcuts/list/ShortcutRow.h"
#include "shortcuts/list/ShortcutSelection.h"
#include "trigger/ClipboardContent.h"
#include "ui/SheetLook.h"

#include <QVBoxLayout>

namespace nubo {

class Pasteboard;

// Shows `clips` as the rows of `layout`, in place of the rows it had (those go
// later: a row's own click can lead here). Selection and copy are handled
// here; share, edit and delete go out through the page's own signals.
template <typename Page>
void showShortcutRows(Page* page, QVBoxLayout* layout, const QList<Clip>& clips, ShortcutSelection& selection,
                      RowThumbnailCache* thumbnails, Pasteboard* pasteboard) {
    clearRows(layout);
    const bool selecting = selection.selectingShortcuts();
    for (const Clip& clip : clips) {
        auto* row = new ShortcutRow(clip, selecting, selection.isSelected(clip.id), thumbnails, layout->parentWidget());
        QObject::connect(row, &ShortcutRow::toggleSelectionRequested, &selection, &ShortcutSelection::toggleSelection);
        QObject::connect(row, &ShortcutRow::copyRequested, page, [pasteboard](const Clip& c) {
            if (pasteboard) ClipboardContent::copyText(*pasteboard, c);
        });
        QObject::connect(row, &ShortcutRow::shareRequested, page,
                         [page](const Clip& c) { emit page->shareRequested({c}, c.name); });
        QObject::connect(row, &ShortcutRow::editRequested, page, &Page::editRequested);
        QObject::connect(row, &ShortcutRow::deleteRequested, page, &Page::deleteRequested);
        layout->addWidget(row);
    }
}

}  // namespace nubo
