#pragma once

#include "studio/renamer/FileRenamerModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace nubo {

// The file renamer page: chosen files with their new names, the rule and its
// inputs, and the rename.
class FileRenamerPage : public QWidget {
    Q_OBJECT
public:
    explicit FileRenamerPage(FileChooser& files, QWidget* parent = nullptr);

    FileRenamerModel& model() { return m_model; }

private:
    void refresh();
    void readInputs();

    FileRenamerModel m_model;
    QStackedWidget* m_listStack = nullptr;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_replacement = nullptr;
    QLineEdit* m_start = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_rename = nullptr;
};

}  // namespace nubo
