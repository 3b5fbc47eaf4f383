#pragma once

#include "builder/editor/BuilderEditorValues.h"
#include "core/Clip.h"

namespace nubo {

// The source collections of an app and the shortcuts picked in them. A
// shortcut belongs to a collection when one of its collections equals the name
// with letter case ignored; picks are shortcut ids in upper-case text.
namespace builderCollections {

QString idText(const Clip& clip);
// Every collection some shortcut uses, without repeats, in plain code order.
QStringList availableCollections(const QList<Clip>& clips);
QStringList collectionOptions(const BuilderEditorValues& values, const QList<Clip>& clips);
QStringList outputCollectionOptions(const BuilderEditorValues& values, const QList<Clip>& clips, const QString& app);
QList<Clip> selectedSourceRecords(const BuilderEditorValues& values, const QList<Clip>& clips);
// The picked shortcuts, or every shortcut of the chosen collections while none is picked.
QList<Clip> previewSourceRecords(const BuilderEditorValues& values, const QList<Clip>& clips);
// A collection's shortcuts by name, locale-aware and case ignored.
QList<Clip> collectionRecords(const QList<Clip>& clips, const QString& collection);
// The same for several collections in one pass over the shortcuts.
QHash<QString, QList<Clip>> collectionRecords(const QList<Clip>& clips, const QStringList& collections);
// "\mad" for the code "/mad".
QString shownCode(const Clip& clip);

// A collection created from the dropdown (already chosen there).
void addCreatedCollection(BuilderEditorValues& values, const QString& name);
// Picks or unpicks one shortcut; a first pick fills the collection's empty command alias.
void toggleRecord(BuilderEditorValues& values, const Clip& clip, const QString& collection);
void clearCollectionPicks(BuilderEditorValues& values, const QList<Clip>& clips, const QString& collection);

}  // namespace builderCollections
}  // namespace nubo
