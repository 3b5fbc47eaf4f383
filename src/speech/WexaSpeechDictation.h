#pragma once

#include "speech/AudioSource.h"
#include "speech/SpeechModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

namespace nubo {


// Turns what the microphone hears into text, offline, for the view that owns
// it: one phrase per start, or phrase after phrase until stopped. Views bind to
// isListening and errorMessage; text arrives through the callbacks given to
// start. Decoding runs on a thread of its own; everything here, callbacks
// included, happens on the thread that created the object.
class WexaSpeechDictation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
public:
    using TextCallback = std::function<void(const QString&)>;
    // The pause before continuous listening resumes after a phrase.
    static constexpr int restartDelayMs = 180;

    static inline const QString notAvailableMessage = QStringLiteral("Speech recognition is not available right now.");
    static inline const QString noMicrophoneMessage = QStringLiteral("Microphone access is needed for voice input.");
    static inline const QString startFailedPrefix = QStringLiteral("Could not start voice input: ");
    static inline const QString failedPrefix = QStringLiteral("Voice input failed: ");

    // Over the installed model and the default audio input.
    explicit WexaSpeechDictation(QObject* parent = nullptr);
    WexaSpeechDictation(SpeechModel model, AudioSourceFactory audio, QObject* parent = nullptr);
    ~WexaSpeechDictation() override;

    bool isListening() const { return m_isListening; }
    QString errorMessage() const { return m_errorMessage; }
    bool continuous() const { return m_continuous; }

    // Listening ends with the first phrase.
    void start(TextCallback onTranscript, TextCallback onPartial = {});
    // After each phrase listening resumes by itself until stop().
    void startContinuous(TextCallback onTranscript, TextCallback onPartial = {});
    void stop();
    void clearError();

    // What the recogniser listens for from the next phrase on; empty: any sentence.
    void setPhrases(const QStringList& phrases);

signals:
    void isListeningChanged(bool listening);
    void errorMessageChanged(const QString& message);

private:
    struct Callbacks {
        TextCallback onTranscript;
        TextCallback onPartial;
    };

    void start(Callbacks callbacks, bool continuous);
    void begin(Callbacks callbacks);
    void cleanup();
    void fail(const QString& message);
    void setListening(bool listening);
    void setErrorMessage(const QString& message);
    void onWorker(std::function<void()> task);
    void phraseEnded(int run, const QString& text);

    SpeechModel m_model;
    AudioSourceFactory m_audio;
    bool m_isListening = false;
    QString m_errorMessage;
    bool m_continuous = false;
    Callbacks m_callbacks;
    std::unique_ptr<AudioSource> m_source;
    // Results of a run that has ended are dropped by their number.
    int m_run = 0;
    int m_restartToken = 0;

    struct Decoding;
    QThread m_thread;
    QObject* m_workerContext = nullptr;
    std::shared_ptr<Decoding> m_decoding;   // touched only on m_thread
};

}  // namespace nubo
