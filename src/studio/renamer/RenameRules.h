#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace nubo::renamer {

// The ten rules, in picker order.
inline const QStringList modes{QStringLiteral("Add prefix"),     QStringLiteral("Add suffix"),
                               QStringLiteral("Replace prefix"), QStringLiteral("Replace suffix"),
                               QStringLiteral("Find & replace"), QStringLiteral("Lowercase"),
                               QStringLiteral("UPPERCASE"),      QStringLiteral("Title Case"),
                               QStringLiteral("Spaces to hyphens"), QStringLiteral("Sequential numbering")};

struct RuleInputs {
    QString mode = QStringLiteral("Add prefix");
    QString value;
    QString replacement;
    QString numberingStart = QStringLiteral("1");
};

// The placeholders of the text fields a rule shows: the first input, then
// "Replace with" or "Starting number" where the rule has them.
QStringList fieldLabels(const QString& mode);
// Rules whose first input must not be empty before renaming.
bool needsValue(const QString& mode);

// A file name split at its last "." (a leading dot starts no extension).
struct NameParts {
    QString base;
    QString extension;
};
NameParts splitFileName(const QString& fileName);
QString joinFileName(const QString& base, const QString& extension);

// The new base name of the file at `index`; no value when the sequence number
// would leave the 64-bit range.
std::optional<QString> renamedBase(const RuleInputs& inputs, const QString& base, qsizetype index);

// The symbol that stands for a file in the preview list.
QString iconFor(const QString& fileName);

}  // namespace nubo::renamer
