#include "collections/DuplicateDetection.h"

#include "collections/ClipGroups.h"
#include "core/TriggerGrammar.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace nubo {

namespace {

constexpr QChar unitSeparator(0x1F);

// Case-insensitive, not numeric: the order of group lists and of field names.
QCollator localeOrder() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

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
    bool blank = false;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u' ' || (c >= 0x09 && c <= 0x0D)) {
            blank = true;
            continue;
        }
        if (blank) out += u' ';
        blank = false;
        out += QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
}

QString composed(QString text) {
    return isAscii(text) ? text : text.normalized(QString::NormalizationForm_C);
}

QString shortcutSignature(const Clip& clip) {
    QString signature;
    signature.reserve(16 + clip.key.size() + clip.name.size() + clip.text.size());
    signature += QLatin1StringView("shortcut|");
    appendCanonical(signature, clip.key);
    signature += u'|';
    appendCanonical(signature, clip.name);
    signature += u'|';
    appendCanonical(signature, clip.text);
    signature += u'|';
    signature += fileList(clip.files);
    return composed(std::move(signature));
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
    // A code met once costs one hash entry; only repeats get a member list.
    struct Entry {
        qsizetype first = -1;
        std::vector<qsizetype> more;
    };
    QHash<QString, qsizetype> entryOf;
    std::vector<Entry> entries;
    std::vector<QString> codes;   // by entry, in first appearance, so equal sort keys keep a stable order
    for (qsizetype i = 0; i < clips.size(); ++i) {
        const QString code = normalizedDuplicateCode(clips[i].key);
        if (code.isEmpty()) continue;
        const auto found = entryOf.constFind(code);
        if (found == entryOf.cend()) {
            entryOf.insert(code, qsizetype(entries.size()));
            entries.push_back({i, {}});
            codes.push_back(code);
        } else {
            entries[size_t(*found)].more.push_back(i);
        }
    }
    const QCollator order = localeOrder();
    QList<DuplicateShortcutGroup> groups;
    for (size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].more.empty()) continue;
        const QString& code = codes[e];
        std::vector<qsizetype> members{entries[e].first};
        members.insert(members.end(), entries[e].more.begin(), entries[e].more.end());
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
    // Each item's signature is built once and filed under every collection it
    // belongs to (by case-folded name), rather than scanning all items per
    // collection: the same multisets, in one pass.
    QHash<QString, QStringList> itemsByCollection;
    for (const QString& name : collections) itemsByCollection.insert(name.toCaseFolded(), {});
    // Items of one collection mostly follow each other: the last bucket is kept at hand.
    QString lastName;
    QStringList* lastBucket = nullptr;
    const auto bucketOf = [&](const QString& name) {
        if (lastName.isNull() || name != lastName) {
            const auto found = itemsByCollection.find(name.toCaseFolded());
            lastBucket = found == itemsByCollection.end() ? nullptr : &*found;
            lastName = name;
        }
        return lastBucket;
    };
    for (const Clip& clip : clips) {
        QString signature;
        forEachGroup(clip, [&](const QString& name) {
            QStringList* bucket = bucketOf(name);
            if (!bucket) return;
            if (signature.isNull()) signature = shortcutSignature(clip);
            bucket->append(signature);
        });
    }
    const QCollator order = localeOrder();
    for (const CollectionRecord& record : records)
        if (QStringList* bucket = bucketOf(record.collection)) bucket->append(recordSignature(record, order));

    QHash<QString, QString> signatureOf;   // by case-folded name: a name listed twice is joined once
    QHash<QString, QStringList> namesBySignature;
    QStringList signatures;
    for (const QString& name : collections) {
        const QString folded = name.toCaseFolded();
        auto known = signatureOf.constFind(folded);
        if (known == signatureOf.cend()) {
            QStringList items = itemsByCollection.value(folded);
            std::sort(items.begin(), items.end(),
                      [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
            known = signatureOf.insert(folded, items.join(unitSeparator));
        }
        if (known->isEmpty()) continue;   // empty collections never count as identical
        auto& names = namesBySignature[*known];
        if (names.isEmpty()) signatures.append(*known);
        names.append(name);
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
