#include "trigger/PromptShortcutExpansion.h"

#include "core/StringHash.h"
#include "trigger/LiveTokens.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace nubo {

namespace {

constexpr QLatin1StringView typeSuffixes[] = {QLatin1StringView(".media"), QLatin1StringView(".app"),
                                              QLatin1StringView(".ai"),    QLatin1StringView(".web"),
                                              QLatin1StringView(".gif"),   QLatin1StringView(".e")};
constexpr int mostListedPerKind = 30;

// Lower case of one unit, without a library call for ASCII.
QChar lowerUnit(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    return c.toLower();
}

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

// What a collection listing shows: its first shortcuts and records, and how many it has.
struct Members {
    QList<const Clip*> clips;
    QList<const CollectionRecord*> records;
    int clipCount = 0;
    int recordCount = 0;
};

struct Candidate {
    qsizetype start;
    qsizetype length;
    qsizetype entry;
};

class MentionExpander {
public:
    // Only items whose token the prompt spells somewhere become entries: a
    // prompt names a few of many thousand, and an item it cannot name can
    // neither match nor make a mention ambiguous.
    MentionExpander(const QString& prompt, const QList<Clip>& clips, const QList<CollectionRecord>& records)
        : m_clips(clips), m_records(records), m_lowered(lowerUnits(prompt)) {
        qsizetype longest = 0;
        for (const Clip& clip : clips) {
            longest = std::max(longest, std::max(clip.key.size(), clip.group.size()));
            if (clip.groups)
                for (const QString& group : *clip.groups) longest = std::max(longest, group.size());
        }
        for (const CollectionRecord& record : records)
            longest = std::max(longest, std::max(record.alias.size(), record.collection.size()));
        spelledTokens(prompt, longest);

        // One walk over the library: the items' own tokens, and the members of
        // each collection whose name the prompt spells.
        std::unordered_set<QString, StringHash> seen;
        auto spelledCollection = [&](const QString& name) -> Members* {
            if (name.isEmpty() || !m_spelledHashes[loweredHash(name) % spelledBits]) return nullptr;
            QString token = lowerUnits(name);
            if (!m_spelled.count(token)) return nullptr;
            if (seen.insert(name).second) {
                m_collections << name;
                offer(Entry::Kind::Collection, m_collections.size() - 1, name);
            }
            return &m_members[token];
        };
        for (qsizetype i = 0; i < clips.size(); ++i) {
            const Clip& clip = clips[i];
            if (!clip.key.isEmpty()) offer(Entry::Kind::Shortcut, i, canonicalView(clip.key));
            // A shortcut counts once, whichever of its collections names it.
            QVarLengthArray<Members*, 4> counted;
            auto count = [&](const QString& group) {
                Members* members = spelledCollection(group);
                if (!members || counted.contains(members)) return;
                counted.append(members);
                if (members->clipCount++ < mostListedPerKind) members->clips << &clip;
            };
            count(clip.group);
            if (clip.groups)
                for (const QString& group : *clip.groups) count(group);
        }
        for (qsizetype i = 0; i < records.size(); ++i) {
            const CollectionRecord& record = records[i];
            offer(Entry::Kind::Record, i, canonicalView(record.alias));
            Members* members = spelledCollection(record.collection);
            if (members && members->recordCount++ < mostListedPerKind) members->records << &record;
        }
    }

    PromptShortcutExpansion expand(const QString& prompt) {
        std::vector<Candidate> candidates = find(prompt);
        std::stable_sort(candidates.begin(), candidates.end(), [this](const Candidate& a, const Candidate& b) {
            if (a.start != b.start) return a.start > b.start;
            if (a.length != b.length) return a.length > b.length;
            return m_entries[a.entry].token.size() > m_entries[b.entry].token.size();
        });
        std::vector<Candidate> accepted;
        qsizetype lowestReplaced = prompt.size();   // replacements run from the end, so one bound tells overlap
        for (const Candidate& c : candidates) {
            if (c.start + c.length > lowestReplaced) continue;
            accepted.push_back(c);
            lowestReplaced = c.start;
        }

        // Labels and paths gather from the last mention to the first; the text
        // is then written front to back in one pass, not shifted at each replacement.
        PromptShortcutExpansion result;
        QStringList paths;
        QStringList blocks;
        for (const Candidate& c : accepted) {
            QString label;
            QStringList entryPaths;
            blocks << expansion(m_entries[c.entry], label, entryPaths);
            appendOnce(paths, entryPaths);
            appendOnce(result.labels, {label});
        }
        qsizetype copied = 0;
        for (qsizetype i = qsizetype(accepted.size()) - 1; i >= 0; --i) {
            const Candidate& c = accepted[size_t(i)];
            result.text += QStringView(prompt).mid(copied, c.start - copied);
            result.text += blocks[i];
            copied = c.start + c.length;
        }
        result.text += QStringView(prompt).mid(copied);
        result.referencePaths = paths.mid(0, mostPromptReferencePaths);
        return result;
    }

private:
    static QString lowerUnits(QStringView text) {
        QString lowered(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) lowered[i] = lowerUnit(text[i]);   // offsets stay the same
        return lowered;
    }
    // StringHash of lowerUnits(text), without building it.
    static std::size_t loweredHash(QStringView text) { return StringHash::of(text, lowerUnit); }
    // promptCanonicalAlias() without copying: the token is the lowered view.
    static QStringView canonicalView(const QString& code) {
        QStringView view(code);
        // Stored codes rarely carry blanks at their ends; trimming only when they do saves a call per item.
        if (!view.isEmpty() && (view.front().isSpace() || view.back().isSpace())) view = view.trimmed();
        if (view.startsWith(u'/') || view.startsWith(u'\\')) view = view.mid(1);
        // Every suffix starts with "."; most codes have none near their end.
        const qsizetype size = view.size();
        const bool dotted = (size >= 2 && view[size - 2] == u'.') || (size >= 3 && view[size - 3] == u'.') ||
                            (size >= 4 && view[size - 4] == u'.') || (size >= 6 && view[size - 6] == u'.');
        if (!dotted) return view;
        for (const QLatin1StringView suffix : typeSuffixes) {
            if (view.endsWith(suffix, Qt::CaseInsensitive)) return view.chopped(suffix.size());
        }
        return view;
    }

