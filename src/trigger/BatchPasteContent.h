#pragma once

#include "core/Clip.h"
#include "trigger/ClipboardContent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace nubo {

class LiveTokens;
class TriggerContext;

// The clipboard content of a batch request: the shortcuts' texts joined into
// one text, and their attachments gathered into at most one media item (a
// contact sheet of the images, or a zip archive) or a few files. The texts are
// read when the code is typed; combining several files reads and writes them,
// so it runs on a worker thread, and the clipboard is set on the main thread
// once the media are made, before the paste-back starts.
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

    // A batch as read when its code is typed: the texts (live tokens resolved
    // then), the attachments (the first 10 named) and the folder a file that
    // combines them goes to (empty before the profile's store exists).
    struct Batch {
        Text text;
        QString separator;
        QStringList attachments;
        QString attachmentFolder;
        // Several existing attachments make one file: the contact sheet reads
        // every picture and the archive copies every file, which takes a while.
        bool combinesMedia = false;
    };

    // A file made for a batch's media, removed when the last handle on it goes
    // unless it reached the clipboard: a paste that never happens leaves
    // nothing in the attachment folder.
    class MadeFile;
    // The media of a batch as they go onto the clipboard. Only values: made on
    // a worker thread, handed to the main thread.
    struct Media {
        QStringList files;
        QString failure;                   // why they could not be combined; empty when nothing was refused
        std::shared_ptr<MadeFile> made{};  // the sheet or archive written for them, if any
    };
    // aggregateBatchMedia() with the file it made; touches only its arguments
    // and the files they name, so it may run on any thread.
    static Media batchMedia(const QStringList& paths, const QString& attachmentFolder,
                            const std::function<bool()>& stopped = {});

    // The existing files among `paths` (the first 10): none or one as they
    // are; several images as one PNG contact sheet; anything else as one zip
    // archive with one top folder. New files go to `attachmentFolder`, named
    // "Nubo-Batch-<UUID>.png" or ".zip". When neither can be made the files
    // themselves are handed over, and `failure` receives why the first file
    // that could not be written was not (empty when none was refused). Once
    // `stopped` says so (the paste was dropped), nothing more is read or made.
    static QStringList aggregateBatchMedia(const QStringList& paths, const QString& attachmentFolder,
                                           QString* failure = nullptr, const std::function<bool()>& stopped = {});
    // No value when an image cannot be read or the sheet was stopped (without
    // a `failure`) or the file cannot be written (with the reason in `failure`).
    static std::optional<QString> writeContactSheet(const QStringList& imagePaths, const QString& attachmentFolder,
                                                    QString* failure = nullptr,
                                                    const std::function<bool()>& stopped = {});
    static std::optional<QString> writeArchive(const QStringList& paths, const QString& attachmentFolder,
                                               QString* failure = nullptr);

    explicit BatchPasteContent(TriggerContext& window) : m_window(window) {}

    // Reads the batch of `clips` (resolved, in request order, not empty).
    Batch readBatch(const QList<Clip>& clips, const QString& separator = lineSeparator) const;
    // Puts `batch` with its `media` on the clipboard and sets the window's
    // notice, which also says why the media went as separate files when their
    // combined file could not be written. The report tells whether anything
    // was written; when not, the caller must leave the typed trigger.
    ClipboardContent::Report prepareBatchClipboard(const Batch& batch, const Media& media);

private:
    TriggerContext& m_window;
};

}  // namespace nubo
