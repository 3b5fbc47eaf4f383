#include "core/CountText.h"

namespace nubo {

QString countText(qint64 count, const QString& one, const QString& many) {
    const QString noun = count == 1 ? one : (many.isEmpty() ? one + QLatin1Char('s') : many);
    return QString::number(count) + QLatin1Char(' ') + noun;
}

}  // namespace nubo
