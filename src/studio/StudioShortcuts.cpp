/*
 * Adds studio results to the profile held by the DB and reports them on the main window's notice
 * line. A refusal or a duplicate is shown at once. A change that was made is shown through
 * noticeOnceWritten, which needs a write mark read before the change.
 */
#include "studio/StudioShortcuts.h"

#include "core/DB.h"
#include "core/SayOnceWritten.h"
#include "core/TriggerGrammar.h"
#include "trigger/TriggerContext.h"
#include "ui/IsolatedText.h"

#include <algorithm>

namespace nubo {

bool StudioShortcuts::codeTaken(const QList<Clip>& clips, const QString& code) {
    const QStringView wanted = QStringView(code).trimmed();
    return std::any_of(clips.begin(), clips.end(), [&](const Clip& stored) {
        return QStringView(stored.key).trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

StudioSaveOutcome StudioShortcuts::saveClip(const Clip& clip) {
    StudioSaveOutcome outcome;
    if (!m_db.isLoaded()) {
        outcome.message = DB::saveFailedMessage(DB::notLoadedReason());
    } else if (codeTaken(m_db.clips(), clip.key)) {
        outcome = {StudioSaveOutcome::Kind::Duplicate, duplicateNotice};
    } else {
        // Read before setCollections and setClips, so that both changes count as made since this
        // mark.
        const quint64 before = m_db.writeMark();
        const QStringList& collections = m_db.collections();
        if (!collections.contains(clip.group, Qt::CaseInsensitive)) m_db.setCollections(collections + QStringList{clip.group});
        QList<Clip> clips = m_db.clips();
        clips << clip;   // a new result goes after what the profile holds
        m_db.setClips(std::move(clips));
        outcome = {StudioSaveOutcome::Kind::Saved, QStringLiteral("Saved as ") + displayTrigger(clip.key),
                   whenWrittenSince(m_db, before)};
        noticeOnceWritten(before, outcome.message);
        // Returns early because setNotice below would show "Saved as" before the write has landed.
        return outcome;
    }
    m_window.setNotice(outcome.message);
    return outcome;
}

void StudioShortcuts::replaceMedia(const Clip& clip, const QStringList& paths) {
    if (!m_db.isLoaded()) return;
    QList<Clip> clips = m_db.clips();
    const auto stored = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == clip.id; });
    if (stored == clips.end()) return;
    stored->files = paths;
    // Built before the list is moved away: `stored` points into `clips` and must not be read after
    // that.
    const QString notice = QStringLiteral("Updated ") + isolatedText(displayTrigger(stored->key)) + QStringLiteral(" with resized media.");
    const quint64 before = m_db.writeMark();
    m_db.setClips(std::move(clips));
    noticeOnceWritten(before, notice);
}

void StudioShortcuts::noticeOnceWritten(quint64 since, const QString& said) {
    // The callback holds the window and not `this`, so it does not depend on this object still
    // being there when the write lands.
    TriggerContext* window = &m_window;
    sayOnceWritten(m_db, since, window, said, [window](const QString& text) { window->setNotice(text); });
}

}  // namespace nubo
