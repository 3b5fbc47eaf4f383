#include "marketplace/UniqueCode.h"

#include "core/TextCharacters.h"

namespace nubo {

QString uniqueCode(const QString& code, const QSet<QString>& taken, qsizetype shortest) {
    constexpr qsizetype maxCodeLength = 20;
    QString candidate = code;
    for (int n = 2; taken.contains(candidate.toLower()); ++n) {
        const QString suffix = QStringLiteral("-%1").arg(n);
        candidate = leftCharacters(code, std::max(shortest, maxCodeLength - suffix.size())) + suffix;
    }
    return candidate;
}

}  // namespace nubo
