#include "speech/VoiceDictationButton.h"

#include "picker/SymbolIcons.h"
#include "speech/WexaSpeechDictation.h"

#include <QMessageBox>

namespace nubo {

namespace {

struct Look {
    static constexpr int symbolSize = 16;
    static inline const QColor idle = QColor(Qt::blue);
    static inline const QColor listening = QColor(Qt::red);
};

}  // namespace

VoiceDictationButton::VoiceDictationButton(QWidget* parent)
    : VoiceDictationButton(new WexaSpeechDictation, parent) {}

VoiceDictationButton::VoiceDictationButton(WexaSpeechDictation* speech, QWidget* parent)
    : QPushButton(parent), m_speech(speech) {
    m_speech->setParent(this);
    setObjectName(QStringLiteral("voiceDictationButton"));
    connect(this, &QPushButton::clicked, this, &VoiceDictationButton::toggle);
    connect(m_speech, &WexaSpeechDictation::isListeningChanged, this, &VoiceDictationButton::showState);
    connect(m_speech, &WexaSpeechDictation::errorMessageChanged, this, &VoiceDictationButton::showError);
    showState();
}

void VoiceDictationButton::toggle() {
    if (m_speech->isListening()) {
        m_speech->stop();
        return;
    }
    emit started();
    QPointer<VoiceDictationButton> self(this);
    m_speech->start(
        [self](const QString& text) {
            if (self) emit self->transcript(text);
        },
        [self](const QString& text) {
            if (self) emit self->partial(text);
        });
}

void VoiceDictationButton::showState() {
    const bool listening = m_speech->isListening();
    setText(listening ? QStringLiteral("Stop listening") : QStringLiteral("Speak"));
    setIcon(symbolIcon(listening ? QStringLiteral("stop.circle.fill") : QStringLiteral("mic.fill"),
                       listening ? Look::listening : Look::idle, Look::symbolSize));
}

void VoiceDictationButton::showError(const QString& message) {
    if (message.isEmpty()) {
        if (m_alert) m_alert->close();
        return;
    }
    if (!m_alert) {
        m_alert = new QMessageBox(QMessageBox::NoIcon, alertTitle, QString(), QMessageBox::Ok, window());
        m_alert->setObjectName(QStringLiteral("voiceInputAlert"));
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        m_alert->setWindowModality(Qt::WindowModal);
        // Whichever way the alert goes, the message goes with it.
        connect(m_alert, &QMessageBox::finished, m_speech, &WexaSpeechDictation::clearError);
    }
    m_alert->setText(message);
    m_alert->open();
}

QMessageBox* VoiceDictationButton::alert() const { return m_alert.data(); }

}  // namespace nubo
