// sources: src/builder/commands/BuilderFormulas.cpp src/builder/commands/BuilderCommandSyntax.cpp
// Builder formula lines and command values on arbitrary UTF-8: the first line
// holds input values ("name=value" pairs separated by ";"), the rest are the
// formula lines. Evaluation never fails, every computed value is a two-decimal
// number, and every line quoted as a command value splits back unchanged.
#include "builder/commands/BuilderCommandSyntax.h"
#include "builder/commands/BuilderFormulas.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = text.indexOf(u'\n');
    const QString header = newline < 0 ? text : text.left(newline);
    const QString formulas = newline < 0 ? QString() : text.mid(newline + 1);

    QMap<QString, QString> inputs;
    for (const QString& pair : header.split(u';')) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals > 0) inputs.insert(pair.left(equals), pair.mid(equals + 1));
    }
    const auto result = nubo::resolveBuilderCalculations(formulas, inputs);
    (void)nubo::builderCalculationNames(formulas);

    static const QRegularExpression twoDecimals(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    for (auto it = result.values.cbegin(); it != result.values.cend(); ++it) {
        if (inputs.value(it.key()) == it.value()) continue;   // an input passed through
        if (!twoDecimals.match(it.value()).hasMatch()) __builtin_trap();
    }

    for (const QString& line : text.split(u'\n')) {
        if (nubo::splitBuilderCommand(nubo::quoteBuilderValue(line)) != QStringList{line}) __builtin_trap();
    }
    return 0;
}
