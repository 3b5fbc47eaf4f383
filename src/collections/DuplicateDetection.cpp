#include "collections/DuplicateDetection.h"

#include "collections/ClipGroups.h"
#include "core/Collation.h"
#include "core/StringHash.h"
#include "core/TriggerGrammar.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace nubo {

namespace {

constexpr QChar unitSeparator(0x1F);

// Case-insensitive, not numeric: the order of group lists and of field names.
QCollator localeOrder() { return caseInsensitiveCollator(); }

// Maps UTF-16 units so that comparing them gives code-point order: surrogates
// sort above every unit of the basic plane.
char16_t codePointRank(char16_t unit) {
    if (unit >= 0xE000) return char16_t(unit - 0x800);
    if (unit >= 0xD800) return char16_t(unit + 0x2000);
    return unit;
}

QString fileList(const QStringList& files) {
    if (files.isEmpty()) return {};
    QStringList names;
    names.reserve(files.size());
    for (const QString& path : files)
        names.append(path.mid(path.lastIndexOf(u'/') + 1).toLower().normalized(QString::NormalizationForm_C));
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
    return names.join(u',');
}

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// Appends canonical(text) without the intermediate copies: signatures are
// built for every item of the profile on each data change.
void appendCanonical(QString& out, const QString& text) {
    const QChar* data = text.constData();
    qsizetype begin = 0, end = text.size();
    while (begin < end && data[begin].isSpace()) ++begin;
    while (end > begin && data[end - 1].isSpace()) --end;
    if (!isAscii(QStringView(data + begin, end - begin))) {
        out += canonical(text);
        return;
    }
    // The canonical text is never longer: write it into room made once.
    const qsizetype at = out.size();
    out.resize(at + end - begin);
    QChar* p = out.data() + at;
    bool blank = false;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u' ' || (c >= 0x09 && c <= 0x0D)) {
            blank = true;
            continue;
        }
        if (blank) *p++ = u' ';
        blank = false;
        *p++ = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    out.resize(p - out.constData());
}

QString composed(QString text) {
    return isAscii(text) ? text : text.normalized(QString::NormalizationForm_C);
}

// The signature of a shortcut into `signature`, reusing its memory.
void shortcutSignatureInto(QString& signature, const Clip& clip) {
    signature.resize(0);
    signature.reserve(16 + clip.key.size() + clip.name.size() + clip.text.size());
    signature += QLatin1StringView("shortcut|");
    appendCanonical(signature, clip.key);
    signature += u'|';
    appendCanonical(signature, clip.name);
    signature += u'|';
    appendCanonical(signature, clip.text);
    signature += u'|';
    if (!clip.files.isEmpty()) signature += fileList(clip.files);
    if (!isAscii(signature)) signature = signature.normalized(QString::NormalizationForm_C);
}

QString shortcutSignature(const Clip& clip) {
    QString signature;
    shortcutSignatureInto(signature, clip);
    return signature;
}

QString recordSignature(const CollectionRecord& record, const QCollator& order) {
    QStringList fields = record.values.keys();
    std::stable_sort(fields.begin(), fields.end(),
                     [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    QString signature;
    signature.reserve(64 + record.alias.size() + record.name.size());
    signature += QLatin1StringView("record|");
    appendCanonical(signature, record.alias);
    signature += u'|';
    appendCanonical(signature, record.name);
    signature += u'|';
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) signature += u';';
        appendCanonical(signature, fields[i]);
        signature += u'=';
        appendCanonical(signature, record.values.value(fields[i]));
    }
    signature += u'|';
    signature += fileList(record.files);
    return composed(std::move(signature));
}

// The collections an item is filed under, by case-folded name (a name listed
// twice is one bucket). The exact spellings met are remembered, so a library's
// walk folds each spelling once.
class CollectionBuckets {
public:
    explicit CollectionBuckets(const QStringList& collections) {
        m_ofListed.reserve(size_t(collections.size()));
        for (const QString& name : collections)
            m_ofListed.push_back(m_byFolded.try_emplace(name.toCaseFolded(), int(m_byFolded.size())).first->second);
    }
    int count() const { return int(m_byFolded.size()); }
    // The bucket of collections[i].
    int ofListed(qsizetype i) const { return m_ofListed[size_t(i)]; }
    // The bucket of `name`; -1 when no listed collection has that name.
    int find(const QString& name) {
        if (const auto known = m_bySpelling.find(name); known != m_bySpelling.end()) return known->second;
        const auto folded = m_byFolded.find(name.toCaseFolded());
        return m_bySpelling.emplace(name, folded == m_byFolded.end() ? -1 : folded->second).first->second;
    }

private:
    std::unordered_map<QString, int, StringHash> m_byFolded;
    std::unordered_map<QString, int, StringHash> m_bySpelling;
    std::vector<int> m_ofListed;
};

