/*
 * Connects the typed image command to the picker and builds the studio widget that the picker then
 * shows. The expansion step recognises the command and hands back an action that passes its
 * payload to the picker and activates the inline command. The studio is set up from the picker's
 * database and search state, and its callbacks report prompt focus to the trigger session and lead
 * back to the shortcuts when done.
 */
#include "studio/PickerImageCommand.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/FloatingPickerView.h"
#include "picker/NuboPickerPanel.h"
#include "picker/PickerSearch.h"
#include "picker/WexaKeyablePickerWindow.h"
#include "platform/Pasteboard.h"
#include "studio/image/ImageStudioView.h"
#include "trigger/ShortcutExpansion.h"
#include "trigger/TriggerContext.h"
#include "trigger/TriggerSession.h"
#include "ui/FileChooser.h"

#include <QDir>
#include <QPointer>

namespace nubo {

namespace {

const QString instructionsKey = QStringLiteral("wexaBuilderPrompt.Image Creator");

}  // namespace

void addImageCommandStep(ShortcutExpansion& expansion, TriggerContext& window) {
    // The stored step keeps plain pointers, so the window context must live as long as the
    // expansion can run it.
    ShortcutExpansion* host = &expansion;
    TriggerContext* context = &window;
    expansion.steps().add(ExpansionStage::ImageCommand, [host, context](const TypedCode& typed) -> std::optional<ExpansionResult> {
        // Returning nothing declines the code, here and below, for anything that is not the image
        // command.
        if (!typed.inlineEnding || !typed.code.startsWith(u'\\')) return std::nullopt;
        const QString body = typed.body();
        if (body != u"img" && !body.startsWith(QLatin1String("img-"))) return std::nullopt;
        // Skips "img-": the body "img-sun" gives "sun", and a bare "img" gives an empty payload.
        const QString payload = body.mid(4);
        const int length = typed.length;
        return ExpansionResult::enterMode([host, context, payload, length] {
            // The picker may be absent; the inline command is activated either way, with the
            // length of the typed code.
            if (PickerHandle* picker = context->floatingPanel) picker->enterImageCommand(payload);
            host->inlineCommands().activateInlineImageCommand(length);
        });
    });
}

QWidget* pickerImageStudio(NuboPickerPanel& picker, TriggerSession& session, StudioShortcuts shortcuts,
                           const Defaults& defaults, SessionWork& work, Pasteboard& pasteboard, QWidget* parent) {
    DB* db = picker.database();
    // Without a database there is no studio, so callers must expect null.
    if (!db) return nullptr;
    // The callbacks can run after the panel is gone; the guarded pointer then reads null and they
    // skip it. The session, the database and the pasteboard are held unguarded and must outlive
    // the studio.
    QPointer<NuboPickerPanel> panel(&picker);
    ImageStudioConfig config;
    config.attachmentDirectory = QDir(db->dir()).filePath(DB::attachmentsFolder);
    config.saveClip = [shortcuts](const Clip& clip) mutable { return shortcuts.saveClip(clip); };
    config.autoSaveOnGenerate = true;
    config.defaultCollection = QStringLiteral("CreateImage");
    config.availableCollections = db->visibleCollections();
    // Collects the keys anew on each call, so shortcuts saved while the studio is open are
    // included.
    config.existingShortcutKeys = [db] {
        QStringList keys;
        keys.reserve(db->clips().size());
        for (const Clip& clip : db->clips()) keys << clip.key;
        return keys;
    };
    config.initialReferencePaths = picker.search().imageReferencePaths();
    config.initialPromptText = picker.search().imagePromptText();
    config.appInstructions = defaults.stringValue(instructionsKey).value_or(QString());
    config.onPromptFocus = [&session] { session.enterImagePrompt(); };
    config.onPromptEdit = [&session, panel] {
        // Tracking and the session's prompt mode end before the panel focuses the prompt field.
        session.endTracking();
        session.leaveImagePrompt();
        if (panel) panel->focusImagePrompt();
    };
    config.onPromptBlur = [&session] { session.leaveImagePrompt(); };
    config.onDone = [panel] {
        if (panel && panel->view()) panel->view()->returnToShortcuts();
    };
    config.chooseFiles = ImageStudioView::referenceChooser(
        std::make_shared<DialogFileChooser>(static_cast<QWidget*>(picker.panel())));
    config.copyToClipboard = [&pasteboard](QMimeData* data) { pasteboard.write(data); };
    config.work = &work;
    return new ImageStudioView(std::move(config), parent);
}

}  // namespace nubo
