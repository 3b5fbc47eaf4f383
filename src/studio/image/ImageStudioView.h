#pragma once

#include "studio/image/ImageStudioModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QHBoxLayout;

namespace nubo {

class ElidedLabel;
class FileChooser;

// The image studio's screen: task and model, the key, the prompt with its
// direct-editing switch and rewrite, references, the generate button, the
// status line and the result with its save controls. While it is on screen it
// applies every "WexaImagePromptInput" text to its prompt.
class ImageStudioView : public QWidget {
    Q_OBJECT
public:
    static constexpr int autoFocusDelayMs = 150;
    static constexpr int editFocusDelayMs = 180;
    // What a sign-out says of a copy it stopped before the picture was read.
    static inline const QString copyStoppedNotice = QStringLiteral("The image was not copied.");

    explicit ImageStudioView(ImageStudioConfig config, QWidget* parent = nullptr);

    // The open dialog for reference images over `files`: any kind of picture the reader knows, several at once.
    static std::function<QStringList()> referenceChooser(std::shared_ptr<FileChooser> files);

    ImageStudioModel& model() const { return *m_model; }

    // Controls, for tests and the window twin.
    QPlainTextEdit* promptEditor() const { return m_prompt; }
    QLineEdit* keyField() const { return m_key; }
    QLineEdit* codeField() const { return m_autoCode; }
    QLineEdit* manualCodeField() const { return m_manualCode; }
    QPushButton* generateButton() const { return m_generate; }
    QPushButton* rewriteButton() const { return m_rewrite; }
    QPushButton* editToggle() const { return m_editToggle; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* referencesButton() const { return m_addReferences; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* editCaption() const { return m_editCaption; }
    QWidget* resultPanel() const { return m_result; }
    QButtonGroup* taskGroup() const { return m_task; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showPrompt();
    void rebuildReferences();
    // Reads the result's picture at the size drawn and shows it when read.
    void showResultImage();
    // Puts the picture at `path` on the clipboard once it is read, whether or
    // not the studio is still there then.
    void copyImage(const QString& path);
    // The share menu, opened under `anchor`.
    void shareImage(QWidget* anchor);
    void toggleEditing();

    ImageStudioModel* m_model;
    bool m_appeared = false;
    bool m_writingPrompt = false;
    QString m_shownPrompt;   // what the editor holds
    std::optional<bool> m_shownEditing;
    int m_shownSaved = -1;
    QMetaObject::Connection m_input;

    QButtonGroup* m_task = nullptr;
    QComboBox* m_imageModel = nullptr;
    QLabel* m_editCaption = nullptr;
    QLineEdit* m_key = nullptr;
    QPushButton* m_editToggle = nullptr;
    QPushButton* m_rewrite = nullptr;
    QPlainTextEdit* m_prompt = nullptr;
    QWidget* m_autoRow = nullptr;
    QLineEdit* m_autoCode = nullptr;
    ElidedLabel* m_suggestion = nullptr;
    QComboBox* m_collection = nullptr;
    QPushButton* m_addReferences = nullptr;
    QLabel* m_referenceCaption = nullptr;
    QWidget* m_referenceStrip = nullptr;
    QHBoxLayout* m_referenceRow = nullptr;
    QStringList m_shownReferences;
    QPushButton* m_generate = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_result = nullptr;
    QLabel* m_image = nullptr;
    QString m_shownImage;
    QPointer<QObject> m_resultRead;   // the result's picture being read
    QPointer<QObject> m_copyRead;     // the picture being read for the clipboard: the session's, where there is one
    QWidget* m_savedRow = nullptr;
    QLabel* m_savedLabel = nullptr;
    QWidget* m_manualRow = nullptr;
    QLineEdit* m_manualCode = nullptr;
    QLineEdit* m_manualName = nullptr;
    QPushButton* m_save = nullptr;
};

}  // namespace nubo
