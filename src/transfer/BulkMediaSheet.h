#pragma once

#include <QDialog>
#include <QList>
#include <QUuid>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace nubo {

class BulkMediaSheetModel;
class FileChooser;

// The "Create shortcuts from media" sheet: shows a BulkMediaSheetModel,
// forwards the user's edits, and asks `files` for the media to pick. Closing
// it without saving discards the prepared files.
class BulkMediaSheet : public QDialog {
    Q_OBJECT
public:
    BulkMediaSheet(BulkMediaSheetModel& model, FileChooser& files, QWidget* parent = nullptr);

    // The open panel's one filter: every image, video and audio pattern the MIME database knows.
    static QString mediaFileFilter();

    // Escape, the window's close button and Cancel wait while the preparation runs:
    // closing then would leave files no draft owns.
    void reject() override;

public slots:
    void chooseFiles();

private:
    struct DraftRow {
        QUuid id;
        QLineEdit* shortcut = nullptr;
        QLabel* counter = nullptr;
        QLineEdit* name = nullptr;
        QPushButton* remove = nullptr;
    };

    void refresh();
    void rebuildPickedFiles();
    void rebuildDrafts();

    BulkMediaSheetModel& m_model;
    FileChooser& m_files;
    QButtonGroup* m_source = nullptr;
    QComboBox* m_collection = nullptr;
    QLabel* m_caption = nullptr;
    QStackedWidget* m_work = nullptr;
    QWidget* m_reviewPage = nullptr;
    QWidget* m_filesPage = nullptr;
    QWidget* m_urlsPage = nullptr;
    QVBoxLayout* m_draftRows = nullptr;
    QList<DraftRow> m_drafts;
    QPushButton* m_choose = nullptr;
    QLabel* m_fileCounter = nullptr;
    QWidget* m_emptyFiles = nullptr;
    QWidget* m_fileList = nullptr;
    QVBoxLayout* m_fileRows = nullptr;
    QStringList m_shownFiles;
    QPlainTextEdit* m_urls = nullptr;
    QLabel* m_urlCounter = nullptr;
    QWidget* m_progressRow = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_primary = nullptr;
};

}  // namespace nubo
