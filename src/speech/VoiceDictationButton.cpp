/*
 * Drives one dictation object from a push button: a click starts it or, while it is listening,
 * stops it, and the text heard comes out as the button's own signals. The click does not touch the
 * label or icon; showState() redraws them on isListeningChanged, so they also follow a change that
 * no click caused. Errors go to an alert built over the same dictation object.
 */
#include "speech/VoiceDictationButton.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "speech/DictationErrorAlert.h"
#include "speech/WexaSpeechDictation.h"

#include <QPointer>

namespace nubo {

namespace {

struct Look {
    static constexpr int symbolSize = 16;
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
    // The connection above reports only later changes, so the first label and icon are drawn here.
    showState();
}

void VoiceDictationButton::toggle() {
    if (m_speech->isListening()) {
        m_speech->stop();
        return;
    }
    emit started();
    // The dictation holds these callbacks beyond this call. The guarded pointer turns to null with
    // the button, and a late result is then dropped.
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
    // Readable on the button's face, which the style draws a shade lighter
    // than the palette's button colour.
    setIcon(symbolIcon(listening ? QStringLiteral("stop.circle.fill") : QStringLiteral("mic.fill"),
                       Theme::readableOn(Theme::of(this).color(listening ? Theme::Role::Danger : Theme::Role::Selection),
                                         palette().color(QPalette::Button), 3.6),
                       Look::symbolSize));
}

QMessageBox* VoiceDictationButton::alert() const { return m_alert->alert(); }

}  // namespace nubo
