#pragma once

#include "core/Clip.h"
#include "speech/VoiceSearchIndex.h"

#include <QWidget>

class QFrame;
class QLabel;
class QMessageBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nubo {

class DictationErrorAlert;
class ElidedLabel;
class Theme;
class WexaSpeechDictation;

// The voice search button of the main window's floating controls and the card
// it unfolds. While the card is open it listens phrase after phrase; every
// finished phrase, and every shortcut or collection the user picks from the
// card, leaves through openRequested as a destination text.
class VoiceSearchAssistant : public QWidget {
    Q_OBJECT
public:
    static inline const QString alertTitle = QStringLiteral("Voice search");
    static inline const QString prompt = QStringLiteral("Say a section, collection, or shortcut name.");

    explicit VoiceSearchAssistant(QWidget* parent = nullptr);
    // Over a dictation object of the caller's (tests); the assistant takes it over.
    VoiceSearchAssistant(WexaSpeechDictation* speech, QWidget* parent);

    // The shortcuts and collection names that the card offers, in their order.
    void setClips(QList<Clip> clips);
    void setCollections(QStringList collections);

    WexaSpeechDictation& speech() const { return *m_speech; }
    const VoiceSearchIndex& index() const { return m_index; }
    bool expanded() const { return m_expanded; }
    QString finalQuery() const { return m_finalQuery; }
    QString liveQuery() const { return m_liveQuery; }
    QString query() const { return VoiceSearchIndex::query(m_liveQuery, m_finalQuery); }
    QMessageBox* alert() const;

    // The voice search button's action: open and listen, or stop and close.
    void toggle();

signals:
    void openRequested(const QString& destination);
    void expandedChanged(bool expanded);

private:
    void buildCard();
    void restyle(const Theme& theme);
    void close();
    void open(const QString& destination);
    void showListening();
    void showQuery();
    QPushButton* resultRow(const Clip& clip);

    WexaSpeechDictation* m_speech;
    VoiceSearchIndex m_index;
    bool m_expanded = false;
    QString m_finalQuery;
    QString m_liveQuery;

    QFrame* m_card = nullptr;
    QLabel* m_headerSymbol = nullptr;
    QLabel* m_title = nullptr;
    ElidedLabel* m_query = nullptr;
    QToolButton* m_close = nullptr;
    QLabel* m_hint = nullptr;
    QVBoxLayout* m_results = nullptr;
    QPushButton* m_collection = nullptr;
    QToolButton* m_button = nullptr;
    DictationErrorAlert* m_alert = nullptr;
};

}  // namespace nubo
