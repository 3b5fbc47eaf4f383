/*
 * Turns what happens in the picker into session changes, deliveries and signals. Notifications
 * open, filter and close the panel; opening stores the window to return to and hands the panel a
 * set of callbacks, which lead back into the methods here. A picked row runs through an ordered
 * chain of cases in which the first match wins, and content to be pasted goes to the expansion
 * object with the number of typed characters to delete. Session, return window, database and panel
 * are shared through the trigger context, so the typed text is read before tracking is ended. The
 * two copy handlers only fill the clipboard.
 */
#include "trigger/PickerActions.h"

#include "core/DB.h"
#include "core/NotificationCenter.h"
#include "core/ShortcutBatchRequest.h"
#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "trigger/ClipboardContent.h"
#include "trigger/DesktopShortcutLauncher.h"
#include "trigger/PasteBack.h"
#include "trigger/ShortcutExpansion.h"
#include "trigger/TriggerSession.h"
#include "trigger/UsageMetrics.h"
#include "trigger/TriggerContext.h"

#include <QPointer>

namespace nubo {

namespace {

// Upper limit for one copy of reference media; paths beyond the tenth are dropped.
constexpr int mostPromptMedia = 10;

// Wraps prepared content in a Clip that is never stored, because delivery and clipboard
// preparation both take a Clip. Direct media paste is switched on only when there are files, so a
// text-only clip is not taken for media.
Clip transientClip(const QString& key, const QString& name, const QString& text, const QStringList& files = {}) {
    return Clip{.key = key, .name = name, .text = text, .group = QStringLiteral("Personal"), .files = files,
                .directMediaPaste = !files.isEmpty()};
}

}  // namespace

PickerActions::PickerActions(TriggerContext& window, ShortcutExpansion& expansion, QObject* parent)
    : QObject(parent), m_window(window), m_expansion(expansion) {}

void PickerActions::observeNotifications() {
    using namespace notifications;
    observe<TapFailed>(this, [this](const TapFailed&) {
        emit m_window.permissionSetupRequested();
        m_window.setNotice(tapFailedNotice);
    });
    // The frontmost window is read as the notification is handled, before the panel is shown, so
    // it is the one the user was typing in.
    observe<OpenPicker>(this, [this](const OpenPicker& n) {
        openPicker(m_window.workspace().frontmostWindow(), n.slashTriggered);
    });
    // A notification without a length falls back to the character count of the trigger, so a
    // five-character trigger gives 5.
    observe<AutoExpand>(this, [this](const AutoExpand& n) {
        m_expansion.autoExpand(n.trigger, n.suffix, n.length.value_or(int(characterCount(n.trigger))));
    });
    observe<PickerQuery>(this, [this](const PickerQuery& n) {
        if (m_window.floatingPanel) m_window.floatingPanel->setQuery(n.query);
    });
    observe<ChooseFirst>(this, [this](const ChooseFirst&) {
        if (m_window.floatingPanel) m_window.floatingPanel->chooseFirst();
    });
    observe<ClosePicker>(this, [this](const ClosePicker& n) { closePicker(n.action); });
}

// An action other than the four names below just closes the picker.
void PickerActions::closePicker(const QString& action) {
    // Closing the picker abandons the trigger that opened it: the grabs go, so
    // Return and Tab reach the sheet a quick-add action opens.
    m_window.session().returnToIdle();
    hidePicker();
    if (action == u"clipboard") emit clipboardShortcutRequested();
    else if (action == u"new") emit newShortcutRequested(QString());
    else if (action == u"many") emit bulkImportRequested();
    else if (action == u"media") emit bulkMediaRequested();
}

void PickerActions::hidePicker() {
    if (m_window.floatingPanel) m_window.floatingPanel->hide();
}

// The return window is stored even if there is no panel or database to show. The old query is
// cleared before the panel appears, so the new picker does not start with it.
void PickerActions::openPicker(const WindowRef& returnApp, bool slashTriggered) {
    if (!m_window.isSignedIn()) return;
    m_window.session().clearQuery();
    if (slashTriggered) UsageMetrics(m_window).recordMetric(UsageMetrics::backslashInvocations, 1);
    m_window.returnApp = returnApp;
    if (m_window.floatingPanel && m_window.db)
        m_window.floatingPanel->show(*m_window.db, callbacks(slashTriggered));
}

// The panel keeps these handlers and may call them after this object is gone; the QPointer is then
// null and the call does nothing. `slashTriggered` is captured by value, so it stays that of the
// opening that created the handlers.
PickerHandle::Callbacks PickerActions::callbacks(bool slashTriggered) {
    QPointer<PickerActions> self(this);
    PickerHandle::Callbacks c;
    c.onSelect = [self, slashTriggered](const Clip& clip, bool mediaOnly) {
        if (self) self->select(clip, mediaOnly, slashTriggered);
    };
    c.onManage = [self] { if (self) self->manage(); };
    c.onEdit = [self](const Clip& clip) { if (self) self->edit(clip); };
    c.onDelete = [self](const Clip& clip) { if (self) self->askToDelete(clip); };
    c.onRewritePaste = [self](const QString& text, int count) { if (self) self->rewritePaste(text, count); };
    c.onPromptPaste = [self](const QString& text, int count, const QStringList& paths) {
        if (self) self->promptPaste(text, count, paths);
    };
    c.onPromptCopy = [self](const QString& text, const QStringList& paths) {
        if (self) self->copyPreparedPrompt(text, paths);
    };
    c.onPromptMediaCopy = [self](const QStringList& paths) { if (self) self->copyPreparedPromptMedia(paths); };
    return c;
}

// Works out how much typed text to delete, closes the session's picker, then tries the cases in
// order: calculation, batch, media still to download, website, application, and last an ordinary
// text or media paste. Moving a case changes which one wins for a clip that fits several.
void PickerActions::select(const Clip& clip, bool mediaOnly, bool slashTriggered) {
    UsageMetrics(m_window).recordMetric(UsageMetrics::shortcutsUsed, 1);

    TriggerSession& session = m_window.session();
    // Kept as a copy because the batch and style parsing further down still need it after tracking
    // has ended.
    const QString typed = session.triggerBuffer();
    // A buffer of four characters gives 4. An empty buffer gives 1 if a slash opened the picker,
    // for the slash itself, and 0 otherwise. The exchange below empties `codeShownInPicker`
    // whether or not it matches, so an old code cannot set the length for a later pick.
    int removeCount = !typed.isEmpty() ? int(characterCount(typed)) : slashTriggered ? 1 : 0;
    // A code that ended (its ending key reached the other application) and
    // was shown here is replaced whole.
    if (const auto shown = std::exchange(m_window.codeShownInPicker, std::nullopt);
        shown && !session.tracking() && shown->trigger == typed)
        removeCount = shown->length;
    if (removeCount > 0) session.endTracking();
    // This tells the session only; each path below hides the panel itself.
    session.closePicker();

    // A result is pasted with a space after it, so "42" goes in as "42 " and typing can continue.
    if (clip.isMathResult.value_or(false)) {
        ClipboardRequest request;
        request.textOverride = clip.text + u' ';
        hidePicker();
        m_expansion.deliver(clip, request, removeCount);
        return;
    }

    // While the typed text asks for a batch, the batch is pasted, not the row.
    // A batch that resolves to nothing falls back to the row the user picked.
    if (const auto batch = parseBatchTrigger(typed)) {
        const QList<Clip> resolved = resolveBatch(*batch, m_expansion.candidateShortcuts());
        if (!resolved.isEmpty()) {
            hidePicker();
            m_expansion.deliverBatch(resolved, batch->separator, removeCount);
            return;
        }
    }

    // The row has no files yet, so delivery waits for the download and this call returns at once.
    if (clip.defaultMediaArticle && clip.files.isEmpty()) {
        hidePicker();
        QPointer<PickerActions> self(this);
        // Captured before the download starts: the target holds the key count of this moment,
        // which lets typing during the wait be noticed. The callback takes the id, not the clip,
        // whose reference may no longer be valid by then.
        const PasteTarget target = m_window.pasteBack().captureTarget(m_window.returnApp);
        m_expansion.downloadDefaultMedia(clip, [self, id = clip.id, removeCount, target] {
            if (!self) return;
            // The clip is looked up again because the picked one had no files. The list is a local
            // copy, so the iterator stays valid through the delivery.
            const QList<Clip> clips = self->m_window.db ? self->m_window.db->clips() : QList<Clip>();
            const auto it = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == id; });
            // Covers both a clip deleted during the wait and one that still has no files.
            if (it == clips.end() || it->files.isEmpty()) {
                self->m_window.setNotice(downloadFailedNotice);
                return;
            }
            ClipboardRequest request;
            request.includeText = false;
            request.includeMedia = true;
            self->m_expansion.deliver(*it, request, removeCount, target);
        });
        return;
    }
    // Tested before the application case, so a clip with both a web address and an application
    // opens the website.
    if (clip.webURL) {
        DesktopShortcutLauncher(m_window).openWebsiteShortcut(clip, removeCount);
        hidePicker();
        return;
    }
    if (clip.appBundleIdentifier || clip.appPath) {
        DesktopShortcutLauncher(m_window).launchDesktopShortcut(clip, removeCount);
        hidePicker();
        return;
    }

    const bool mediaShortcut = ShortcutExpansion::isInMediaCollection(clip);
    // Media is chosen if the picker asked for it, or if the clip has files and is in a media
    // collection, marked for direct paste, or without text. A clip with text and one file outside
    // those groups pastes its text; a media collection clip without files also falls back to text.
    const bool onlyMedia = mediaOnly || ((mediaShortcut || clip.directMediaPaste.value_or(false) || clip.text.isEmpty()) &&
                                         !clip.files.isEmpty());
    ClipboardRequest request;
    request.includeText = !onlyMedia;
    request.includeMedia = onlyMedia;
    // A style suffix typed after the code applies to the picked row.
    request.style = parseStyledTrigger(typed).style;
    hidePicker();
    m_expansion.deliver(clip, request, removeCount);
}