// Hashes of the pieces `signature` holds between unit separators: equal joined
// signatures split into the same pieces, so their hash multisets are equal too.
void addPieceHashes(QStringView signature, std::vector<std::uint64_t>& out) {
    for (qsizetype start = 0;;) {
        const qsizetype end = signature.indexOf(unitSeparator, start);
        out.push_back(qHash(signature.sliced(start, (end < 0 ? signature.size() : end) - start), 0));
        if (end < 0) return;
        start = end + 1;
    }
}

// A collection's fingerprint: its sorted piece hashes folded into one value.
std::uint64_t fingerprintOf(const std::vector<std::uint64_t>& sortedHashes) {
    std::uint64_t fingerprint = sortedHashes.size();
    for (const std::uint64_t hash : sortedHashes) fingerprint = (fingerprint ^ hash) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
    return fingerprint;
}

// normalizedDuplicateCode(key) into `code`, reusing its memory while the
// code is not kept: the search takes the code of every shortcut.
void duplicateCodeInto(const QString& key, QString& code) {
    QStringView view = QStringView(key).trimmed();
    if (view.startsWith(u'\\') || view.startsWith(u'/')) view = view.mid(1);
    if (!isAscii(view)) {
        code = normalizedDuplicateCode(key);
        return;
    }
    code.resize(view.size());
    QChar* out = code.data();
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t c = view[i].unicode();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    code.chop(typeSuffixLength(code));
}

}  // namespace

