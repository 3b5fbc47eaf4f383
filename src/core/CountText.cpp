/*
 * Both overloads format only the number; the noun is chosen from the raw count, so digit grouping
 * cannot affect it.
 */
#include "core/CountText.h"

#include <QLocale>

namespace nubo {

namespace {

QString counted(const QString& number, qint64 count, const QString& one, const QString& many) {
    // Zero and negative counts take the plural. Example: 3 with "clip" and an empty `many` gives
    // "3 clips".
    const QString noun = count == 1 ? one : (many.isEmpty() ? one + QLatin1Char('s') : many);
    return number + QLatin1Char(' ') + noun;
}

}  // namespace

QString countText(qint64 count, const QString& one, const QString& many) {
    return counted(QString::number(count), count, one, many);
}

QString countText(const QLocale& locale, qint64 count, const QString& one, const QString& many) {
    return counted(locale.toString(count), count, one, many);
}

}  // namespace nubo
