/*
 * Runs dictation across two threads: the owner's thread holds the audio source, the callbacks and
 * the visible state, while a worker thread does the decoding. Samples travel to the worker as
 * queued tasks, and partial texts, finished phrases and errors come back as queued calls. Each run
 * has a number that is compared on both sides, so anything that arrives after its run has ended is
 * ignored. A finished phrase, a stop and a failure all end the run through cleanup(); continuous
 * mode then begins a new one after a short pause.
 */
#include "speech/WexaSpeechDictation.h"

#include "speech/SpeechRecognizer.h"

#include <QPointer>
#include <QTimer>

namespace nubo {

// The recogniser and the run it decodes; lives on the decoding thread.
struct WexaSpeechDictation::Decoding {
    explicit Decoding(SpeechModel model) : recognizer(std::move(model)) {}
    SpeechRecognizer recognizer;
    // Zero means that no run is being decoded; real runs count from 1.
    int run = 0;
};

WexaSpeechDictation::WexaSpeechDictation(QObject* parent)
    : WexaSpeechDictation(SpeechModel::installed(), defaultAudioSourceFactory(), parent) {}

WexaSpeechDictation::WexaSpeechDictation(SpeechModel model, AudioSourceFactory audio, QObject* parent)
    : QObject(parent), m_model(std::move(model)), m_audio(std::move(audio)) {
    m_decoding = std::make_shared<Decoding>(m_model);
    m_thread.setObjectName(QStringLiteral("speech decoding"));
    // Has no parent, since Qt refuses to move an object with a parent to another thread; the
    // destructor deletes it instead.
    m_workerContext = new QObject;
    m_workerContext->moveToThread(&m_thread);
    m_thread.start();
}

WexaSpeechDictation::~WexaSpeechDictation() {
    m_continuous = false;
    if (m_source) m_source->close();
    m_thread.quit();
    // Tasks use `this`, so the one that is running must finish before the members go. The context
    // object is deleted after that, when its thread can no longer touch it.
    m_thread.wait();
    delete m_workerContext;
}

// Queued tasks run one at a time in the order they were posted, which lets Decoding do without a
// lock.
void WexaSpeechDictation::onWorker(std::function<void()> task) {
    QMetaObject::invokeMethod(m_workerContext, std::move(task), Qt::QueuedConnection);
}

void WexaSpeechDictation::start(TextCallback onTranscript, TextCallback onPartial) {
    start(Callbacks{std::move(onTranscript), std::move(onPartial)}, false);
}

void WexaSpeechDictation::startContinuous(TextCallback onTranscript, TextCallback onPartial) {
    start(Callbacks{std::move(onTranscript), std::move(onPartial)}, true);
}

void WexaSpeechDictation::start(Callbacks callbacks, bool continuous) {
    // A second start while listening keeps the current run as it is.
    if (m_isListening) return;
    m_continuous = continuous;
    setErrorMessage(QString());
    // A resume that is still waiting would open the input a second time.
    ++m_restartToken;
    // Linux has no speech or microphone permission to ask for: both count as granted.
    begin(std::move(callbacks));
}

void WexaSpeechDictation::begin(Callbacks callbacks) {
    if (m_isListening) return;
    if (!m_model.isPresent()) {
        fail(notAvailableMessage);
        return;
    }
    std::unique_ptr<AudioSource> source = m_audio();
    const AudioSource::Opened opened = source->open();
    if (opened.outcome == AudioSource::Opened::Outcome::NoDevice) {
        fail(noMicrophoneMessage);
        return;
    }
    if (opened.outcome == AudioSource::Opened::Outcome::Failed) {
        fail(startFailedPrefix + opened.reason);
        return;
    }

    m_source = std::move(source);
    m_callbacks = std::move(callbacks);
    const int run = ++m_run;
    setListening(true);

    // Posted before the samples are connected, so the recogniser has started by the time the first
    // chunk is decoded. If it fails to start, decoding->run does not take this number and the
    // run's chunks are skipped.
    onWorker([this, decoding = m_decoding, run] {
        if (!decoding->recognizer.start()) {
            QMetaObject::invokeMethod(this, [this, run] {
                if (run == m_run && m_isListening) fail(notAvailableMessage);
            }, Qt::QueuedConnection);
            return;
        }
        decoding->run = run;
    });
    connect(m_source.get(), &AudioSource::samples, this, [this, run](const QByteArray& pcm) {
        onWorker([this, decoding = m_decoding, run, pcm] {
            if (decoding->run != run) return;
            const auto step = decoding->recognizer.process(reinterpret_cast<const std::int16_t*>(pcm.constData()),
                                                           std::size_t(pcm.size() / 2));
            if (!step.ok) {
                // Chunks already queued behind this one no longer match and are not decoded.
                decoding->run = 0;
                decoding->recognizer.finish();
                QMetaObject::invokeMethod(this, [this, run] {
                    if (run == m_run && m_isListening)
                        fail(failedPrefix + QStringLiteral("the recogniser could not decode the sound."));
                }, Qt::QueuedConnection);
                return;
            }
            if (step.partialChanged)
                QMetaObject::invokeMethod(this, [this, run, text = step.partial] {
                    if (run != m_run || !m_isListening || !m_callbacks.onPartial) return;
                    // Works on a copy, because the callback may call stop(), which clears
                    // m_callbacks while the function is still executing.
                    const TextCallback onPartial = m_callbacks.onPartial;
                    onPartial(text);
                }, Qt::QueuedConnection);
            if (step.ended) {
                decoding->run = 0;
                QMetaObject::invokeMethod(this, [this, run, text = step.text] { phraseEnded(run, text); },
                                          Qt::QueuedConnection);
            }
        });
    });
    // Needs no run number: cleanup() disconnects the source before the run is over.
    connect(m_source.get(), &AudioSource::failed, this, [this](const QString& reason) {
        if (m_isListening) fail(failedPrefix + reason);
    });
}

void WexaSpeechDictation::phraseEnded(int run, const QString& text) {
    if (run != m_run || !m_isListening) return;
    // Both are taken before the callback runs, since a stop() inside it resets the members.
    const bool resume = m_continuous;
    const Callbacks callbacks = m_callbacks;
    QPointer<WexaSpeechDictation> self(this);
    if (callbacks.onTranscript) callbacks.onTranscript(text);
    // The owner may have stopped listening, or gone, while it handled the text.
    if (!self) return;
    cleanup();
    if (!resume) return;
    const int token = ++m_restartToken;
    // A stop() during the pause changes the token; a stop() inside the callback came before this
    // token was drawn, so there it is m_continuous that prevents the resume.
    QTimer::singleShot(restartDelayMs, this, [this, token, callbacks] {
        if (token == m_restartToken && m_continuous) begin(callbacks);
    });
}

void WexaSpeechDictation::stop() {
    const bool wasListening = m_isListening;
    m_continuous = false;
    // During the pause between phrases nothing is listening and there is nothing to clean up, so
    // the changed token is what cancels the waiting resume.
    ++m_restartToken;
    if (wasListening) cleanup();
}

void WexaSpeechDictation::clearError() { setErrorMessage(QString()); }

void WexaSpeechDictation::setPhrases(const QStringList& phrases) {
    onWorker([decoding = m_decoding, phrases] { decoding->recognizer.setPhrases(phrases); });
}

void WexaSpeechDictation::fail(const QString& message) {
    // Set before listening ends, so a view that reacts to isListeningChanged already finds the
    // message.
    setErrorMessage(message);
    m_continuous = false;
    cleanup();
}

void WexaSpeechDictation::cleanup() {
    if (m_source) {
        // Disconnected first, so that nothing the source emits while closing comes back into this
        // object.
        m_source->disconnect(this);
        m_source->close();
        m_source.reset();
    }
    // If run 3 is ending, the worker is told to finish 3 while m_run moves on to 4, which makes
    // results of run 3 still in the queue fail their check. The worker skips the task if it has
    // already ended that run itself.
    const int run = m_run;
    ++m_run;
    onWorker([decoding = m_decoding, run] {
        if (decoding->run != run) return;
        decoding->run = 0;
        decoding->recognizer.finish();
    });
    m_callbacks = {};
    setListening(false);
}

void WexaSpeechDictation::setListening(bool listening) {
    if (listening == m_isListening) return;
    m_isListening = listening;
    emit isListeningChanged(listening);
}

void WexaSpeechDictation::setErrorMessage(const QString& message) {
    if (message == m_errorMessage) return;
    m_errorMessage = message;
    emit errorMessageChanged(message);
}

}  // namespace nubo
