#pragma once

#include "studio/resizer/MediaResizerModel.h"

#include <QWidget>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace nubo {

class EmptyStateView;
class ScaledPictures;

// The media resizer page: loaded images on the left, the preview in the
// middle, ratio, size and output settings on the right.
class MediaResizerPage : public QWidget {
    Q_OBJECT
public:
    MediaResizerPage(QList<Clip> clips, QString attachmentDirectory, ResizerActions actions, FileChooser& files,
                     QString initialPath = {}, QWidget* parent = nullptr);

    MediaResizerModel& model() { return m_model; }
    // A fresh screen capture handed in while the page is shown; no path does nothing.
    void setInitialPath(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildSources();
    QWidget* buildPreview();
    QWidget* buildSettings();
    void refresh();
    // Loads the capture the page was opened on and takes the keyboard, as a page opened from a card does.
    void openCapture();
    // The list's and the preview's pictures, as far as they have been read.
    void showPictures();
    // Enables "Resize" or not, keeping the keyboard on the page while it is not.
    void keepKeyboardOnResize(bool enabled);

    MediaResizerModel m_model;
    QString m_initialPath;
    bool m_captureDue;   // the capture handed in is not loaded yet
    std::optional<int> m_loadAsked;   // the status count when Load was pressed, until a status answers it
    ScaledPictures* m_pictures;

    QWidget* m_header = nullptr;
    QLineEdit* m_command = nullptr;
    QPushButton* m_load = nullptr;
    QToolButton* m_fromShortcut = nullptr;
    QStackedWidget* m_sourceStack = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_count = nullptr;
    QStackedWidget* m_previewStack = nullptr;
    QLabel* m_sourceImage = nullptr;
    QLabel* m_outputImage = nullptr;
    QLabel* m_message = nullptr;
    QButtonGroup* m_ratios = nullptr;
    QCheckBox* m_lock = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLabel* m_link = nullptr;
    QLineEdit* m_outputShortcut = nullptr;
    QLineEdit* m_outputName = nullptr;
    QComboBox* m_mode = nullptr;
    QWidget* m_resizeRow = nullptr;
    QPushButton* m_resize = nullptr;
    bool m_keyboardParked = false;   // on m_resizeRow while "Resize" is disabled
    QPushButton* m_showOutput = nullptr;
    QPushButton* m_reset = nullptr;
};

}  // namespace nubo
