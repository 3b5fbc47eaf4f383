/*
 * Each order builds on the one before: the locale goes into the case-insensitive collator, and the
 * file-browser collator is that one with numeric mode switched on.
 */
#include "core/Collation.h"

namespace nubo {

QLocale collationLocale() {
    const QLocale locale;
    if (locale.language() == QLocale::C) return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QCollator caseInsensitiveCollator() {
    QCollator collator(collationLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QCollator fileBrowserCollator() {
    QCollator collator = caseInsensitiveCollator();
    collator.setNumericMode(true);
    return collator;
}

}  // namespace nubo