    // Every text that stands between a mention start and a word boundary, no
    // longer than the longest code, alias or name.
    void spelledTokens(const QString& prompt, qsizetype longest) {
        const qsizetype size = prompt.size();
        for (qsizetype start = 0; start < size; ++start) {
            if (start > 0 && isWordCharacter(prompt[start - 1])) continue;
            const bool slash = prompt[start] == u'\\' || prompt[start] == u'/';
            for (qsizetype tokenStart = start; tokenStart <= start + (slash ? 1 : 0); ++tokenStart) {
                for (qsizetype end = tokenStart + 1; end <= std::min(size, tokenStart + longest); ++end) {
                    if (end < size && isWordCharacter(prompt[end])) continue;
                    QString token = m_lowered.mid(tokenStart, end - tokenStart);
                    m_spelledHashes[StringHash()(token) % spelledBits] = true;
                    m_spelled.insert(std::move(token));
                }
            }
        }
    }

    void offer(Entry::Kind kind, qsizetype index, QStringView name) {
        if (name.isEmpty() || !m_spelledHashes[loweredHash(name) % spelledBits]) return;
        QString token = lowerUnits(name);
        if (!m_spelled.count(token)) return;
        const auto [found, added] = m_byToken.emplace(token, qsizetype(m_entries.size()));
        if (!added) {
            found->second = -1;   // two items share it: neither is expanded
            return;
        }
        m_lengths.insert(token.size());
        m_entries.push_back({kind, index, std::move(token)});
    }

    // Every (start, entry) the mention pattern finds, each entry's matches not
    // overlapping one another, as a left-to-right search for each entry finds them.
    std::vector<Candidate> find(const QString& prompt) const {
        const QString& lowered = m_lowered;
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
                    const auto known = m_byToken.find(lowered.mid(tokenStart, *length));
                    const qsizetype entry = known == m_byToken.end() ? -1 : known->second;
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
        const auto found = m_members.find(lowerUnits(name));
        const Members members = found == m_members.end() ? Members{} : found->second;
        QStringList lines;
        for (const Clip* clip : members.clips) {
            const QString text = body(*clip);
            lines << QStringLiteral("• ") + promptCanonicalAlias(clip->key) + QStringLiteral(": ") + clip->name +
                         (text.isEmpty() ? QString() : QStringLiteral(" — ") + text);
            appendOnce(paths, clip->files);
        }
        for (const CollectionRecord* record : members.records) {
            lines << QStringLiteral("• ") + promptCanonicalAlias(record->alias) + QStringLiteral(": ") + record->name +
                         (record->values.isEmpty() ? QString() : QStringLiteral(" — ") + fieldLines(*record, QStringLiteral("; ")));
            appendOnce(paths, record->files);
        }
        if (members.clipCount + members.recordCount > 2 * mostListedPerKind)
            lines << QStringLiteral("• (Collection has more entries; showing the first 60.)");
        return QStringLiteral("Collection · ") + name + QStringLiteral(":\n") + lines.join(u'\n');
    }

    const QList<Clip>& m_clips;
    const QList<CollectionRecord>& m_records;
    QString m_lowered;   // the prompt, each unit lower-cased
    std::unordered_set<QString, StringHash> m_spelled;
    // A first, cheap test for the library's many items: most fail it without building their token.
    static constexpr std::size_t spelledBits = std::size_t(1) << 20;
    std::vector<bool> m_spelledHashes = std::vector<bool>(spelledBits);
    QStringList m_collections;
    std::vector<Entry> m_entries;
    std::unordered_map<QString, qsizetype, StringHash> m_byToken;   // -1: shared by two items
    std::set<qsizetype> m_lengths;
    std::unordered_map<QString, Members, StringHash> m_members;   // by lower-cased name, only names the prompt spells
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
    return MentionExpander(prompt, clips, records).expand(prompt);
}

}  // namespace nubo
