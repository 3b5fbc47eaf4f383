#pragma once

#include <QString>

namespace nubo {

// Where the recogniser's model files are: the acoustic model folder, the
// pronunciation dictionary and the general language model used for dictation.
struct SpeechModel {
    QString acousticModel;
    QString dictionary;
    QString languageModel;

    // Debian's pocketsphinx-en-us.
    static SpeechModel installed();
    // A model folder laid out like Debian's (en-us/, cmudict-en-us.dict, en-us.lm.bin).
    static SpeechModel inFolder(const QString& folder);

    bool isPresent() const;
};

}  // namespace nubo
