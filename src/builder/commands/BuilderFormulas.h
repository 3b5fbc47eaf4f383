#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The formula lines of a builder app ("Total = Amount * 1.18", "18% GST"): their
// names, and their values computed from the command's inputs by the calculator.
namespace nubo {

struct BuilderCalculationResult {
    QMap<QString, QString> values;   // the inputs plus each evaluated formula, by name and by token key
    QString summary;                 // "Name: value" per evaluated formula, in line order
};

// A name lower-cased with everything but a-z and 0-9 removed ("Grand Total" -> "grandtotal"),
// where template tokens, value keys and formula names meet.
QString builderTokenKey(const QString& name);

// The name and expression of one formula line, or nothing when it defines nothing.
std::optional<std::pair<QString, QString>> parseBuilderCalculation(const QString& line);

// The token keys of every line that parses, in line order; empty keys left out.
QStringList builderCalculationNames(const QString& formulas);

// Evaluates the lines in order, each seeing the inputs and the lines before it. Never fails.
BuilderCalculationResult resolveBuilderCalculations(const QString& formulas, const QMap<QString, QString>& values);

// A computed value as written everywhere: two decimals, point separator, no grouping.
QString formattedBuilderNumber(double value);

}  // namespace nubo
