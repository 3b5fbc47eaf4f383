#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

namespace nubo {

class WexaSpeechDictation;

// The alert of a view that offers voice input: it shows whenever the
// dictation's error message becomes non-empty, goes when it empties, and its
// one "OK" empties it.
class DictationErrorAlert : public QObject {
    Q_OBJECT
public:
    DictationErrorAlert(WexaSpeechDictation& speech, QString title, QWidget* owner);

    // The alert while it is shown, else null.
    QMessageBox* alert() const;

private:
    void show(const QString& message);

    WexaSpeechDictation& m_speech;
    QString m_title;
    QWidget* m_owner;
    QPointer<QMessageBox> m_alert;
};

}  // namespace nubo
