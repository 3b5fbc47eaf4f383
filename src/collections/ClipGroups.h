#pragma once

#include "core/Clip.h"

namespace nubo {

// Calls `visit` with each collection of `clip` once, in the order of
// Clip::allGroups(), without building that list: the refresh and the
// duplicate search walk every shortcut of the profile.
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

}  // namespace nubo
