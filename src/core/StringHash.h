#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

namespace nubo {

// A cheap hash of a text's UTF-16 units (FNV-1a) for std::unordered_map and
// std::unordered_set keyed by short texts (codes, aliases, collection names):
// in the indexes that walk a whole library per build it is many times faster
// than qHash(QString), whose seeded hashing dominates those walks.
struct StringHash {
    // The hash of `text` with each unit first passed through `unit` (a case
    // mapping, say), without building the mapped text.
    template <typename Map>
    static std::size_t of(QStringView text, Map unit) noexcept {
        std::size_t hash = 1469598103934665603ull;
        for (const QChar c : text) {
            hash ^= unit(c).unicode();
            hash *= 1099511628211ull;
        }
        return hash;
    }
    std::size_t operator()(const QString& text) const noexcept {
        return of(text, [](QChar c) { return c; });
    }
};

}  // namespace nubo
