#include "builder/output/panels/MediaReferences.h"

#include "builder/commands/BuilderStoreKeys.h"
#include "builder/editor/AIUtilityBuilderState.h"
#include "builder/editor/BuilderAttachments.h"
#include "core/Defaults.h"
#include "ui/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace nubo::mediaReferences {

namespace {

const QString imageFilter = QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.heic *.heif *.bmp *.tif *.tiff)");

void store(AIUtilityBuilderState& state) {
    state.defaults().setStringList(builderStore::perApp(builderStore::mediaReferences, state.name()),
                                   state.values().mediaReferencePaths);
}

}  // namespace

const QList<Choice>& aspectRatios(bool image) {
    static const QList<Choice> forImages{{QStringLiteral("Square \u00B7 1:1"), QStringLiteral("1:1")},
                                         {QStringLiteral("Landscape \u00B7 16:9"), QStringLiteral("16:9")},
                                         {QStringLiteral("Portrait \u00B7 9:16"), QStringLiteral("9:16")}};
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
    const auto room = std::max<qsizetype>(0, limit - state.values().mediaReferencePaths.size());
    QList<builderAttachments::Copy> copies;
    for (const auto& source : chosen.mid(0, room))
        copies.append({source, builderAttachments::newPath(attachmentDirectory, QStringLiteral("media-reference-"),
                                                           u'.' + QFileInfo(source).suffix())});
    builderAttachments::copyLater(copies, &state, [&state](const QList<Result<QString>>& copied) {
        state.edit([&](BuilderEditorValues& v) {
            const QString failure = builderAttachments::listCopies(v.mediaReferencePaths, limit, copied);
            if (!failure.isEmpty()) v.status = QStringLiteral("Could not add reference image: ") + failure;
        });
        store(state);
    });
}

void remove(AIUtilityBuilderState& state, const QString& path) {
    state.edit([&](BuilderEditorValues& v) { v.mediaReferencePaths.removeAll(path); });
    store(state);
}

}  // namespace nubo::mediaReferences
