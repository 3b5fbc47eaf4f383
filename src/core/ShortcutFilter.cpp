#include "core/ShortcutFilter.h"

#include "core/ShortcutBatchRequest.h"
#include "core/TriggerGrammar.h"

#include <QStringMatcher>

#include <array>
#include <vector>

namespace nubo {

namespace {

// Sections that list no shortcuts at all.
const std::array<QLatin1StringView, 9> sectionsWithoutShortcuts{
    QLatin1StringView("Settings"),     QLatin1StringView("Nubo Studio"),
    QLatin1StringView("Browser"),      QLatin1StringView("Apps & links"),
    QLatin1StringView("Desktop apps"), QLatin1StringView("User guide"),
    QLatin1StringView("Dashboard"),    QLatin1StringView("Marketplace"),
    QLatin1StringView("AppBuilder")};

bool isHiddenName(const QString& name, const QStringList& hidden) {
    for (const QString& h : hidden) {
        if (name.compare(h, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Left out only when every one of its collections is hidden.
bool isVisible(const Clip& clip, const QStringList& hidden) {
    if (!isHiddenName(clip.group, hidden))
        return true;
    if (clip.groups) {
        for (const QString& name : *clip.groups) {
            if (!isHiddenName(name, hidden))
                return true;
        }
    }
    return false;
}

char16_t foldUnit(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Case-insensitive substring search tuned for the list filter, which scans
// every code, name and phrase of the profile per keystroke. Equal to
// QString::contains(..., Qt::CaseInsensitive): simple case folding keeps each
// character in its plane, so a needle without surrogates never matches across
// one, and a needle with them is left to Qt.
class CaseInsensitiveFinder {
public:
    explicit CaseInsensitiveFinder(const QString& needle)
        : m_matcher(needle, Qt::CaseInsensitive) {
        m_folded.reserve(needle.size());
        for (QChar c : needle) {
            if (c.isSurrogate())
                m_plain = false;
            m_folded.push_back(foldUnit(c.unicode()));
        }
    }

    bool isIn(QStringView haystack) const {
        const qsizetype n = m_folded.size();
        if (!m_plain)
            return m_matcher.indexIn(haystack) >= 0;
        const char16_t first = m_folded.front();
        const char16_t* h = reinterpret_cast<const char16_t*>(haystack.utf16());
        const qsizetype last = haystack.size() - n;
        for (qsizetype i = 0; i <= last; ++i) {
            if (foldUnit(h[i]) != first)
                continue;
            qsizetype j = 1;
            while (j < n && foldUnit(h[i + j]) == m_folded[j])
                ++j;
            if (j == n)
                return true;
        }
        return false;
    }

private:
    QStringMatcher m_matcher;
    std::vector<char16_t> m_folded;
    bool m_plain = true;
};

enum class SectionRule { All, LiveAndDynamic, SoundAndMedia, Collection, Ideas, Nothing };

SectionRule ruleFor(const QString& section, const QString& collection) {
    if (section == QLatin1StringView("Live & dynamic"))
        return SectionRule::LiveAndDynamic;
    if (section == QLatin1StringView("Sound & media"))
        return SectionRule::SoundAndMedia;
    if (section == QLatin1StringView("Collections"))
        return collection == QLatin1StringView("All collections") ? SectionRule::All
                                                                  : SectionRule::Collection;
    if (section == QLatin1StringView("Shortcut ideas"))
        return SectionRule::Ideas;
    for (QLatin1StringView empty : sectionsWithoutShortcuts) {
        if (section == empty)
            return SectionRule::Nothing;
    }
    return SectionRule::All;
}

bool keeps(SectionRule rule, const Clip& clip, const QString& collection) {
    switch (rule) {
    case SectionRule::All:
        return true;
    case SectionRule::LiveAndDynamic:
        return clip.inCollection(u"Live & dynamic")
            || clip.text.contains(QLatin1StringView("{{"));
    case SectionRule::SoundAndMedia:
        return !clip.files.isEmpty();
    case SectionRule::Collection:
        return clip.inCollection(collection);
    case SectionRule::Ideas:
        return clip.group == QLatin1StringView("Ideas");
    case SectionRule::Nothing:
        return false;
    }
    return false;
}

}  // namespace

QList<Clip> filterShortcutClips(const QList<Clip>& clips, const QStringList& hidden,
                                const QString& query, const QString& section,
                                const QString& collection, bool includeHidden) {
    const SectionRule rule = ruleFor(section, collection);
    if (rule == SectionRule::Nothing)
        return {};
    const bool hiding = !includeHidden && !hidden.isEmpty();

    // Pick first, copy once: a list of 100,000 shortcuts must not regrow.
    std::vector<const Clip*> picked;
    if (const std::optional<ShortcutBatchRequest> request = parseBatchTrigger(query)) {
        std::vector<const Clip*> visible;
        visible.reserve(clips.size());
        for (const Clip& clip : clips) {
            if (!hiding || isVisible(clip, hidden))
                visible.push_back(&clip);
        }
        // A batch query replaces the text search: only the requested codes show.
        for (const Clip* clip : resolveBatch(*request, visible)) {
            if (keeps(rule, *clip, collection))
                picked.push_back(clip);
        }
    } else {
        const QString base = parseStyledTrigger(query).base;
        const CaseInsensitiveFinder finder(base);
        // The list shows codes with "\" where they are stored with "/": a code
        // typed as shown must find its shortcut.
        const bool shownCode = base.startsWith(u'\\');
        const CaseInsensitiveFinder storedCodeFinder(shownCode ? u'/' + base.mid(1) : QString());
        for (const Clip& clip : clips) {
            if (hiding && !isVisible(clip, hidden))
                continue;
            if (!base.isEmpty() && !finder.isIn(clip.key) && !(shownCode && storedCodeFinder.isIn(clip.key))
                && !finder.isIn(clip.name) && !finder.isIn(clip.text))
                continue;
            if (keeps(rule, clip, collection))
                picked.push_back(&clip);
        }
        if (picked.size() == size_t(clips.size()))
            return clips;   // everything shows: share the input instead of copying it
    }

    QList<Clip> result;
    result.reserve(picked.size());
    for (const Clip* clip : picked)
        result.append(*clip);
    return result;
}

}  // namespace nubo
