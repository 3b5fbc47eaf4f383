#include "speech/VoiceDictationButton.h"

#include "ui/SymbolIcons.h"
#include "speech/DictationErrorAlert.h"
#include "speech/WexaSpeechDictation.h"

#include <QPointer>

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
    m_alert = new DictationErrorAlert(*m_speech, alertTitle, this);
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

QMessageBox* VoiceDictationButton::alert() const { return m_alert->alert(); }

}  // namespace nubo
