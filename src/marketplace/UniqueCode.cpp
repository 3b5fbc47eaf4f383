#include "marketplace/UniqueCode.h"

#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"

namespace nubo {

QString uniqueCode(const QString& code, const QSet<QString>& taken, qsizetype shortest) {
    constexpr qsizetype maxCodeLength = 20;
    // The number goes before a type suffix, which must stay last to keep the code's kind.
    const qsizetype typeLength = typeSuffixLength(code);
    const QString stem = code.left(code.size() - typeLength);
    const QString type = code.right(typeLength);
    QString candidate = code;
    for (int n = 2; taken.contains(candidate.toLower()); ++n) {
        const QString suffix = QStringLiteral("-%1").arg(n);
        candidate = leftCharacters(stem, std::max(shortest, maxCodeLength - suffix.size() - type.size())) + suffix + type;
    }
    return candidate;
}

}  // namespace nubo