int compareCodePoints(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y) return codePointRank(x) < codePointRank(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

QString canonical(const QString& text) {
    QString lowered = text.trimmed().toLower();
    // Most texts are plain ASCII with single blanks: nothing to replace.
    bool plain = true;
    for (qsizetype i = 0; plain && i < lowered.size(); ++i) {
        const char16_t c = lowered[i].unicode();
        plain = c < 0x80 && !(c >= 0x09 && c <= 0x0D) && !(c == u' ' && i > 0 && lowered[i - 1] == u' ');
    }
    if (plain) return lowered;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return lowered.replace(whiteSpace, QStringLiteral(" "));
}

QString normalizedDuplicateCode(const QString& key) {
    QStringView code = QStringView(key).trimmed();
    if (code.startsWith(u'\\') || code.startsWith(u'/')) code = code.mid(1);
    QString lowered = code.toString().toLower();
    lowered.chop(typeSuffixLength(lowered));
    return lowered;
}

QList<DuplicateShortcutGroup> findDuplicateShortcuts(const QList<Clip>& clips) {
    // Codes are matched by sorting (hash, position) pairs rather than through a
    // hash table of 100,000 texts, whose scattered reads dominated the search;
    // only shortcuts whose hash repeats get their code built and compared.
    struct Keyed {
        std::size_t hash;
        qsizetype index;
        auto operator<=>(const Keyed&) const = default;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(clips.size()));
    QString code;
    for (qsizetype i = 0; i < clips.size(); ++i) {
        duplicateCodeInto(clips[i].key, code);
        if (!code.isEmpty()) keyed.push_back({StringHash()(code), i});
    }
    std::sort(keyed.begin(), keyed.end());
    // Members by their first one, in input order, so equal sort keys keep a stable order.
    std::vector<std::pair<QString, std::vector<qsizetype>>> entries;
    for (size_t run = 0; run < keyed.size();) {
        size_t end = run + 1;
        while (end < keyed.size() && keyed[end].hash == keyed[run].hash) ++end;
        // The run's codes, split into the groups of equal ones (a shared hash is not enough).
        std::vector<std::pair<QString, std::vector<qsizetype>>> split;
        for (size_t k = run; end - run > 1 && k < end; ++k) {
            duplicateCodeInto(clips[keyed[k].index].key, code);
            const auto same = std::find_if(split.begin(), split.end(), [&](const auto& e) { return e.first == code; });
            if (same == split.end()) split.push_back({code, {keyed[k].index}});
            else same->second.push_back(keyed[k].index);
        }
        for (auto& entry : split)
            if (entry.second.size() > 1) entries.push_back(std::move(entry));
        run = end;
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.second.front() < b.second.front(); });
    const QCollator order = localeOrder();
    QList<DuplicateShortcutGroup> groups;
    for (const auto& [code, members] : entries) {
        DuplicateShortcutGroup group{code, code, {}, {}};
        for (qsizetype index : members) {
            const Clip& clip = clips[index];
            group.clips.append(clip);
            forEachGroup(clip, [&](const QString& name) {
                if (!group.collections.contains(name, Qt::CaseInsensitive)) group.collections.append(name);
            });
        }
        std::stable_sort(group.collections.begin(), group.collections.end(),
                         [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
        groups.append(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        return order.compare(a.shortcut, b.shortcut) < 0;
    });
    return groups;
}

QList<DuplicateCollectionGroup> findDuplicateCollections(const QStringList& collections, const QList<Clip>& clips,
                                                         const QList<CollectionRecord>& records) {
    // Two collections are identical when their joined signatures are. Building
    // and sorting every signature of a large library takes most of a second, so
    // a first pass compares fingerprints (the sorted hashes of the signatures'
    // pieces, equal whenever the joined texts are) and only collections whose
    // fingerprint is shared get their exact signature.
    CollectionBuckets buckets(collections);
    std::vector<std::vector<std::uint64_t>> hashes(size_t(buckets.count()));
    QString signature;
    for (const Clip& clip : clips) {
        bool built = false;
        forEachGroup(clip, [&](const QString& name) {
            const int bucket = buckets.find(name);
            if (bucket < 0) return;
            if (!built) shortcutSignatureInto(signature, clip);
            built = true;
            addPieceHashes(signature, hashes[size_t(bucket)]);
        });
    }
    const QCollator order = localeOrder();
    for (const CollectionRecord& record : records)
        if (const int bucket = buckets.find(record.collection); bucket >= 0)
            addPieceHashes(recordSignature(record, order), hashes[size_t(bucket)]);

    std::vector<std::uint64_t> fingerprints(hashes.size());
    for (size_t b = 0; b < hashes.size(); ++b) {
        std::sort(hashes[b].begin(), hashes[b].end());
        fingerprints[b] = fingerprintOf(hashes[b]);
    }
    std::unordered_map<std::uint64_t, int> listings;   // collection names per fingerprint
    for (qsizetype i = 0; i < collections.size(); ++i)
        if (const int b = buckets.ofListed(i); !hashes[size_t(b)].empty()) ++listings[fingerprints[size_t(b)]];
    std::vector<char> candidate(hashes.size(), 0);
    bool anyCandidate = false;
    for (size_t b = 0; b < hashes.size(); ++b) {
        candidate[b] = !hashes[b].empty() && listings[fingerprints[b]] >= 2;
        anyCandidate = anyCandidate || candidate[b];
    }
    if (!anyCandidate) return {};

    std::vector<QStringList> items(hashes.size());
    for (const Clip& clip : clips) {
        QString signature;
        forEachGroup(clip, [&](const QString& name) {
            const int bucket = buckets.find(name);
            if (bucket < 0 || !candidate[size_t(bucket)]) return;
            if (signature.isNull()) signature = shortcutSignature(clip);
            items[size_t(bucket)].append(signature);
        });
    }
    for (const CollectionRecord& record : records)
        if (const int bucket = buckets.find(record.collection); bucket >= 0 && candidate[size_t(bucket)])
            items[size_t(bucket)].append(recordSignature(record, order));

    std::vector<std::optional<QString>> signatureOf(hashes.size());   // by bucket: a name listed twice is joined once
    QHash<QString, QStringList> namesBySignature;
    QStringList signatures;
    for (qsizetype i = 0; i < collections.size(); ++i) {
        const size_t b = size_t(buckets.ofListed(i));
        if (!candidate[b]) continue;
        if (!signatureOf[b]) {
            QStringList& list = items[b];
            std::sort(list.begin(), list.end(),
                      [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
            signatureOf[b] = list.join(unitSeparator);
        }
        auto& names = namesBySignature[*signatureOf[b]];
        if (names.isEmpty()) signatures.append(*signatureOf[b]);
        names.append(collections[i]);
    }

    QList<DuplicateCollectionGroup> groups;
    for (const QString& signature : signatures) {
        QStringList names = namesBySignature.value(signature);
        if (names.size() < 2) continue;
        std::stable_sort(names.begin(), names.end(),
                         [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
        groups.append({signature, names, int(signature.count(unitSeparator)) + 1});
    }
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        return order.compare(a.collectionNames.value(0), b.collectionNames.value(0)) < 0;
    });
    return groups;
}

}  // namespace nubo
