/*
 * Lets the user add reference images to an app's media output and take them off again, and
 * supplies the picker entries for aspect ratio and resolution. An addition goes through three
 * stages: choose() plans the copies and starts them, readCopies() has each finished copy read as a
 * picture, and its last step edits the list, stores it and discards the refused files. The later
 * stages run from callbacks, so the editor state may have changed since the dialog closed.
 */
#include "builder/output/panels/MediaReferences.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderAttachments.h"
#include "core/AttachmentCopy.h"
#include "core/Defaults.h"
#include "media/PictureReader.h"
#include "ui/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace nubo::mediaReferences {

namespace {

const QString imageFilter = QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.heic *.heif *.bmp *.tif *.tiff)");

// Writes the list as it stands in the state, so it has to be called after the edit.
void store(AIUtilityBuilderState& state) {
    state.defaults().setStringList(builderStore::perApp(builderStore::mediaReferences, state.name()),
                                   state.values().mediaReferencePaths);
}

// Lists the copies the picture reader takes, once each is read, and says
// why of the last that failed. A picture it refuses was taken before with a
// blank tile and no word, and its reason came only at Generate: each copy is
// read as Generate reads it, off the window's thread, and a refused one is
// said now and removed.
void readCopies(AIUtilityBuilderState& state, const QList<builderAttachments::Copy>& copies,
                const QList<Result<QString>>& copied) {
    // Shared by the callbacks of one batch, which can outlive this call; the shared pointer frees
    // it with the last of them.
    struct Reads {
        QStringList refusals;   // by copy, once read
        qsizetype waiting = 0;
    };
    auto reads = std::make_shared<Reads>();
    // One slot for each copy, under the same index as in `copied`. An empty slot means "not
    // refused", which is why a refusal without a message gets a text of its own below.
    reads->refusals.resize(copied.size());
    const auto list = [&state, copies, copied, reads] {
        QStringList refused;
        state.edit([&](BuilderEditorValues& v) {
            QString failure;
            // Goes in the order chosen, whatever order the reads finished in, so list order and
            // reported failure do not depend on timing.
            for (qsizetype i = 0; i < copied.size(); ++i) {
                if (!copied[i]) {
                    failure = QStringLiteral("Could not add reference image: ") + copied[i].failure().message;
                } else if (const QString& why = reads->refusals[i]; !why.isEmpty()) {
                    failure = QStringLiteral("Could not use %1 as a reference image: %2.")
                                  .arg(QFileInfo(copies[i].first).fileName(), why);
                    refused << *copied[i];
                } else if (v.mediaReferencePaths.size() < limit) {
                    // The limit is tested again because the list may have grown since choose()
                    // counted the room.
                    v.mediaReferencePaths.append(*copied[i]);
                }
            }
            if (!failure.isEmpty()) v.status = failure;
        });
        store(state);
        if (!refused.isEmpty()) AttachmentCopy::discard(refused);
    };
    for (qsizetype i = 0; i < copied.size(); ++i) {
        if (!copied[i]) continue;
        ++reads->waiting;
        readPictureLater(&state, *copied[i], PictureAsk{}, [reads, i, list](const Picture& picture) {
            if (!picture.ok())
                reads->refusals[i] = picture.failure.isEmpty() ? QStringLiteral("it could not be read") : picture.failure;
            // The last read to finish lists the whole batch.
            if (--reads->waiting == 0) list();
        });
    }
    // With no copy to read no callback will come, so failed copies are reported from here.
    if (reads->waiting == 0) list();
}

}  // namespace

const QList<Choice>& aspectRatios(bool image) {
    static const QList<Choice> forImages{{QStringLiteral("Square \u00B7 1:1"), QStringLiteral("1:1")},
                                         {QStringLiteral("Landscape \u00B7 16:9"), QStringLiteral("16:9")},
                                         {QStringLiteral("Portrait \u00B7 9:16"), QStringLiteral("9:16")}};
    // Takes entries 1 and 2, so landscape and portrait must keep those places in the image list.
    static const QList<Choice> forVideos{forImages.at(1), forImages.at(2)};
    return image ? forImages : forVideos;
}

const QList<Choice>& resolutions() {
    static const QList<Choice> list{{QStringLiteral("1K"), QStringLiteral("1K")},
                                    {QStringLiteral("2K"), QStringLiteral("2K")},
                                    {QStringLiteral("4K"), QStringLiteral("4K")}};
    return list;
}

void choose(AIUtilityBuilderState& state, FileChooser& chooser, const QString& attachmentDirectory) {
    const auto chosen = chooser.openFiles(QStringLiteral("Choose reference images"), {}, imageFilter);
    if (chosen.isEmpty()) return;
    // With a limit of 3 and two images listed, room is 1 and only the first chosen file is copied.
    // A negative room would make mid() return all the files, hence the floor of 0.
    const auto room = std::max<qsizetype>(0, limit - state.values().mediaReferencePaths.size());
    QList<builderAttachments::Copy> copies;
    for (const auto& source : chosen.mid(0, room))
        copies.append({source, builderAttachments::newPath(attachmentDirectory, QStringLiteral("media-reference-"),
                                                           u'.' + QFileInfo(source).suffix())});
    builderAttachments::copyLater(copies, &state, [&state, copies](const QList<Result<QString>>& copied) {
        readCopies(state, copies, copied);
    });
}

void remove(AIUtilityBuilderState& state, const QString& path) {
    state.edit([&](BuilderEditorValues& v) { v.mediaReferencePaths.removeAll(path); });
    store(state);
}

}  // namespace nubo::mediaReferences
