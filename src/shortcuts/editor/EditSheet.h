#pragma once

#include "core/Clip.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

namespace nubo {

class EditSheetModel;

// The form in which the user creates or edits one shortcut. It shows an
// EditSheetModel (which it owns) and forwards the user's actions to it; on
// "Save shortcut" it hands the finished shortcut out and closes itself.
// Files are attached by the file dialog or by dropping them on the sheet.
class EditSheet : public QDialog {
    Q_OBJECT
public:
    EditSheet(EditSheetModel* model, QWidget* parent = nullptr);
    ~EditSheet() override;

    EditSheetModel& model() const { return *m_model; }
    // Replaces the file dialog (tests); returns the chosen paths, empty when cancelled.
    void setFilePicker(std::function<QStringList()> picker) { m_pickFiles = std::move(picker); }

    // Runs the file dialog and attaches what the user picks.
    void attach();
    void downloadMediaURL();

signals:
    void saveRequested(const nubo::Clip& clip);
    void openBuilderRequested();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build();
    void refresh();
    void rebuildDropdownMenu();
    void rebuildStrip();
    void saveAndClose();

    EditSheetModel* m_model;
    std::function<QStringList()> m_pickFiles;
    QStringList m_shownFiles;

    QLineEdit* m_key = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_webURL = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_group = nullptr;
    QLabel* m_collectionCaption = nullptr;
    QToolButton* m_dropdown = nullptr;
    QPushButton* m_attach = nullptr;
    QLabel* m_counter = nullptr;
    QLineEdit* m_mediaURL = nullptr;
    QPushButton* m_download = nullptr;
    QLabel* m_mediaNotice = nullptr;
    QCheckBox* m_directPaste = nullptr;
    QScrollArea* m_strip = nullptr;
    QWidget* m_stripRow = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_refusal = nullptr;
};

}  // namespace nubo
