#pragma once

#include <QString>

#include <cstddef>

namespace nubo {

// A cheap hash of a text's UTF-16 units (FNV-1a) for std::unordered_map and
// std::unordered_set keyed by short texts (codes, aliases, collection names):
// in the indexes that walk a whole library per build it is many times faster
// than qHash(QString), whose seeded hashing dominates those walks.
struct StringHash {
    std::size_t operator()(const QString& text) const noexcept {
        std::size_t hash = 1469598103934665603ull;
        for (const QChar c : text) {
            hash ^= c.unicode();
            hash *= 1099511628211ull;
        }
        return hash;
    }
};

}  // namespace nubo
