#include "trigger/PromptShortcutExpansion.h"

#include "trigger/LiveTokens.h"

#include <QHash>

#include <algorithm>
#include <set>
#include <vector>

namespace nubo {

namespace {

constexpr QLatin1StringView typeSuffixes[] = {QLatin1StringView(".media"), QLatin1StringView(".app"),
                                              QLatin1StringView(".ai"),    QLatin1StringView(".web"),
                                              QLatin1StringView(".gif"),   QLatin1StringView(".e")};
constexpr int mostListedPerKind = 30;

bool isWordCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

QString fieldLines(const CollectionRecord& record, const QString& separator) {
    QStringList lines;
    // QMap keeps the field names in plain ascending string order.
    for (auto it = record.values.cbegin(); it != record.values.cend(); ++it)
        lines << it.key() + QStringLiteral(": ") + promptExpandTokens(it.value());
    return lines.join(separator);
}

QString body(const Clip& clip) { return promptExpandTokens(clip.text).trimmed(); }

void appendOnce(QStringList& list, const QStringList& items) {
    for (const QString& item : items)
        if (!list.contains(item)) list << item;
}

// One item a mention may name. The expansion is built only for the items a
// prompt mentions: most prompts name a few of many thousand.
struct Entry {
    enum class Kind { Shortcut, Record, Collection } kind;
    qsizetype index;   // into the clips, the records or the collection names
    QString token;
};

struct Candidate {
    qsizetype start;
    qsizetype length;
    qsizetype entry;
};

class MentionExpander {
public:
    MentionExpander(const QList<Clip>& clips, const QList<CollectionRecord>& records)
        : m_clips(clips), m_records(records) {
        for (qsizetype i = 0; i < clips.size(); ++i) {
            if (clips[i].key.isEmpty()) continue;
            add(Entry::Kind::Shortcut, i, promptCanonicalAlias(clips[i].key));
        }
        for (qsizetype i = 0; i < records.size(); ++i) add(Entry::Kind::Record, i, promptCanonicalAlias(records[i].alias));
        QSet<QString> seen;
        auto addCollection = [&](const QString& name) {
            if (name.isEmpty() || seen.contains(name)) return;
            seen.insert(name);
            m_collections << name;
            add(Entry::Kind::Collection, m_collections.size() - 1, name.toLower());
        };
        for (const Clip& clip : clips)
            for (const QString& group : clip.allGroups()) addCollection(group);
        for (const CollectionRecord& record : records) addCollection(record.collection);
    }

    PromptShortcutExpansion expand(const QString& prompt) const {
        std::vector<Candidate> candidates = find(prompt);
        std::stable_sort(candidates.begin(), candidates.end(), [this](const Candidate& a, const Candidate& b) {
            if (a.start != b.start) return a.start > b.start;
            if (a.length != b.length) return a.length > b.length;
            return m_entries[a.entry].token.size() > m_entries[b.entry].token.size();
        });
        PromptShortcutExpansion result;
        result.text = prompt;
        QStringList paths;
        qsizetype lowestReplaced = prompt.size();   // replacements run from the end, so one bound tells overlap
        for (const Candidate& c : candidates) {
            if (c.start + c.length > lowestReplaced) continue;
            const Entry& entry = m_entries[c.entry];
            QString label;
            QStringList entryPaths;
            result.text.replace(c.start, c.length, expansion(entry, label, entryPaths));
            lowestReplaced = c.start;
            appendOnce(paths, entryPaths);
            appendOnce(result.labels, {label});
        }
        result.referencePaths = paths.mid(0, mostPromptReferencePaths);
        return result;
    }

private:
    void add(Entry::Kind kind, qsizetype index, const QString& token) {
        if (token.isEmpty()) return;
        const auto found = m_byToken.constFind(token);
        if (found != m_byToken.cend()) {
            m_byToken[token] = -1;   // two items share it: neither is expanded
            return;
        }
        m_byToken.insert(token, qsizetype(m_entries.size()));
        m_entries.push_back({kind, index, token});
        m_lengths.insert(token.size());
    }

