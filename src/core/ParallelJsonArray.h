#pragma once

#include "core/StoredJson.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>
#include <functional>
#include <optional>

namespace nubo {

// Encoding and decoding of the large JSON arrays the stores keep (a profile's
// shortcuts can number 100,000). QJsonDocument works on one core; the elements
// are independent, so the array is cut into runs of whole elements that are
// encoded or decoded in parallel, and the result is exactly what one
// storedJson pass gives (QJsonDocument's, without raw control characters in
// strings).
class ParallelJsonArray {
public:
    // The number of runs a job of `count` elements is split into.
    static int partsFor(qsizetype count);

    // Runs job(0) ... job(parts - 1), the calling thread taking part; returns when all are done.
    static void run(int parts, const std::function<void(int)>& job);

    // Cuts the text of a JSON array into at most `parts` runs of whole elements
    // (each without the brackets and the commas between runs). No value when the
    // text is not shaped like one array; an empty list for "[]".
    static std::optional<QList<QByteArrayView>> split(QByteArrayView text, int parts);

    // Compact JSON of the array of `encode(item)`.
    template <typename T, typename Encode>
    static QByteArray encode(const QList<T>& items, Encode encode);

    // The array of `decode(object)`; false when the text is no JSON array or any
    // element is not an object that decodes (then `out` is unchanged).
    template <typename T, typename Decode>
    static bool decode(QByteArrayView text, Decode decode, QList<T>& out);

private:
    template <typename T, typename Decode>
    static bool decodeRun(const QByteArray& text, Decode& decode, QList<T>& out);
};

template <typename T, typename Encode>
QByteArray ParallelJsonArray::encode(const QList<T>& items, Encode encode) {
    const int parts = partsFor(items.size());
    QList<QByteArray> pieces(parts);
    run(parts, [&](int part) {
        const qsizetype begin = items.size() * part / parts;
        const qsizetype end = items.size() * (part + 1) / parts;
        QJsonArray array;
        for (qsizetype i = begin; i < end; ++i) array.append(encode(items[i]));
        pieces[part] = QJsonDocument(array).toJson(QJsonDocument::Compact);
    });
    if (parts == 1) return pieces[0];
    qsizetype total = 0;
    for (const QByteArray& piece : pieces) total += piece.size();
    QByteArray out;
    out.reserve(total);
    out.append('[');
    bool first = true;
    for (const QByteArray& piece : pieces) {
        if (piece.size() <= 2) continue;   // an empty run: "[]"
        if (!first) out.append(',');
        out.append(QByteArrayView(piece).sliced(1, piece.size() - 2));
        first = false;
    }
    out.append(']');
    return out;
}

template <typename T, typename Decode>
bool ParallelJsonArray::decodeRun(const QByteArray& text, Decode& decode, QList<T>& out) {
    const std::optional<QJsonDocument> document = storedJson(text);
    if (!document || !document->isArray()) return false;
    const QJsonArray array = document->array();
    QList<T> items;
    items.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (!value.isObject()) return false;
        auto decoded = decode(value.toObject());
        if (!decoded) return false;
        items.append(std::move(decoded).value());
    }
    out = std::move(items);
    return true;
}

template <typename T, typename Decode>
bool ParallelJsonArray::decode(QByteArrayView text, Decode decode, QList<T>& out) {
    // Runs of about a megabyte: the pool decodes a few at a time, so only a few
    // text copies and documents are alive at once beside the growing result.
    constexpr qsizetype runBytes = qsizetype(1) << 20;
    int parts = partsFor(text.size() / 400);   // a rough element count
    if (parts > 1) parts = int(std::max<qsizetype>(parts, std::min<qsizetype>(text.size() / runBytes, 1024)));
    const auto runs = parts > 1 ? split(text, parts) : std::nullopt;
    if (!runs || runs->size() <= 1) return decodeRun(text.toByteArray(), decode, out);

    QList<QList<T>> decoded(runs->size());
    QList<char> ok(runs->size(), 0);
    run(int(runs->size()), [&](int part) {
        const QByteArrayView body = (*runs)[part];
        QByteArray piece;
        piece.reserve(body.size() + 2);
        piece.append('[').append(body).append(']');
        ok[part] = decodeRun(piece, decode, decoded[part]);
    });
    // A run that fails leaves the verdict to one plain pass over the whole text.
    if (ok.contains(0)) return decodeRun(text.toByteArray(), decode, out);
    qsizetype total = 0;
    for (const auto& list : decoded) total += list.size();
    QList<T> items;
    items.reserve(total);
    for (auto& list : decoded) {
        std::move(list.begin(), list.end(), std::back_inserter(items));
        list = QList<T>();   // hand the run's memory back as the result grows
    }
    out = std::move(items);
    return true;
}

}  // namespace nubo
