#pragma once

#include <QString>

class QLocale;

namespace nubo {

// A count with its noun, singular for exactly one: "1 shortcut", "0 shortcuts",
// "3 media items". `many` defaults to `one` with an "s".
QString countText(qint64 count, const QString& one, const QString& many = QString());
// The same with the number in `locale`'s digit grouping: "12,345 shortcuts".
QString countText(const QLocale& locale, qint64 count, const QString& one, const QString& many = QString());

}  // namespace nubo
