/*
 * Pure functions turn the editor's values and the chosen records into the strings and paths that
 * the preview widgets draw. The media path is the first question to ask, because the artwork text
 * is only needed when that path is empty. Nothing is kept between calls, so the caller decides
 * when to ask again after a change.
 */
#include "builder/output/panels/LivePreviewContent.h"

#include "builder/editor/BuilderCollectionsModel.h"
#include "builder/editor/FormulaOrderModel.h"
#include "core/CountText.h"

namespace nubo::livePreview {

namespace {

QString extension(const QString& path) {
    // Only the last path component is searched, so a dot in a folder name does not count:
    // "/a.b/clip" has no extension.
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const auto dot = last.lastIndexOf(QLatin1Char('.'));
    // The last dot decides and the case is dropped: "shot.final.PNG" gives "png".
    return dot < 0 ? QString() : last.mid(dot + 1).toLower();
}

QString trimmedValue(const BuilderEditorValues& v, const QString& name) { return v.inputValues.value(name).trimmed(); }

}  // namespace

bool isPreviewableMedia(const QString& path) {
    static const QStringList media{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("heic"), QStringLiteral("webp"), QStringLiteral("gif"),
                                   QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("m4v")};
    return media.contains(extension(path));
}

QString livePreviewMediaPath(const BuilderEditorValues& v, const QList<Clip>& records) {
    // An output file that is not media, such as a PDF, does not end the search: the records' files
    // are tried next.
    if (!v.outputPath.isEmpty() && isPreviewableMedia(v.outputPath)) return v.outputPath;
    for (const Clip& record : records)
        for (const QString& file : record.files)
            if (isPreviewableMedia(file)) return file;
    return {};
}

QList<QPair<QString, QString>> variableRows(const BuilderEditorValues& v) {
    QList<QPair<QString, QString>> rows;
    // Only the first three names count; a blank one is left out, not replaced.
    for (const QString& name : variableList(v).mid(0, 3)) {
        const QString value = trimmedValue(v, name);
        if (!value.isEmpty()) rows.append({name, value});
    }
    return rows;
}

bool showsOutputBlock(const BuilderEditorValues& v) {
    return !v.output.isEmpty() && v.outputFormat != QLatin1String("Image") && v.outputFormat != QLatin1String("Video");
}

Artwork artwork(const BuilderEditorValues& v, const QList<Clip>& records) {
    Artwork art;
    art.symbol = v.outputFormat == QLatin1String("Image") ? QStringLiteral("sparkles.rectangle.stack.fill")
                                                           : QStringLiteral("doc.richtext.fill");
    for (const QString& name : variableList(v).mid(0, 2)) {
        const QString value = trimmedValue(v, name);
        if (!value.isEmpty()) art.values << value;
    }
    if (records.isEmpty()) {
        art.records = artworkHint;
        return art;
    }
    // Only the lines that can show are built: a thousand records cost eight lines.
    QStringList lines;
    for (const Clip& record : records) {
        const QString entry =
            record.text.isEmpty() ? record.name : record.name + QStringLiteral(" \u00B7 ") + record.text;
        // A record's own line breaks count towards the limit: name "A" with text "x\ny" takes two
        // of the eight lines, "A · x" and "y".
        for (const QString& line : entry.split(QLatin1Char('\n'))) {
            lines << line;
            if (lines.size() == artworkRecordLines) break;
        }
        // The inner break leaves only the current record's lines, so the limit is tested again
        // here to stop the walk over the records.
        if (lines.size() == artworkRecordLines) break;
    }
    art.records = lines.join(QLatin1Char('\n'));
    return art;
}

RecordCard recordCard(const Clip& record) {
    RecordCard card{builderCollections::shownCode(record), record.name, QString(), QString(), record.files};
    // Blankness is judged on the trimmed text, but the card gets the text with its spaces and line
    // breaks intact.
    if (!record.text.trimmed().isEmpty()) card.text = record.text;
    if (!record.files.isEmpty())
        card.attachmentsLine = QStringLiteral("Expanded shortcut content \u00B7 ") + countText(record.files.size(), QStringLiteral("attachment"));
    return card;
}

}  // namespace nubo::livePreview
