#include "collections/DuplicateDetection.h"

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

QString shortcutSignature(const Clip& clip) {
    return QStringLiteral("shortcut|") + canonical(clip.key) + u'|' + canonical(clip.name) + u'|'
        + canonical(clip.text) + u'|' + fileList(clip.files);
}

QString recordSignature(const CollectionRecord& record, const QCollator& order) {
    QStringList fields = record.values.keys();
    std::stable_sort(fields.begin(), fields.end(),
                     [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    QStringList entries;
    entries.reserve(fields.size());
    for (const QString& field : fields)
        entries.append(canonical(field) + u'=' + canonical(record.values.value(field)));
    return QStringLiteral("record|") + canonical(record.alias) + u'|' + canonical(record.name) + u'|'
        + entries.join(u';') + u'|' + fileList(record.files);
}

// Calls `visit` with each collection of the clip once, as allGroups() lists
// them, without building the list.
template <typename Visit>
void forEachGroup(const Clip& clip, Visit visit) {
    visit(clip.group);
    if (!clip.groups) return;
    const QStringList& extra = *clip.groups;
    for (qsizetype i = 0; i < extra.size(); ++i) {
        bool seen = extra[i].compare(clip.group, Qt::CaseInsensitive) == 0;
        for (qsizetype j = 0; !seen && j < i; ++j)
            seen = extra[j].compare(extra[i], Qt::CaseInsensitive) == 0;
        if (!seen) visit(extra[i]);
    }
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
    QString code = key.trimmed();
    if (code.startsWith(u'\\') || code.startsWith(u'/')) code.remove(0, 1);
    code = code.toLower();
    code.chop(typeSuffixLength(code));
    return code;
}

QList<DuplicateShortcutGroup> findDuplicateShortcuts(const QList<Clip>& clips) {
    QHash<QString, std::vector<qsizetype>> byCode;
    QStringList codes;   // first appearance, so equal sort keys keep a stable order
    for (qsizetype i = 0; i < clips.size(); ++i) {
        const QString code = normalizedDuplicateCode(clips[i].key);
        if (code.isEmpty()) continue;
        auto& entry = byCode[code];
        if (entry.empty()) codes.append(code);
        entry.push_back(i);
    }
    const QCollator order = localeOrder();
    QList<DuplicateShortcutGroup> groups;
    for (const QString& code : codes) {
        const std::vector<qsizetype>& members = byCode.value(code);
        if (members.size() < 2) continue;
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
    for (const Clip& clip : clips) {
        QString signature;
        forEachGroup(clip, [&](const QString& name) {
            const auto found = itemsByCollection.find(name.toCaseFolded());
            if (found == itemsByCollection.end()) return;
            if (signature.isNull()) signature = shortcutSignature(clip).normalized(QString::NormalizationForm_C);
            found->append(signature);
        });
    }
    const QCollator order = localeOrder();
    for (const CollectionRecord& record : records) {
        const auto found = itemsByCollection.find(record.collection.toCaseFolded());
        if (found != itemsByCollection.end())
            found->append(recordSignature(record, order).normalized(QString::NormalizationForm_C));
    }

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
