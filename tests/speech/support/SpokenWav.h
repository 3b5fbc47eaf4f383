#pragma once

// Speech for recognition tests: espeak-ng says a sentence, sox turns it into
// the 16 kHz mono 16-bit WAV that the recogniser takes.

#include <QDir>
#include <QProcess>
#include <QString>
#include "support/TestTime.h"

namespace nubo::test {

inline bool runQuietly(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(nubo::test::scaledMs(30000)) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Writes `text` spoken into `folder`; the WAV's path, empty on failure.
inline QString spokenWav(const QString& text, const QString& folder) {
    static int counter = 0;
    const QString stem = QDir(folder).filePath(QStringLiteral("spoken-%1").arg(++counter));
    const QString raw = stem + QStringLiteral("-raw.wav");
    const QString wav = stem + QStringLiteral(".wav");
    if (!runQuietly(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("140"),
                                                  QStringLiteral("-w"), raw, text}))
        return {};
    if (!runQuietly(QStringLiteral("sox"), {raw, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                                            QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                                            QStringLiteral("-e"), QStringLiteral("signed-integer"), wav}))
        return {};
    return wav;
}

}  // namespace nubo::test
