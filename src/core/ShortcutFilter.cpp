#include "core/ShortcutFilter.h"

#include "core/ShortcutBatchRequest.h"
#include "core/TriggerGrammar.h"

#include <QStringMatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <functional>
#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// one, and a needle with them is left to Qt. When the needle starts with an
// ASCII character, eight characters at a time are screened for a possible
// start (either case of it, or anything beyond ASCII, whose folding is left
// to the exact check), so most text is passed over without folding.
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
        if (!m_folded.empty() && m_folded.front() < 0x80) {
            m_screened = true;
            const char16_t first = m_folded.front();
            // Either case of a letter: 'O' | 0x20 == 'o', and no other unit gives 'o'.
            m_caseBit = (first >= u'a' && first <= u'z') ? 0x20 : 0;
        }
    }

    bool isIn(QStringView haystack) const {
        const qsizetype n = qsizetype(m_folded.size());
        if (!m_plain)
            return m_matcher.indexIn(haystack) >= 0;
        if (n == 0)
            return true;
        const char16_t* h = reinterpret_cast<const char16_t*>(haystack.utf16());
        const qsizetype last = haystack.size() - n;
        qsizetype i = 0;
#if defined(__SSE2__)
        if (m_screened) {
            const __m128i caseBit = _mm_set1_epi16(short(m_caseBit));
            const __m128i first = _mm_set1_epi16(short(m_folded.front()));
            const __m128i beyondAscii = _mm_set1_epi16(short(0xFF80));
            const __m128i zero = _mm_setzero_si128();
            for (; i <= last && i + 8 <= haystack.size(); i += 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
                const __m128i same = _mm_cmpeq_epi16(_mm_or_si128(units, caseBit), first);
                const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, beyondAscii), zero);
                unsigned bits = unsigned(_mm_movemask_epi8(_mm_or_si128(same, _mm_andnot_si128(ascii, _mm_set1_epi16(-1)))));
                while (bits) {
                    const qsizetype at = i + std::countr_zero(bits) / 2;
                    bits &= bits - 1;
                    bits &= bits - 1;   // two mask bits per unit
                    if (at <= last && matchesAt(h, at))
                        return true;
                }
            }
        }
#endif
        for (; i <= last; ++i) {
            if (matchesAt(h, i))
                return true;
        }
        return false;
    }

private:
    bool matchesAt(const char16_t* h, qsizetype at) const {
        const qsizetype n = qsizetype(m_folded.size());
        for (qsizetype j = 0; j < n; ++j) {
            if (foldUnit(h[at + j]) != m_folded[size_t(j)])
                return false;
        }
        return true;
    }

    QStringMatcher m_matcher;
    std::vector<char16_t> m_folded;
    bool m_plain = true;
    bool m_screened = false;
    char16_t m_caseBit = 0;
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

QList<qsizetype> filterShortcutPositions(const QList<Clip>& clips, const QStringList& hidden,
                                         const QString& query, const QString& section,
                                         const QString& collection, bool includeHidden,
                                         const QList<qsizetype>* within) {
    const SectionRule rule = ruleFor(section, collection);
    if (rule == SectionRule::Nothing)
        return {};
    const bool hiding = !includeHidden && !hidden.isEmpty();
    // The candidates are every shortcut, or those of the earlier answer; `visit`
    // gets the positions of candidates `from` to `to`.
    const qsizetype count = within ? within->size() : clips.size();
    const auto candidates = [&](qsizetype from, qsizetype to, auto visit) {
        for (qsizetype n = from; n < to; ++n)
            visit(within ? within->at(n) : n);
    };

    QList<qsizetype> picked;
    if (const std::optional<ShortcutBatchRequest> request = parseBatchTrigger(query)) {
        std::vector<const Clip*> visible;
        visible.reserve(clips.size());
        candidates(0, count, [&](qsizetype i) {
            const Clip& clip = clips[i];
            if (!hiding || isVisible(clip, hidden))
                visible.push_back(&clip);
        });
        // A batch query replaces the text search: only the requested codes show.
        for (const Clip* clip : resolveBatch(*request, visible)) {
            if (keeps(rule, *clip, collection))
                picked.append(clip - clips.constData());
        }
        return picked;
    }

    const QString base = parseStyledTrigger(query).base;
    const CaseInsensitiveFinder finder(base);
    // The list shows codes with "\" where they are stored with "/": a code
    // typed as shown must find its shortcut.
    const bool shownCode = base.startsWith(u'\\');
    const CaseInsensitiveFinder storedCodeFinder(shownCode ? u'/' + base.mid(1) : QString());
    // Shortcuts of an earlier answer passed the same collection and section
    // rules already: only the query is left to try.
    const bool rulesPassed = within != nullptr;
    const auto scan = [&](qsizetype from, qsizetype to, QList<qsizetype>& out) {
        out.reserve(to - from);
        candidates(from, to, [&](qsizetype i) {
            const Clip& clip = clips[i];
            if (!rulesPassed && hiding && !isVisible(clip, hidden))
                return;
            if (!base.isEmpty() && !finder.isIn(clip.key) && !(shownCode && storedCodeFinder.isIn(clip.key))
                && !finder.isIn(clip.name) && !finder.isIn(clip.text))
                return;
            if (rulesPassed || keeps(rule, clip, collection))
                out.append(i);
        });
    };
    // A large list is scanned in slices on several cores (the calling thread
    // takes part, so a busy pool only means fewer helpers): a keystroke over a
    // hundred thousand shortcuts then answers within a frame.
    const qsizetype slices = std::min<qsizetype>(QThread::idealThreadCount(), count / filterSliceMinimum);
    if (slices < 2) {
        scan(0, count, picked);
        return picked;
    }
    std::vector<QList<qsizetype>> parts(slices);
    QtConcurrent::blockingMap(parts, [&](QList<qsizetype>& part) {
        const qsizetype slice = &part - parts.data();
        scan(count * slice / slices, count * (slice + 1) / slices, part);
    });
    qsizetype total = 0;
    for (const QList<qsizetype>& part : parts)
        total += part.size();
    picked.reserve(total);
    for (const QList<qsizetype>& part : parts)
        picked.append(part);
    return picked;
}

bool queryNarrows(const QString& previous, const QString& next) {
    if (parseBatchTrigger(previous) || parseBatchTrigger(next))
        return false;
    // Whatever holds the longer text holds the shorter one; a shown code
    // ("\ab") narrows to stored codes ("/ab") the same way.
    return CaseInsensitiveFinder(parseStyledTrigger(previous).base).isIn(parseStyledTrigger(next).base);
}

QList<Clip> filterShortcutClips(const QList<Clip>& clips, const QStringList& hidden,
                                const QString& query, const QString& section,
                                const QString& collection, bool includeHidden) {
    const QList<qsizetype> positions = filterShortcutPositions(clips, hidden, query, section, collection, includeHidden);
    // Everything shows, in order: share the input instead of copying it.
    if (positions.size() == clips.size()
        && std::adjacent_find(positions.cbegin(), positions.cend(), std::greater_equal<>()) == positions.cend())
        return clips;
    QList<Clip> result;
    result.reserve(positions.size());
    for (qsizetype i : positions)
        result.append(clips[i]);
    return result;
}

}  // namespace nubo
