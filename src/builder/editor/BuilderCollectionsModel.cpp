/*
 * Works out which collections and records the builder can offer and applies picks to the editor's
 * values. Nothing is stored here: the functions read the clips and the values handed in, and the
 * few that change something change only the values. Picks are held as ID texts in one set shared
 * by all collections, so idText() has to be used wherever a pick is tested, added or removed.
 */
#include "builder/editor/BuilderCollectionsModel.h"

#include "builder/editor/BuilderAppStore.h"
#include "builder/output/BuilderEditorSnapshot.h"
#include "core/Collation.h"

#include <algorithm>

namespace nubo::builderCollections {

namespace {

// Sorted first because std::unique only drops equal neighbours. The comparison minds case, so
// "Bills" and "bills" both stay.
QStringList sortedUnique(QStringList names) {
    std::sort(names.begin(), names.end());   // plain code order: upper case first
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// With nothing listed the joined text starts with a comma; splitNameList() drops the empty piece.
QStringList optionsFrom(const QString& listed, const QList<Clip>& clips) {
    return builderAppStore::splitNameList(listed + QStringLiteral(", ") +
                                          availableCollections(clips).join(QStringLiteral(", ")));
}

}  // namespace

QString idText(const Clip& clip) { return clip.id.toString(QUuid::WithoutBraces).toUpper(); }

QStringList availableCollections(const QList<Clip>& clips) {
    QSet<QString> names;
    for (const auto& clip : clips) {
        // The single group counts only while the clip has no group list.
        if (!clip.groups) names.insert(clip.group);
        else for (const auto& group : clip.allGroups()) names.insert(group);
    }
    return sortedUnique({names.begin(), names.end()});
}

QStringList collectionOptions(const BuilderEditorValues& v, const QList<Clip>& clips) {
    return sortedUnique(optionsFrom(v.collectionsText, clips));
}

QStringList outputCollectionOptions(const BuilderEditorValues& v, const QList<Clip>& clips, const QString& app) {
    // The app's own name is always on offer, even if no clip uses it yet; a duplicate is removed.
    return sortedUnique(optionsFrom(v.outputCollectionsText, clips) << app);
}

QList<Clip> selectedSourceRecords(const BuilderEditorValues& v, const QList<Clip>& clips) {
    // No picks means no records here, whereas the preview below also passes the selected
    // collections.
    return v.selectedRecordIDs.isEmpty() ? QList<Clip>() : sourceRecords(v.selectedRecordIDs, {}, clips);
}

QList<Clip> previewSourceRecords(const BuilderEditorValues& v, const QList<Clip>& clips) {
    return sourceRecords(v.selectedRecordIDs, v.selectedCollections, clips);
}

QList<Clip> collectionRecords(const QList<Clip>& clips, const QString& collection) {
    return collectionRecords(clips, QStringList{collection}).value(collection);
}

QHash<QString, QList<Clip>> collectionRecords(const QList<Clip>& clips, const QStringList& collections) {
    QHash<QString, QList<Clip>> records;
    // A clip that is in two of the collections goes into both lists; a collection without clips
    // gets no entry at all.
    for (const auto& clip : clips)
        for (const auto& name : collections)
            if (clip.inCollection(name)) records[name] << clip;
    const QCollator collator = caseInsensitiveCollator();
    // Stable, so records whose names compare equal keep their order from `clips`.
    for (auto& list : records)
        std::stable_sort(list.begin(), list.end(),
                         [&](const Clip& a, const Clip& b) { return collator.compare(a.name, b.name) < 0; });
    return records;
}

QString shownCode(const Clip& clip) {
    // Only the first character is swapped: "/mad" is shown as "\mad", and a key without a leading
    // slash stays as it is.
    return clip.key.startsWith(u'/') ? u'\\' + clip.key.mid(1) : clip.key;
}

void addCreatedCollection(BuilderEditorValues& v, const QString& name) {
    if (!v.collectionsText.contains(name, Qt::CaseInsensitive))
        v.collectionsText = v.collectionsText.isEmpty() ? name : v.collectionsText + QStringLiteral(", ") + name;
    v.selectedCollections.insert(name);
}

void toggleRecord(BuilderEditorValues& v, const Clip& clip, const QString& collection) {
    const auto id = idText(clip);
    // remove() reports whether the ID was there, so a second toggle ends here and leaves the alias
    // alone.
    if (v.selectedRecordIDs.remove(id)) return;
    v.selectedRecordIDs.insert(id);
    // The first pick suggests an alias, "/mad" giving "mad"; one that is already filled in is not
    // overwritten.
    if (v.collectionValues.value(collection).isEmpty()) {
        auto alias = clip.key;
        while (alias.startsWith(u'/') || alias.startsWith(u'\\')) alias.remove(0, 1);
        v.collectionValues.insert(collection, alias);
    }
}

void clearCollectionPicks(BuilderEditorValues& v, const QList<Clip>& clips, const QString& collection) {
    for (const auto& clip : clips)
        if (clip.inCollection(collection)) v.selectedRecordIDs.remove(idText(clip));
}

}  // namespace nubo::builderCollections
