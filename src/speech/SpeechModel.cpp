/*
 * Builds the paths of the three model parts from one folder. The acoustic model is itself a
 * folder, so isPresent() tests for the mdef file inside it.
 */
#include "speech/SpeechModel.h"

#include <QFileInfo>

namespace nubo {

SpeechModel SpeechModel::installed() { return inFolder(QStringLiteral("/usr/share/pocketsphinx/model/en-us")); }

SpeechModel SpeechModel::inFolder(const QString& folder) {
    return {folder + QStringLiteral("/en-us"), folder + QStringLiteral("/cmudict-en-us.dict"),
            folder + QStringLiteral("/en-us.lm.bin")};
}

bool SpeechModel::isPresent() const {
    return QFileInfo(acousticModel + QStringLiteral("/mdef")).isFile() && QFileInfo(dictionary).isFile() &&
           QFileInfo(languageModel).isFile();
}

}  // namespace nubo
