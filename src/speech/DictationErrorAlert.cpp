/*
 * Mirrors the dictation's error message in one window-modal message box: a non-empty message
 * builds or updates the box, and an empty one closes it. Dismissing the box calls clearError, so
 * the box and the message go together.
 */
#include "speech/DictationErrorAlert.h"

#include "speech/WexaSpeechDictation.h"

#include <QMessageBox>

namespace nubo {

DictationErrorAlert::DictationErrorAlert(WexaSpeechDictation& speech, QString title, QWidget* owner)
    : QObject(owner), m_speech(speech), m_title(std::move(title)), m_owner(owner) {
    connect(&m_speech, &WexaSpeechDictation::errorMessageChanged, this, &DictationErrorAlert::show);
}

QMessageBox* DictationErrorAlert::alert() const { return m_alert.data(); }

void DictationErrorAlert::show(const QString& message) {
    if (message.isEmpty()) {
        if (m_alert) m_alert->close();
        return;
    }
    if (!m_alert) {
        m_alert = new QMessageBox(QMessageBox::NoIcon, m_title, QString(), QMessageBox::Ok, m_owner->window());
        m_alert->setObjectName(QStringLiteral("dictationAlert"));
        // Closing deletes the box, which sets the QPointer m_alert to null, so a later message
        // builds a new one.
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        m_alert->setWindowModality(Qt::WindowModal);
        // Whichever way the alert goes, the message goes with it.
        connect(m_alert, &QMessageBox::finished, &m_speech, &WexaSpeechDictation::clearError);
    }
    m_alert->setText(message);
    m_alert->open();
}

}  // namespace nubo