    // Every (start, entry) the mention pattern finds, each entry's matches not
    // overlapping one another, as a left-to-right search for each entry finds them.
    std::vector<Candidate> find(const QString& prompt) const {
        QString lowered = prompt;
        for (QChar& c : lowered) c = c.toLower();   // one unit per unit: offsets stay those of the prompt
        const qsizetype size = prompt.size();
        auto boundaryAt = [&](qsizetype at) { return at >= size || !isWordCharacter(prompt[at]); };
        auto suffixAt = [&](qsizetype at) -> qsizetype {
            for (const QLatin1StringView suffix : typeSuffixes) {
                if (QStringView(lowered).mid(at).startsWith(suffix) && boundaryAt(at + suffix.size())) return suffix.size();
            }
            return -1;
        };
        std::vector<Candidate> found;
        QHash<qsizetype, qsizetype> entryEnd;   // where each entry's last match ended
        for (qsizetype start = 0; start < size; ++start) {
            if (start > 0 && isWordCharacter(prompt[start - 1])) continue;
            const bool slash = prompt[start] == u'\\' || prompt[start] == u'/';
            QSet<qsizetype> matchedHere;
            for (const bool withSlash : {true, false}) {
                if (withSlash && !slash) continue;
                const qsizetype tokenStart = start + (withSlash ? 1 : 0);
                for (auto length = m_lengths.rbegin(); length != m_lengths.rend(); ++length) {
                    const qsizetype end = tokenStart + *length;
                    if (end > size) continue;
                    const qsizetype suffix = suffixAt(end);
                    if (suffix < 0 && !boundaryAt(end)) continue;
                    const qsizetype entry = m_byToken.value(lowered.mid(tokenStart, *length), -1);
                    if (entry < 0 || matchedHere.contains(entry) || entryEnd.value(entry, 0) > start) continue;
                    matchedHere.insert(entry);
                    const qsizetype matchEnd = end + std::max<qsizetype>(suffix, 0);
                    entryEnd.insert(entry, matchEnd);
                    found.push_back({start, matchEnd - start, entry});
                }
            }
        }
        return found;
    }

    QString expansion(const Entry& entry, QString& label, QStringList& paths) const {
        switch (entry.kind) {
        case Entry::Kind::Shortcut: {
            const Clip& clip = m_clips[entry.index];
            label = clip.name;
            paths = clip.files;
            const QString text = body(clip);
            return QStringLiteral("Saved shortcut · ") + clip.name + QStringLiteral(":\n") +
                   (text.isEmpty() ? QStringLiteral("(Use the attached media reference.)") : text);
        }
        case Entry::Kind::Record: {
            const CollectionRecord& record = m_records[entry.index];
            label = record.name;
            paths = record.files;
            return QStringLiteral("Saved record · ") + record.name + QStringLiteral(":\n") +
                   (record.values.isEmpty() ? record.name : fieldLines(record, QStringLiteral("\n")));
        }
        case Entry::Kind::Collection: break;
        }
        const QString& name = m_collections[entry.index];
        label = name;
        QStringList lines;
        QStringList collected;
        int shortcuts = 0;
        for (const Clip& clip : m_clips) {
            if (!clip.allGroups().contains(name, Qt::CaseInsensitive)) continue;
            if (++shortcuts > mostListedPerKind) continue;
            const QString text = body(clip);
            lines << QStringLiteral("• ") + promptCanonicalAlias(clip.key) + QStringLiteral(": ") + clip.name +
                         (text.isEmpty() ? QString() : QStringLiteral(" — ") + text);
            appendOnce(collected, clip.files);
        }
        QStringList recordLines;
        QStringList recordPaths;
        int records = 0;
        for (const CollectionRecord& record : m_records) {
            if (record.collection.compare(name, Qt::CaseInsensitive) != 0) continue;
            if (++records > mostListedPerKind) continue;
            lines << QStringLiteral("• ") + promptCanonicalAlias(record.alias) + QStringLiteral(": ") + record.name +
                         (record.values.isEmpty() ? QString() : QStringLiteral(" — ") + fieldLines(record, QStringLiteral("; ")));
            appendOnce(collected, record.files);
        }
        if (shortcuts + records > 2 * mostListedPerKind)
            lines << QStringLiteral("• (Collection has more entries; showing the first 60.)");
        paths = collected;
        return QStringLiteral("Collection · ") + name + QStringLiteral(":\n") + lines.join(u'\n');
    }

    const QList<Clip>& m_clips;
    const QList<CollectionRecord>& m_records;
    QStringList m_collections;
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_byToken;   // -1: shared by two items
    std::set<qsizetype> m_lengths;
};

}  // namespace

QString promptCanonicalAlias(const QString& code) {
    QString alias = code.trimmed().toLower();
    if (alias.startsWith(u'/') || alias.startsWith(u'\\')) alias.remove(0, 1);
    for (const QLatin1StringView suffix : typeSuffixes) {
        if (alias.endsWith(suffix)) {
            alias.chop(suffix.size());
            break;
        }
    }
    return alias;
}

PromptShortcutExpansion expandPromptShortcutMentions(const QString& prompt, const QList<Clip>& clips,
                                                     const QList<CollectionRecord>& records) {
    if (prompt.isEmpty()) return {};
    return MentionExpander(clips, records).expand(prompt);
}

}  // namespace nubo
