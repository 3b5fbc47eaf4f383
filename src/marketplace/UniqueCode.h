#pragma once

#include <QSet>
#include <QString>

namespace nubo {

// `code` when its lower case is not in `taken`; otherwise the first form of
// code's first characters + "-2", "-3", … (+ its type suffix, such as
// ".media", kept last) that is free, kept within 20 user-perceived characters
// but never shorter than `shortest` of them.
QString uniqueCode(const QString& code, const QSet<QString>& taken, qsizetype shortest);

}  // namespace nubo
