// Feeds arbitrary text to the calculator: evaluation, recognition and
// formatting must survive anything a user can type or paste.
#include "core/MathExpression.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)nubo::MathExpression::looksLikeExpression(text);
    if (const auto value = nubo::MathExpression::evaluate(text)) {
        if (!std::isfinite(*value)) __builtin_trap();   // evaluate promises finite values only
        (void)nubo::MathExpression::formatted(*value);
    }
    return 0;
}
