// The array splitter must never cut a text into runs that each parse while the
// whole text does not (or gives other elements): the store trusts a
// successful parallel decode as much as one plain pass.
#include "core/ParallelJsonArray.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace nubo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int parts = 2 + data[0] % 4;
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    const auto runs = ParallelJsonArray::split(text, parts);
    if (!runs) return 0;

    QJsonArray joined;
    for (const QByteArrayView run : *runs) {
        if (run.data() < text.constData() || run.data() + run.size() > text.constData() + text.size()) std::abort();
        QByteArray piece;
        piece.append('[').append(run).append(']');
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(piece, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) return 0;   // the plain pass decides
        for (const QJsonValue& value : document.array()) joined.append(value);
    }
    QJsonParseError error{};
    const QJsonDocument whole = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !whole.isArray() || whole.array() != joined) std::abort();
    return 0;
}
