#pragma once

#include "core/Clip.h"
#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What goes into a builder app's output: the token values, the instructions
// for the model, the reference images, whether the chosen format can be made
// with the stored keys, and where generated files are written.
namespace nubo {

class Defaults;
struct BuilderEditorSnapshot;

// The app's purpose: its description, else its stored template, else the
// instructions typed when it was made (trimmed); else a generic request naming the app.
QString actionPurposeText(const Defaults& defaults, const QString& name, const QString& newActionPrompt);

// The text of one source collection: a line per record of `clips` in it
// ("Name: text [attached media: a.png, b.pdf]"), or, with none, the text typed for it.
QString resolvedCollectionValue(const QString& collection, int index, const QList<Clip>& clips,
                                const QMap<QString, QString>& collectionValues);

// The inputs and calculation results, plus "collection1", "collection2", ...
// for the collection slots in slot order, drawn from `chosen`.
QMap<QString, QString> templateValueMap(const BuilderEditorSnapshot& editor, const QList<Clip>& chosen);

// The trimmed template, or the app's purpose when it is blank.
QString effectiveOutputPrompt(const BuilderEditorSnapshot& editor);

// Whether the chosen format has a usable key: the image profile's for "Image",
// a Google/Gemini image profile's for "Video", the text profile's otherwise.
bool canGenerateSelectedOutput(const BuilderEditorSnapshot& editor);

// At most three reference images: the user's picks, then the images attached
// to the source records (when included), duplicates once.
QStringList selectedImageReferences(const BuilderEditorSnapshot& editor);

// `name` with every run of characters other than A-Z, a-z, 0-9, "_" and "-" as
// one "-", without leading "-" (possibly empty).
QString generatedFileStem(const QString& name);
// "<attachment folder>/Generated"
QString generatedMediaFolder(const QString& attachmentDirectory);
// A new name "<stem>-<8 upper-case UUID characters>.<extension>" in `folder`
// ("generated" stands in for an empty stem).
QString newGeneratedFilePath(const QString& folder, const QString& name, const QString& extension);
// Writes `data` atomically under a new name in the Generated folder; the file's path.
Result<QString> saveGeneratedMedia(const QByteArray& data, const QString& extension,
                                   const QString& attachmentDirectory, const QString& name);

}  // namespace nubo
