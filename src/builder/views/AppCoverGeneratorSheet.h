#pragma once

#include "core/Result.h"

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace nubo {

// The sheet in which the user has an AI provider make a 16:9 cover image or
// video for a builder app. It composes a prompt the user can edit and hands
// prompt and media type to the injected generation, which makes and saves
// the cover; the sheet itself sends, writes and stores nothing and closes
// when the generation succeeds.
class AppCoverGeneratorSheet : public QDialog {
    Q_OBJECT
public:
    // Makes the cover for (prompt, "Image" or "Video") and calls `done` with
    // the saved file or the failure, on `context`'s thread. The sheet is the
    // context; the generation runs to its end even if the sheet closes first.
    using Generate = std::function<void(const QString& prompt, const QString& format, QObject* context,
                                        std::function<void(Result<QUrl>)> done)>;

    AppCoverGeneratorSheet(const QString& appName, const QString& description, const QString& provider,
                           const QString& apiKey, const QString& imageModelID, const QString& videoModelID,
                           Generate generate, QWidget* parent = nullptr);

    // The prompt the sheet starts with.
    static QString defaultPrompt(const QString& appName, const QString& description);
    // Only Google's Gemini profiles make video covers.
    static bool videoSupported(const QString& provider);

    // Said beside the model instead of "API key needed" when the key is empty
    // for another reason than none being stored (the keyring could not give it).
    void setKeyNote(const QString& text);

    QString format() const { return m_format; }
    void setFormat(const QString& format);
    QString prompt() const;
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool canGenerate() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void generate();
    void refresh();

    QString m_appName;
    QString m_description;
    QString m_provider;
    QString m_apiKey;
    QString m_imageModelID;
    QString m_videoModelID;
    Generate m_generate;
    QString m_format = QStringLiteral("Image");
    bool m_busy = false;
    QString m_error;

    QPushButton* m_image;
    QPushButton* m_video;
    QLabel* m_explanation;
    QPlainTextEdit* m_prompt;
    QLabel* m_modelID;
    QLabel* m_keyNeeded;
    QLabel* m_videoWarning;
    QLabel* m_errorLine;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    QPushButton* m_generateButton;
};

}  // namespace nubo
