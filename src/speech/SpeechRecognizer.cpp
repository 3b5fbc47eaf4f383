#include "speech/SpeechRecognizer.h"

#include "speech/VoiceGrammar.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/err.h>

namespace nubo {

namespace {

constexpr char grammarSearch[] = "voice";
constexpr char dictationSearch[] = "dictation";

}  // namespace

SpeechRecognizer::SpeechRecognizer(SpeechModel model) : m_model(std::move(model)) {}

SpeechRecognizer::~SpeechRecognizer() {
    if (m_inPhrase) ps_end_utt(m_decoder);
    if (m_decoder) ps_free(m_decoder);
}

bool SpeechRecognizer::load() {
    if (m_decoder) return true;
    if (!m_model.isPresent()) return false;
    // The library's chatter would flood the terminal on every phrase.
    err_set_logfp(nullptr);
    const QByteArray hmm = m_model.acousticModel.toLocal8Bit();
    const QByteArray dict = m_model.dictionary.toLocal8Bit();
    // Without the flat-lexicon pass: every phrase is decoded a second time as
    // a whole (finish()), and one tree pass each keeps dictation well within
    // real time on one core.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                                   "-samprate", "16000", "-fwdflat", "no", nullptr);
    if (!config) return false;
    m_decoder = ps_init(config);
    cmd_ln_free_r(config);
    if (!m_decoder) return false;
    const QByteArray lm = m_model.languageModel.toLocal8Bit();
    if (ps_set_lm_file(m_decoder, dictationSearch, lm.constData()) < 0) {
        ps_free(m_decoder);
        m_decoder = nullptr;
        return false;
    }
    m_phrasesChanged = true;
    return true;
}

void SpeechRecognizer::setPhrases(QStringList phrases) {
    m_phrases = std::move(phrases);
    m_phrasesChanged = true;
}

bool SpeechRecognizer::knows(const QString& word) const {
    if (!m_decoder) return false;
    char* phones = ps_lookup_word(m_decoder, word.toUtf8().constData());
    const bool found = phones != nullptr;
    ckd_free(phones);
    return found;
}

void SpeechRecognizer::applyPhrases() {
    m_phrasesChanged = false;
    const QString grammar = voiceGrammar(m_phrases, [this](const QString& word) { return knows(word); });
    if (!grammar.isEmpty() && ps_set_jsgf_string(m_decoder, grammarSearch, grammar.toUtf8().constData()) >= 0) {
        ps_set_search(m_decoder, grammarSearch);
        return;
    }
    ps_set_search(m_decoder, dictationSearch);
}

bool SpeechRecognizer::start() {
    if (!load()) return false;
    if (m_inPhrase) ps_end_utt(m_decoder);
    if (m_phrasesChanged) applyPhrases();
    m_inPhrase = ps_start_utt(m_decoder) >= 0;
    m_heardSpeech = false;
    m_lastPartial.clear();
    m_phraseAudio.clear();
    return m_inPhrase;
}

SpeechRecognizer::Step SpeechRecognizer::process(const std::int16_t* samples, std::size_t count) {
    Step step;
    if (!m_inPhrase) return step;
    m_phraseAudio.append(reinterpret_cast<const char*>(samples), qsizetype(count * sizeof(std::int16_t)));
    if (ps_process_raw(m_decoder, samples, count, FALSE, FALSE) < 0) {
        step.ok = false;
        return step;
    }
    const bool inSpeech = ps_get_in_speech(m_decoder);
    if (inSpeech) m_heardSpeech = true;
    if (m_heardSpeech && !inSpeech) {
        step.ended = true;
        step.text = finish();
        return step;
    }
    const QString partial = hypothesis();
    if (partial != m_lastPartial) {
        m_lastPartial = partial;
        step.partialChanged = true;
        step.partial = partial;
    }
    return step;
}

QString SpeechRecognizer::finish() {
    if (!m_inPhrase) return {};
    ps_end_utt(m_decoder);
    m_inPhrase = false;
    // Live decoding normalises the sound with a running estimate that is still
    // poor for a phrase's first second; the whole phrase decoded once more
    // with its own average is markedly more accurate, and costs a fraction of
    // the phrase's length.
    if (m_phraseAudio.isEmpty() || ps_start_utt(m_decoder) < 0) return hypothesis();
    ps_process_raw(m_decoder, reinterpret_cast<const std::int16_t*>(m_phraseAudio.constData()),
                   std::size_t(m_phraseAudio.size()) / sizeof(std::int16_t), FALSE, TRUE);
    ps_end_utt(m_decoder);
    m_phraseAudio.clear();
    return hypothesis();
}

QString SpeechRecognizer::hypothesis() const {
    const char* text = ps_get_hyp(m_decoder, nullptr);
    return text ? QString::fromUtf8(text) : QString();
}

}  // namespace nubo