// Compares by id, so an edited copy still counts as saved. Without a database nothing does, and
// edit and delete then only open the manage view.
bool PickerActions::isSavedShortcut(const Clip& clip) const {
    if (!m_window.db) return false;
    const QList<Clip>& clips = m_window.db->clips();
    return std::any_of(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == clip.id; });
}

void PickerActions::manage() {
    m_window.session().closePicker();
    hidePicker();
    m_window.activateSelf();
    emit manageRequested();
}

// The manage signal goes out first, so the main window is active before the editor is requested.
void PickerActions::edit(const Clip& clip) {
    manage();
    // Record and calculation rows are built for the picker and saved nowhere:
    // there is nothing for the editor to open.
    if (isSavedShortcut(clip)) emit editRequested(clip);
}

void PickerActions::askToDelete(const Clip& clip) {
    manage();
    if (isSavedShortcut(clip)) emit deleteRequested(clip);
}

// The count comes from the picker's command mode and not from the session buffer, which is why
// tracking can end before the delivery.
void PickerActions::rewritePaste(const QString& text, int removeCount) {
    const Clip clip = transientClip(QStringLiteral("/paste"), QStringLiteral("Clipboard rewrite"), text);
    ClipboardRequest request;
    request.textOverride = text + u' ';
    hidePicker();
    m_window.session().endTracking();
    m_expansion.deliver(clip, request, removeCount);
}

