/*
 * Seeds a list of shortcuts with built-in links, portraits and a launch entry for the application,
 * and repairs a few fields of those already there. The tables at the top supply the rows. The
 * merge first turns them into codes, then looks up all codes in one pass over the caller's list,
 * and only then edits or appends. Two smaller functions add the matching collection names and pick
 * out the portraits that still need a picture.
 */
#include "core/DefaultShortcuts.h"

#include "core/TriggerGrammar.h"

#include <QHash>
#include <QSet>

namespace nubo {

namespace defaultShortcuts {

// The table is built on the first call and lives until the program ends, so the merge can keep
// pointers to its rows. Two stems may share an address: "facebook" and "fb" give two separate
// shortcuts to one site.
const QList<DefaultLink>& websites() {
    static const QList<DefaultLink> rows{
        {"google", "Google", "https://www.google.com"},
        {"facebook", "Facebook", "https://www.facebook.com"},
        {"fb", "Facebook", "https://www.facebook.com"},
        {"linkedin", "LinkedIn", "https://www.linkedin.com"},
        {"youtube", "YouTube", "https://www.youtube.com"},
        {"gmail", "Gmail", "https://mail.google.com"},
        {"instagram", "Instagram", "https://www.instagram.com"},
        {"x", "X", "https://x.com"},
        {"wikipedia", "Wikipedia", "https://www.wikipedia.org"},
        {"reddit", "Reddit", "https://www.reddit.com"},
        {"amazon", "Amazon", "https://www.amazon.com"},
    };
    return rows;
}

const QList<DefaultLink>& assistants() {
    static const QList<DefaultLink> rows{
        {"chatgpt", "ChatGPT", "https://chatgpt.com"},
        {"gemini", "Gemini", "https://gemini.google.com"},
        {"claude", "Claude", "https://claude.ai"},
        {"perplexity", "Perplexity", "https://www.perplexity.ai"},
        {"copilot", "Microsoft Copilot", "https://copilot.microsoft.com"},
        {"grok", "Grok", "https://grok.com"},
        {"deepseek", "DeepSeek", "https://chat.deepseek.com"},
        {"mistral", "Mistral Le Chat", "https://chat.mistral.ai"},
        {"poe", "Poe", "https://poe.com"},
        {"metaai", "Meta AI", "https://www.meta.ai"},
    };
    return rows;
}

const QList<DefaultPortrait>& portraits() {
    static const QList<DefaultPortrait> rows{
        {"einstein", "Albert Einstein", "Albert_Einstein"},
        {"curie", "Marie Curie", "Marie_Curie"},
        {"newton", "Isaac Newton", "Isaac_Newton"},
        {"darwin", "Charles Darwin", "Charles_Darwin"},
        {"tesla", "Nikola Tesla", "Nikola_Tesla"},
        {"lovelace", "Ada Lovelace", "Ada_Lovelace"},
        {"gandhi", "Mahatma Gandhi", "Mahatma_Gandhi"},
        {"mandela", "Nelson Mandela", "Nelson_Mandela"},
        {"davinci", "Leonardo da Vinci", "Leonardo_da_Vinci"},
        {"shakespeare", "William Shakespeare", "William_Shakespeare"},
    };
    return rows;
}

// The merge files its records under these same four names, so a collection newly used for seeding
// belongs here too. The order is the one in which missing names are appended.
const QStringList& collections() {
    static const QStringList names{websitesCollection, assistantsCollection, portraitsCollection,
                                   applicationsCollection};
    return names;
}

}  // namespace defaultShortcuts

namespace {

using namespace defaultShortcuts;

// Where each default code first occurs in a list: one pass, whatever its size.
// Most stored codes differ from every default in length or in their last
// letter, so those are passed over without a comparison.
class FirstByCode {
public:
    // Call this for every code before scan(), since a code added later would stay at -1 and look
    // absent. The code must not be empty, because its last character is read.
    void want(const QString& code) {
        // Taken before the append, so the current size is the index the new entry is about to get.
        m_byLength[code.size()].append(int(m_wanted.size()));
        m_wanted.append({code, -1});
        m_lastLetters.insert(code.back().toLower().unicode());
    }
    void scan(const QList<Clip>& clips) {
        for (qsizetype i = 0; i < clips.size(); ++i) {
            const QString& key = clips[i].key;
            if (key.isEmpty()) continue;
            // Case folding here keeps the length, so only codes as long as the key can match it.
            const auto sameLength = m_byLength.constFind(key.size());
            if (sameLength == m_byLength.cend()) continue;
            // Outside ASCII a letter may fold onto an ASCII one: those are compared in full.
            const char16_t last = key.back().unicode();
            if (last < 0x80 && !m_lastLetters.contains(QChar(last).toLower().unicode())) continue;
            // Codes can share a length: "/nubo" and "/wexa" both sit under 5. A key "/NUBO" passes
            // the last-letter test through "o", then matches the first of them and not the second.
            for (const int wanted : *sameLength) {
                Wanted& entry = m_wanted[wanted];
                // A position already found is kept, so with duplicate codes the earliest record
                // counts.
                if (entry.first < 0 && key.compare(entry.code, Qt::CaseInsensitive) == 0) entry.first = i;
            }
        }
    }
    // The index of the first record with `code`, or -1.
    qsizetype operator[](const QString& code) const {
        // Unlike scan(), this compares exactly: pass the code as it was given to want(). A code
        // never asked for also yields -1.
        for (const Wanted& entry : m_wanted)
            if (entry.code == code) return entry.first;
        return -1;
    }

private:
    struct Wanted {
        QString code;
        qsizetype first;
    };
    QList<Wanted> m_wanted;
    // Holds indexes into m_wanted rather than pointers, which would dangle when that list grows.
    QHash<qsizetype, QList<int>> m_byLength;
    QSet<char16_t> m_lastLetters;
};

Clip linkClip(const DefaultLink& row, const QString& code, const QString& collection) {
    return Clip{.key = code, .name = row.name, .text = QString(), .group = collection, .webURL = row.url};
}

}  // namespace

bool mergeDefaultShortcuts(QList<Clip>& clips, const OwnApplication& own) {
    struct LinkRow {
        const DefaultLink* row;
        QString code;
        QString collection;
    };
    QList<LinkRow> links;
    QSet<QString> websiteStems;
    for (const DefaultLink& row : websites()) websiteStems.insert(row.stem);
    for (const QList<DefaultLink>* table : {&websites(), &assistants()}) {
        for (const DefaultLink& row : *table) {
            // A stem found in both tables would go to the websites collection, whichever table its
            // row came from.
            const QString collection = websiteStems.contains(row.stem) ? websitesCollection : assistantsCollection;
            links.append({&row, collectionTrigger(QLatin1Char('/') + row.stem, collection), collection});
        }
    }
    // Runs parallel to portraits(): index i means the same row in both.
    QList<QString> portraitCodes;
    for (const DefaultPortrait& row : portraits())
        portraitCodes.append(collectionTrigger(QLatin1Char('/') + row.stem, portraitsCollection));

    // The default codes differ from each other, so what the list held before
    // decides for every row; records appended here never match a later row.
    FirstByCode first;
    for (const LinkRow& link : links) first.want(link.code);
    for (const QString& code : portraitCodes) first.want(code);
    first.want(ownLaunchCode);
    first.want(legacyOwnLaunchCode);
    first.scan(clips);

    bool changed = false;
    for (const LinkRow& link : links) {
        const qsizetype at = first[link.code];
        // Appending leaves earlier records in place, so the positions found by the scan stay valid
        // throughout.
        if (at < 0) {
            clips.append(linkClip(*link.row, link.code, link.collection));
            changed = true;
        } else if (!clips.at(at).webURL) {
            clips[at].webURL = link.row->url;
            changed = true;
        }
    }
    for (qsizetype i = 0; i < portraits().size(); ++i) {
        // An existing portrait is left entirely as it is, even without an article.
        if (first[portraitCodes[i]] >= 0) continue;
        const DefaultPortrait& row = portraits()[i];
        clips.append(Clip{.key = portraitCodes[i], .name = row.name, .text = QString(), .group = portraitsCollection,
                          .directMediaPaste = true, .defaultMediaArticle = row.article});
        changed = true;
    }

    // A library seeded under the old name keeps its launch code; only a library
    // without either gets the new one.
    const qsizetype at = first[ownLaunchCode] >= 0 ? first[ownLaunchCode] : first[legacyOwnLaunchCode];
    if (at < 0) {
        clips.append(Clip{.key = ownLaunchCode, .name = ownLaunchName, .text = QString(),
                          .group = applicationsCollection, .appBundleIdentifier = own.bundleIdentifier,
                          .appPath = own.path});
        return true;
    }
    const Clip& existing = clips.at(at);
    // Compared before writing, so a launch record that is already right is not reported as a
    // change, and the list is not detached from its shared copies for nothing.
    if (existing.name != ownLaunchName || existing.group != applicationsCollection ||
        existing.appBundleIdentifier != own.bundleIdentifier || existing.appPath != own.path) {
        Clip& launch = clips[at];
        // The key is not among the fields set, so a record found at "/wexa" keeps that code.
        launch.name = ownLaunchName;
        launch.group = applicationsCollection;
        launch.appBundleIdentifier = own.bundleIdentifier;
        launch.appPath = own.path;
        changed = true;
    }
    return changed;
}

QStringList withDefaultShortcutCollections(QStringList collections) {
    // The namespace is spelled out because the parameter hides the function of the same name.
    // Given only "applications", the result keeps that spelling and adds "Websites & URLs", "AI
    // Engines" and "Media files" after it.
    for (const QString& name : defaultShortcuts::collections())
        if (!collections.contains(name, Qt::CaseInsensitive)) collections.append(name);
    return collections;
}

// A portrait the merge has just appended qualifies, as it carries an article but was given no
// files. It drops out once its record has a file, whatever that file is.
QList<Clip> portraitsWithoutPicture(const QList<Clip>& clips) {
    QList<Clip> waiting;
    for (const Clip& clip : clips)
        if (clip.defaultMediaArticle && clip.files.isEmpty()) waiting.append(clip);
    return waiting;
}

}  // namespace nubo
