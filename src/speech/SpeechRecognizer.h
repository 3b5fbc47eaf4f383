#pragma once

#include "speech/SpeechModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

struct ps_decoder_s;

namespace nubo {

// The offline recogniser (pocketsphinx) for one thread at a time: a phrase
// starts, audio goes in, partial text comes out, and the phrase ends at the
// first silence after speech. With phrases set, it listens for those (after an
// optional "open", "search", ...); without, it takes any English sentence.
class SpeechRecognizer {
public:
    explicit SpeechRecognizer(SpeechModel model);
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    // Loads the model once; false when it cannot be used.
    bool load();
    bool isLoaded() const { return m_decoder != nullptr; }
    // Takes effect at the next start().
    void setPhrases(QStringList phrases);
    // True when the dictionary can pronounce the word (lowercase). Needs load().
    bool knows(const QString& word) const;

    bool start();
    struct Step {
        bool ok = true;
        bool partialChanged = false;
        QString partial;
        bool ended = false;   // the phrase ended with silence: `text` is final
        QString text;
    };
    Step process(const std::int16_t* samples, std::size_t count);
    // Ends the phrase now and returns what was heard.
    QString finish();
    bool inPhrase() const { return m_inPhrase; }

private:
    void applyPhrases();
    QString hypothesis() const;

    SpeechModel m_model;
    ps_decoder_s* m_decoder = nullptr;
    QStringList m_phrases;
    bool m_phrasesChanged = false;
    bool m_inPhrase = false;
    bool m_heardSpeech = false;
    QString m_lastPartial;
    QByteArray m_phraseAudio;
};

}  // namespace nubo
