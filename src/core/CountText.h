#pragma once

#include <QString>

namespace nubo {

// A count with its noun, singular for exactly one: "1 shortcut", "0 shortcuts",
// "3 media items". `many` defaults to `one` with an "s".
QString countText(qint64 count, const QString& one, const QString& many = QString());

}  // namespace nubo
