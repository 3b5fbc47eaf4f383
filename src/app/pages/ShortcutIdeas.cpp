/*
 * Supplies a fixed set of starter shortcuts and adds a chosen one to the profile. Adding looks for
 * a clash first and writes only when there is none, and each way out returns a text for the user.
 */
#include "app/pages/ShortcutIdeas.h"

#include "core/DB.h"
#include "core/TriggerGrammar.h"

#include <algorithm>

namespace nubo {

namespace {

// Fields not named here keep Clip's defaults.
Clip idea(const char* key, const char* name, const QString& text) {
    return Clip{.key = QString::fromUtf8(key), .name = QString::fromUtf8(name), .text = text,
                .group = QStringLiteral("Ideas")};
}

}  // namespace

QList<Clip> shortcutIdeas() {
    return {
        idea("/followup", "Sales follow-up",
             QStringLiteral("Hi [name], thanks for the conversation. As discussed, [next step]. Let me know if you "
                            "have any questions.")),
        idea("/minutes", "Meeting notes",
             QStringLiteral("Meeting: [topic]\nDecisions: [decisions]\nNext steps: [owner] \u2014 [date]")),
        idea("/invoice", "Invoice reminder",
             QStringLiteral("Hi [name], a quick reminder that invoice [number] is due on [date]. Please let me know "
                            "if you need another copy.")),
    };
}

QString addShortcutIdea(DB& db, const Clip& idea) {
    if (!db.isLoaded()) return DB::saveFailedMessage(DB::notLoadedReason());
    const QList<Clip>& clips = db.clips();
    // Finds the clashing shortcut itself rather than a yes or no, so the message can show its
    // stored spelling: a stored /FollowUp blocks the idea /followup and is the one named.
    const auto present = std::find_if(clips.cbegin(), clips.cend(), [&](const Clip& clip) {
        return clip.key.compare(idea.key, Qt::CaseInsensitive) == 0;
    });
    if (present != clips.cend())
        return QStringLiteral("%1 was not added: your shortcut %2 already uses this code.")
            .arg(idea.name, displayTrigger(present->key));
    // The stored list is only readable here, so a copy is changed and the profile takes it over in
    // setClips.
    QList<Clip> updated = clips;
    updated.prepend(idea);
    db.setClips(std::move(updated));
    return QStringLiteral("Added ") + idea.name;
}

}  // namespace nubo
