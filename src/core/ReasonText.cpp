/*
 * Tidies reasons for use in messages: "Disk full.." becomes "Disk full", or "Disk full." as a
 * sentence.
 */
#include "core/ReasonText.h"

namespace nubo {

QString reasonText(const QString& reason) {
    QString why = reason.trimmed();
    while (why.endsWith(u'.')) why.chop(1);
    return why;
}

QString reasonSentence(const QString& reason) { return reasonText(reason) + u'.'; }

}  // namespace nubo
