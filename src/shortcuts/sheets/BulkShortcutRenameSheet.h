#pragma once

#include "shortcuts/sheets/BulkRenameModel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nubo {

// Renames the selected shortcuts by one rule. `onApply` receives the new code
// and name of every selected shortcut once both checks pass; Cancel hands back nothing.
class BulkShortcutRenameSheet : public QDialog {
    Q_OBJECT
public:
    using ApplyCallback = std::function<void(const BulkRenameResult&)>;

    BulkShortcutRenameSheet(QList<Clip> clips, QList<Clip> profileClips, ApplyCallback onApply, QWidget* parent = nullptr);

    BulkRenameModel& model() { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void apply();

    BulkRenameModel* m_model = nullptr;
    ApplyCallback m_onApply;
    QLineEdit* m_findText = nullptr;
    QLineEdit* m_replacement = nullptr;
    QLabel* m_nameNote = nullptr;
    QLabel* m_useNameHint = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_apply = nullptr;
};

}  // namespace nubo
