#pragma once

#include "builder/editor/BuilderEditorValues.h"
#include "core/Clip.h"

#include <QPair>

namespace nubo {

// What the live preview shows, read from the editor's values and the chosen
// source records; nothing here touches a file.
namespace livePreview {

// By the lower-cased extension of the path alone ("png" … "m4v").
bool isPreviewableMedia(const QString& path);
// The media file the artwork card shows: a previewable output file, else the
// first previewable attachment of the records, else "".
QString livePreviewMediaPath(const BuilderEditorValues& values, const QList<Clip>& records);
// Name and trimmed value of the first three variables whose value is not blank.
QList<QPair<QString, QString>> variableRows(const BuilderEditorValues& values);
// The output text is shown for every format but "Image" and "Video".
bool showsOutputBlock(const BuilderEditorValues& values);

// The artwork placeholder drawn when there is no media.
struct Artwork {
    QString symbol;
    QStringList values;   // the first two variables' trimmed values, blanks left out
    QString records;      // one line per record, at most eight; or the hint
};
Artwork artwork(const BuilderEditorValues& values, const QList<Clip>& records);
inline constexpr int artworkRecordLines = 8;

// One chosen record as its card shows it.
struct RecordCard {
    QString code;              // "\inv-1" for "/inv-1"
    QString name;
    QString text;              // empty when the record's text is blank
    QString attachmentsLine;   // empty without files
    QStringList files;         // previewable media play, the others are paperclip labels
};
RecordCard recordCard(const Clip& record);
inline const QString artworkHint = QStringLiteral("Choose a record or add a name to preview it here");

}  // namespace livePreview
}  // namespace nubo
