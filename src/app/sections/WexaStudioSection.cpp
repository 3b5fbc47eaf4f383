/*
 * Gathers what the media studio needs into one StudioInputs and builds the workspace from it. Some
 * inputs are read while the page is built, such as the available clips and the attachment folder;
 * others are callbacks that reach the database or the export code when the workspace calls them.
 * Screen captures arrive in two ways: one already taken goes into the inputs, and a later one
 * comes through captureFinished.
 */
#include "app/sections/WexaStudioSection.h"

#include "app/AppActions.h"
#include "app/AppContext.h"
#include "app/ScreenCrop.h"
#include "app/SidebarModel.h"
#include "app/StudioExport.h"
#include "core/DB.h"
#include "studio/StudioShortcuts.h"
#include "studio/StudioWorkspace.h"
#include "ui/FileChooser.h"

#include <QDir>

namespace nubo {

SectionInfo WexaStudioSection::info() const {
    return {QStringLiteral("Nubo Studio"), QStringLiteral("sparkles.rectangle.stack"),
            SectionHero{QStringLiteral("MAKE SOMETHING"), QStringLiteral("Nubo Studio"),
                        QStringLiteral("Create and refine images, video, and files."),
                        QStringLiteral("sparkles.rectangle.stack")}};
}

QWidget* WexaStudioSection::createPage(AppContext& app, QWidget* parent) {
    // A local object copied into the two lambdas below, so each keeps its own copy after this
    // function returns; mutable lets them call non-const methods on it.
    StudioShortcuts shortcuts(app.db(), app.state());
    ScreenCrop& crop = app.actions().screenCrop();
    StudioInputs inputs;
    inputs.clips = app.db().availableClips();
    inputs.attachmentDirectory = QDir(app.db().dir()).filePath(DB::attachmentsFolder);
    inputs.copiesJournal = app.db().unsavedCopiesJournal();
    inputs.saveClip = [shortcuts](const Clip& clip) mutable { return shortcuts.saveClip(clip); };
    inputs.replaceMedia = [shortcuts](const Clip& clip, const QStringList& paths) mutable {
        shortcuts.replaceMedia(clip, paths);
    };
    inputs.exportToDesktop = [&app](const Clip& clip, QObject* context, std::function<void(bool, const QStringList&)> landed) {
        app.actions().exportStudioOutputToDesktop(clip, context, std::move(landed));
    };
    inputs.desktopFolder = desktopFolder();
    // Reads the keys anew on each call, so shortcuts stored after the page was built are included.
    inputs.storedKeys = [&app] {
        QStringList keys;
        for (const Clip& clip : app.db().clips()) keys.append(clip.key);
        return keys;
    };
    // Without an earlier capture, capturedPath keeps its default.
    if (!crop.studioCapturePath().isEmpty()) inputs.capturedPath = crop.studioCapturePath();
    inputs.initialTool = crop.studioCaptureTool();
    inputs.files = std::make_shared<DialogFileChooser>(parent);
    inputs.work = &app.work();
    auto* workspace = new StudioWorkspace(std::move(inputs), parent);
    QObject::connect(workspace, &StudioWorkspace::toolChosen, &app.navigation(), &SidebarModel::turnPage);
    // The workspace is the context object, so the connection ends with it; a capture that was not
    // saved leaves the current one in place.
    QObject::connect(&crop, &ScreenCrop::captureFinished, workspace, [workspace, &crop](bool saved) {
        if (saved) workspace->setCapture(crop.studioCapturePath(), crop.studioCaptureTool());
    });
    return workspace;
}

}  // namespace nubo
