#pragma once

#include "core/Clip.h"
#include "trigger/ClipboardContent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubo {

class LiveTokens;
class TriggerContext;

// The clipboard content of a batch request: the shortcuts' texts joined into
// one text, and their attachments gathered into at most one media item (a
// contact sheet of the images, or a zip archive) or a few files. Built on the
// main thread before the paste-back starts, so the clipboard is complete when
// the paste chord arrives.
class BatchPasteContent {
public:
    static constexpr int mostAttachments = 10;
    static inline const QString lineSeparator = QStringLiteral("\r\n");

    // Contact sheet layout, in pixels.
    struct Sheet {
        static constexpr int width = 1020;
        static constexpr int rowHeight = 280;
        static constexpr int columns = 3;
        static constexpr int cellWidth = 340;
        static constexpr int boxLeft = 20;
        static constexpr int boxBottom = 48;
        static constexpr int boxWidth = 300;
        static constexpr int boxHeight = 198;
        static constexpr int labelLeft = 16;
        static constexpr int labelBaselineAboveBottom = 14;
        static constexpr int labelPixelSize = 12;
    };

    // The texts of a batch: each record's text with its live tokens resolved
    // and flattened onto one line; empty ones left out.
    struct Text {
        QStringList rows;
        QString joined;
    };
    static Text batchText(const QList<Clip>& clips, const QString& separator, const LiveTokens& tokens);
    // "Pasted 3 text shortcuts on separate lines and 2 media item(s)".
    static QString batchNotice(int rows, const QString& separator, int attachments);

    // The existing files among `paths` (the first 10): none or one as they
    // are; several images as one PNG contact sheet; anything else as one zip
    // archive with one top folder. New files go to `attachmentFolder`, named
    // "Nubo-Batch-<UUID>.png" or ".zip". When neither can be made the files
    // themselves are handed over, and `failure` receives why the first file
    // that could not be written was not (empty when none was refused).
    static QStringList aggregateBatchMedia(const QStringList& paths, const QString& attachmentFolder,
                                           QString* failure = nullptr);
    // No value when an image cannot be read (without a `failure`) or the file
    // cannot be written (with the reason in `failure`).
    static std::optional<QString> writeContactSheet(const QStringList& imagePaths, const QString& attachmentFolder,
                                                    QString* failure = nullptr);
    static std::optional<QString> writeArchive(const QStringList& paths, const QString& attachmentFolder,
                                               QString* failure = nullptr);

    explicit BatchPasteContent(TriggerContext& window) : m_window(window) {}

    // Puts the batch of `clips` (resolved, in request order, not empty) on the
    // clipboard and sets the window's notice, which also says why the media
    // went as separate files when their combined file could not be written. The report tells whether
    // anything was written; when not, the caller must leave the typed trigger.
    ClipboardContent::Report prepareBatchClipboard(const QList<Clip>& clips,
                                                   const QString& separator = lineSeparator);
    QStringList aggregateBatchMedia(const QStringList& paths, QString* failure = nullptr) const;

private:
    TriggerContext& m_window;
};

}  // namespace nubo
