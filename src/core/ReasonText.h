#pragma once

#include <QString>

namespace nubo {

// A reason the system or a library gave ("No space left on device.") as it
// ends a message of ours: trimmed, without full stops of its own.
QString reasonText(const QString& reason);
// The same as a sentence: one full stop at its end.
QString reasonSentence(const QString& reason);

}  // namespace nubo