// With media paths the request asks for media and no text; without them it asks for text and no
// media.
void PickerActions::promptPaste(const QString& text, int removeCount, const QStringList& mediaPaths) {
    const Clip clip = transientClip(QStringLiteral("/p"), QStringLiteral("Prepared prompt"), text, mediaPaths);
    ClipboardRequest request;
    request.includeText = mediaPaths.isEmpty();
    request.includeMedia = !mediaPaths.isEmpty();
    request.textOverride = text + u' ';
    hidePicker();
    m_window.session().endTracking();
    m_expansion.deliver(clip, request, removeCount);
}

// Puts the text alone on the clipboard, without the trailing space that the pasting handlers add,
// and leaves session and panel as they are.
void PickerActions::copyPreparedPrompt(const QString& text, const QStringList&) {
    const Clip clip = transientClip(QStringLiteral("/p"), QStringLiteral("Prepared prompt"), text);
    ClipboardRequest request;
    request.textOverride = text;
    ClipboardContent::prepareClipboard(m_window.pasteboard(), clip, request);
}

void PickerActions::copyPreparedPromptMedia(const QStringList& referencePaths) {
    // Nothing to copy, so the clipboard keeps its present content.
    if (referencePaths.isEmpty()) return;
    const Clip clip = transientClip(QStringLiteral("/p-media"), QStringLiteral("Prompt reference media"), QString(),
                                    referencePaths.mid(0, mostPromptMedia));
    ClipboardRequest request;
    request.includeText = false;
    request.includeMedia = true;
    ClipboardContent::prepareClipboard(m_window.pasteboard(), clip, request);
}

}  // namespace nubo
