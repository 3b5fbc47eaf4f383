/*
 * Writes builder results into the profile by changing a copy of the stored list and handing it
 * back to DB whole. A save first needs a loaded profile and a free code; only then is its
 * collection made to exist and the shortcut appended.
 */
#include "app/pages/BuilderHomeCallbacks.h"

#include "core/DB.h"
#include "core/TriggerGrammar.h"
#include "ui/IsolatedText.h"

namespace nubo {

namespace {

const QString importedCollection = QStringLiteral("Imported");

}  // namespace

void ensureBuilderCollections(DB& db, const QStringList& names) {
    QStringList collections = db.collections();
    for (const QString& name : names)
        if (!name.trimmed().isEmpty() && !collections.contains(name, Qt::CaseInsensitive)) collections.append(name);
    // A list that gained no names isn't written back.
    if (collections != db.collections()) db.setCollections(std::move(collections));
}

QString saveBuilderShortcut(DB& db, Clip shortcut) {
    if (!db.isLoaded()) return DB::saveFailedMessage(DB::notLoadedReason());
    const QList<Clip>& clips = db.clips();
    const bool taken = std::any_of(clips.cbegin(), clips.cend(), [&](const Clip& clip) {
        return clip.key.compare(shortcut.key, Qt::CaseInsensitive) == 0;
    });
    if (taken) return QStringLiteral("That shortcut already exists. Change the code or remove the old shortcut first.");
    if (shortcut.group.trimmed().isEmpty()) shortcut.group = importedCollection;
    ensureBuilderCollections(db, {shortcut.group});
    // The notice is built before the append, because the shortcut is moved from there and its code
    // and group could no longer be read.
    const QString notice = QStringLiteral("Saved ") + isolatedText(displayTrigger(shortcut.key)) + QStringLiteral(" in ") +
                           isolatedText(shortcut.group) + QLatin1Char('.');
    QList<Clip> updated = clips;
    updated.append(std::move(shortcut));
    db.setClips(std::move(updated));
    return notice;
}

}  // namespace nubo
