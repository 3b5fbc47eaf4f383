#pragma once

#include "shortcuts/sheets/BulkRenameModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace nubo {

class DB;
class ShortcutSelection;

// The main window's side of the collection and rename sheets: what each sheet
// is opened with, and storing what it hands back. The handlers are public so
// tests reach them without a window; with a dialog parent the host also
// presents the sheets.
class ShortcutSheetsHost : public QObject {
    Q_OBJECT
public:
    static inline const QString moveTitle = QStringLiteral("Move selected shortcuts");
    static inline const QString moveActionTitle = QStringLiteral("Move to selected collections");

    ShortcutSheetsHost(DB& db, ShortcutSelection& selection, QObject* parent = nullptr);

    void setDialogParent(QWidget* parent);

    // Writes each new code and name into the stored shortcut with that id, then ends the selection.
    void applyRename(const BulkRenameResult& result);
    // The collection manager's two results, in the order the sheet calls them.
    void saveCollections(const QStringList& names);
    void saveHidden(const QStringList& names);

public slots:
    void openBulkRename();
    void openMoveSelected();
    void openCollectionManager();
    void openCategoryManager();

signals:
    void notice(const QString& text);
    // After each save, so a list filtered by a deleted or hidden collection lets go of it.
    void collectionsSaved(const QStringList& names);
    void hiddenCollectionsSaved();

private:
    DB& m_db;
    ShortcutSelection& m_selection;
    QPointer<QWidget> m_dialogParent;
};

}  // namespace nubo
