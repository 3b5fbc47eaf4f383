/*
 * Lays out the Collections page and turns the workspace's sheet flags into dialogs. The workspace
 * raises a bool member and emits changed; presentSheets finds the first raised flag, makeSheet
 * builds the dialog for it, and the dialog hands its result back through a workspace method.
 * Closing the dialog lowers the flag, which emits changed again and so brings up a sheet still
 * waiting. The page holds no collection data of its own: the sidebar, the content pane and the
 * sheets work on the one workspace.
 */
#include "collections/CollectionLibraryPage.h"

#include "collections/CollectionContentPane.h"
#include "collections/CollectionDefinitionEditor.h"
#include "collections/CollectionRecordEditor.h"
#include "collections/CollectionRenameSheet.h"
#include "collections/CollectionsSidebar.h"
#include "core/DB.h"
#include "shortcuts/sheets/BulkShortcutRenameSheet.h"
#include "shortcuts/sheets/CollectionAssignmentSheet.h"
#include "shortcuts/sheets/CollectionCategoryManagerSheet.h"
#include "ui/RemovalConfirmation.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

namespace nubo {

namespace {

using Workspace = CollectionLibraryWorkspace;

// The sheets in the order the page checks their flags.
constexpr bool Workspace::*sheetFlags[] = {
    &Workspace::showCollectionForm,  &Workspace::showBulkMove,         &Workspace::showBulkRename,
    &Workspace::showBulkDelete,      &Workspace::showCategoryManager,  &Workspace::showRenameCollection,
    &Workspace::showRecordForm,
};

}  // namespace

CollectionLibraryPage::CollectionLibraryPage(DB& db, Defaults& defaults, CollectionLibraryCallbacks callbacks,
                                             QWidget* parent)
    : QWidget(parent), m_workspace(new CollectionLibraryWorkspace(db, defaults, std::move(callbacks), this)) {
    setObjectName(QStringLiteral("collectionLibraryPage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new CollectionsSidebar(*m_workspace, this);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::of(this).css(Theme::Role::Separator)));
    m_content = new CollectionContentPane(*m_workspace, this);
    row->addWidget(m_sidebar);
    row->addWidget(divider);
    row->addWidget(m_content, 1);
    connect(m_workspace, &CollectionLibraryWorkspace::changed, this, &CollectionLibraryPage::presentSheets);
    // Starts the first load last, when both panes exist and the sheet connection is in place.
    m_workspace->refreshCollectionContent();
}

// Runs on each changed signal, so it does nothing when no flag is raised. With showBulkMove and
// showRecordForm both raised, the move sheet opens first because it stands earlier in sheetFlags.
void CollectionLibraryPage::presentSheets() {
    if (m_sheet) return;   // one sheet at a time; the next follows when it closes
    for (bool Workspace::*flag : sheetFlags) {
        if (!(m_workspace->*flag)) continue;
        m_sheet = makeSheet(flag);
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_sheet, &QDialog::finished, this, [this, flag] {
            // m_sheet has to be cleared before the flag is lowered: present() emits changed, which
            // re-enters presentSheets, and a sheet still recorded there would make it return early
            // and leave a waiting one unopened.
            m_sheet = nullptr;
            m_workspace->present(flag, false);
        });
        // open() returns at once, unlike exec(), so the code that emitted changed is not held up
        // while the sheet is shown.
        m_sheet->open();
        return;
    }
}

QDialog* CollectionLibraryPage::makeSheet(bool Workspace::*flag) {
    Workspace& w = *m_workspace;
    DB& db = w.db();
    if (flag == &Workspace::showCollectionForm)
        return new CollectionDefinitionEditor(db.collections(), w.callbacks().onOpenCollectionBuilder,
                                              [&w](const CollectionDefinition& d) { w.saveDefinition(d); }, w.defaults(), this);
    if (flag == &Workspace::showBulkMove) {
        // Only picks the wording; applyBulkCollectionChange reads the mode again when the names
        // come back.
        const bool move = w.bulkAssignmentMode == Workspace::moveMode;
        return new CollectionAssignmentSheet(
            db.collections(), db.hiddenCollections(),
            move ? QStringLiteral("Move selected shortcuts") : QStringLiteral("Add selected shortcuts to collections"),
            move ? QStringLiteral("Move shortcuts") : QStringLiteral("Add to collections"),
            [&w](const QStringList& names) { w.applyBulkCollectionChange(names); }, this);
    }
    if (flag == &Workspace::showBulkRename) {
        return new BulkShortcutRenameSheet(w.selectedShortcuts(), db.clips(),
                                           [&w](const BulkRenameResult& result) { w.applyBulkRename(result); }, this);
    }
    if (flag == &Workspace::showBulkDelete) {
        auto* confirm = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete selected shortcuts?"),
                                        QStringLiteral("Delete selected shortcuts?"), QMessageBox::NoButton, this);
        confirm->setWindowModality(Qt::WindowModal);
        QPushButton* remove = addRemovalAnswers(confirm, w.bulkDeleteLabel());
        connect(remove, &QPushButton::clicked, &w, [&w] { w.deleteSelectedShortcuts(); });
        return confirm;
    }
    if (flag == &Workspace::showCategoryManager)
        return new CollectionCategoryManagerSheet(
            db.collections(), db.collectionDefinitions(),
            [&w](const QList<CollectionDefinition>& definitions) { w.saveCategoryDefinitions(definitions); }, w.defaults(),
            this);
    if (flag == &Workspace::showRenameCollection) {
        // Copied now, so the rename applies to the collection the sheet was opened for even if the
        // selection moves meanwhile.
        const QString from = w.selected();
        return new CollectionRenameSheet(from, db.collections(),
                                         [&w, from](const QString& to) { w.renameCollection(from, to); }, this);
    }
    // What is left is showRecordForm; a new entry in sheetFlags needs its own branch above, or it
    // would open the record editor. addRecord leaves editingRecord empty, editRecord fills it.
    return new CollectionRecordEditor(w.recordEditorDefinition(), w.editingRecord, db.collectionRecords(),
                                      [&w](const CollectionRecord& record) { w.saveRecord(record); }, this);
}

}  // namespace nubo
