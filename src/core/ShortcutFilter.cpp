#include "core/ShortcutFilter.h"

#include "core/ShortcutBatchRequest.h"
#include "core/TriggerGrammar.h"

#include <QStringMatcher>

#include <array>

namespace nubo {

namespace {

// Sections that list no shortcuts at all.
const std::array<QLatin1StringView, 9> sectionsWithoutShortcuts{
    QLatin1StringView("Settings"),     QLatin1StringView("Wexa Studio"),
    QLatin1StringView("Browser"),      QLatin1StringView("Apps & links"),
    QLatin1StringView("Desktop apps"), QLatin1StringView("User guide"),
    QLatin1StringView("Dashboard"),    QLatin1StringView("Marketplace"),
    QLatin1StringView("AppBuilder")};

// Membership by any of the shortcut's collections, ignoring case. Reads the
// fields directly: allGroups() would allocate a list per shortcut.
template <typename Name>
bool belongsTo(const Clip& clip, const Name& collection) {
    if (clip.group.compare(collection, Qt::CaseInsensitive) == 0)
        return true;
    if (clip.groups) {
        for (const QString& name : *clip.groups) {
            if (name.compare(collection, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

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
        return belongsTo(clip, QLatin1StringView("Live & dynamic"))
            || clip.text.contains(QLatin1StringView("{{"));
    case SectionRule::SoundAndMedia:
        return !clip.files.isEmpty();
    case SectionRule::Collection:
        return belongsTo(clip, collection);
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

    QList<Clip> result;
    if (const std::optional<ShortcutBatchRequest> request = parseBatchTrigger(query)) {
        QList<Clip> visible;
        if (hiding) {
            for (const Clip& clip : clips) {
                if (isVisible(clip, hidden))
                    visible.append(clip);
            }
        }
        // A batch query replaces the text search: only the requested codes show.
        for (Clip& clip : resolveBatch(*request, hiding ? visible : clips)) {
            if (keeps(rule, clip, collection))
                result.append(std::move(clip));
        }
        return result;
    }

    const QString base = parseStyledTrigger(query).base;
    const QStringMatcher matcher(base, Qt::CaseInsensitive);
    for (const Clip& clip : clips) {
        if (hiding && !isVisible(clip, hidden))
            continue;
        if (!base.isEmpty() && matcher.indexIn(clip.key) < 0 && matcher.indexIn(clip.name) < 0
            && matcher.indexIn(clip.text) < 0)
            continue;
        if (keeps(rule, clip, collection))
            result.append(clip);
    }
    return result;
}

}  // namespace nubo
