#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

// The calculator behind codes such as "\2+2" or "\sqrt(81)": a recursive-descent
// evaluator over doubles with a fixed set of functions. A value lives for one
// evaluation only; the static operations are pure and safe on any thread.
class MathExpression {
public:
    // Nesting (parentheses, signs, powers, arguments) deeper than this fails like
    // any other invalid text, so a pasted wall of "(((" cannot overflow the stack.
    static constexpr int maxDepth = 256;

    explicit MathExpression(const QString& text);

    // The value of the text, or nothing when it is not one complete, valid
    // expression or its value is not finite.
    static std::optional<double> evaluate(const QString& text);
    // A cheap test, without evaluation, of whether the text is meant as a calculation.
    static bool looksLikeExpression(const QString& text);
    // The one way a result is shown or pasted: "%.12g" in the C locale.
    static QString formatted(double value);

    // The prepared text, one user-perceived character per entry, and the read position.
    QStringList chars;
    int index = 0;

private:
    std::optional<double> expression();
    std::optional<double> term();
    std::optional<double> unary();
    std::optional<double> power();
    std::optional<double> primary();
    std::optional<double> number();
    std::optional<double> call(const QString& name);
    void skipSpaces();

    bool atEnd() const { return index >= chars.size(); }
    const QString& peek() const { return chars.at(index); }
    bool peekIs(char c) const;

    int m_depth = 0;
};

}  // namespace nubo
