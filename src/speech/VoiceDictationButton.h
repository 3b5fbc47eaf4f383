#pragma once

#include <QPushButton>

class QMessageBox;

namespace nubo {

class DictationErrorAlert;
class WexaSpeechDictation;

// The microphone button that a page puts next to a text field: one press
// listens for one phrase and hands it over through `transcript`; a press while
// listening stops. Failures show in an alert titled "Voice input".
class VoiceDictationButton : public QPushButton {
    Q_OBJECT
public:
    static inline const QString alertTitle = QStringLiteral("Voice input");

    // Listens with the installed model and the desktop's audio input.
    explicit VoiceDictationButton(QWidget* parent = nullptr);
    // Over a dictation object of the caller's (tests); the button takes it over.
    VoiceDictationButton(WexaSpeechDictation* speech, QWidget* parent);

    WexaSpeechDictation& speech() const { return *m_speech; }
    // The alert while an error is shown, else null.
    QMessageBox* alert() const;

signals:
    // Just before listening starts (not when a press stops it).
    void started();
    void partial(const QString& text);
    void transcript(const QString& text);

private:
    void toggle();
    void showState();

    WexaSpeechDictation* m_speech;
    DictationErrorAlert* m_alert = nullptr;
};

}  // namespace nubo
