#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace nubo {

class BulkSheetModel;

// The "Add shortcuts in bulk" sheet: shows a BulkSheetModel and forwards the
// user's edits to it; closes itself when the import has returned.
class BulkSheet : public QDialog {
    Q_OBJECT
public:
    explicit BulkSheet(BulkSheetModel& model, QWidget* parent = nullptr);

    // Escape and Cancel do nothing while the import runs; the sheet closes when it returns.
    void reject() override;

private:
    void refresh();
    void rebuildMenu();

    BulkSheetModel& m_model;
    QToolButton* m_collections = nullptr;
    QCheckBox* m_download = nullptr;
    QLabel* m_downloadCaption = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QWidget* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_import = nullptr;
};

}  // namespace nubo
