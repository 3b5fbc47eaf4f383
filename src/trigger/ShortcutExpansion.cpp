/*
 * Turns a finished typed code into a paste, a picker mode, a launched shortcut or nothing.
 * autoExpand reads the code, lets the registered steps decide what it means, and hands the
 * decision to carryOut. The built-in steps only look things up and return closures; the clipboard,
 * the picker and the target window are touched when carryOut runs them. Pastes go through deliver
 * or deliverBatch, whose false result makes carryOut give back the key that ended the code. Slow
 * work, such as a download or combined media, captures its paste target before it starts, since
 * the user may have moved on when it ends.
 */
#include "trigger/ShortcutExpansion.h"

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/MathExpression.h"
#include "core/ShortcutBatchRequest.h"
#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"
#include "core/WexaAccountStore.h"
#include "core/WhenFinished.h"
#include "core/WorkerPool.h"
#include "platform/KeySender.h"
#include "platform/KeyTap.h"
#include "platform/Pasteboard.h"
#include "trigger/BatchPasteContent.h"
#include "trigger/Delays.h"
#include "trigger/DesktopShortcutLauncher.h"
#include "trigger/InlineAICommands.h"
#include "trigger/PasteBack.h"
#include "trigger/PickerHandle.h"
#include "trigger/TriggerContext.h"
#include "trigger/TriggerSession.h"
#include "trigger/TriggerSettings.h"
#include "trigger/UsageMetrics.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace nubo {

namespace {

QString strippedAlias(const QString& base) {
    qsizetype start = 0;
    qsizetype end = base.size();
    auto strip = [](QChar c) { return c == u'/' || c == u'\\' || c == u' '; };
    while (start < end && strip(base[start])) ++start;
    while (end > start && strip(base[end - 1])) --end;
    return base.mid(start, end - start);
}

}  // namespace

ShortcutExpansion::ShortcutExpansion(TriggerContext& window, QObject* parent)
    : QObject(parent), m_window(window), m_inline(new InlineAICommands(window, this)) {
    // Until the main window hands over its downloader a download ends at
    // once, without a file, and the user hears that it failed.
    m_downloader = [](const Clip&, std::function<void()> done) { done(); };
    addBuiltInSteps();
}

// Hidden items count when the setting allows them or while the picker shows only hidden ones. Both
// are read afresh on each call, so a change applies from the next code on; without a picker the
// setting alone decides.
bool ShortcutExpansion::hiddenAllowed() const {
    return triggerSettings::showHiddenCollections.read(m_window.defaults()) ||
           (m_window.floatingPanel && m_window.floatingPanel->currentShowHiddenOnly());
}

// Without a store the list is empty rather than an error, so callers may ask before the store
// exists.
QList<Clip> ShortcutExpansion::candidateShortcuts() const {
    if (!m_window.db) return {};
    return hiddenAllowed() ? m_window.db->clips() : m_window.db->availableClips();
}

// Compares without regard to case or outer spaces, so " Media Files " matches too. Items with
// files in these collections paste their files and leave their text out.
bool ShortcutExpansion::isMediaCollection(const QString& name) {
    const QString lowered = name.trimmed().toLower();
    return lowered == u"sound & media" || lowered == u"media files";
}

// One matching collection is enough, even when the clip also belongs to ordinary ones.
bool ShortcutExpansion::isInMediaCollection(const Clip& clip) {
    const QStringList groups = clip.allGroups();
    return std::any_of(groups.begin(), groups.end(), [](const QString& g) { return isMediaCollection(g); });
}

// The text is the bare result; calculation() adds the ending key through the request's override,
// so this clip stays the same whichever key ended the code.
Clip ShortcutExpansion::calculationClip(double value) {
    const QString result = MathExpression::formatted(value);
    return Clip{.key = QStringLiteral("= ") + result,
                .name = QStringLiteral("Calculation result"),
                .text = result,
                .group = QStringLiteral("Calculator"),
                .directMediaPaste = false,
                .isMathResult = true};
}

// The text is the name, then one "key: value" line per value. A record "Office" with city = Bonn
// and Zip = 53111 gives "Office", "Zip: 53111", "city: Bonn": the capital sorts first.
Clip ShortcutExpansion::recordClip(const CollectionRecord& record) {
    QString text = record.name;
    if (!record.values.isEmpty()) {
        QStringList lines;
        // QMap keeps its keys in plain code-unit order: case-sensitive, not localised.
        for (auto it = record.values.cbegin(); it != record.values.cend(); ++it)
            lines << it.key() + QStringLiteral(": ") + it.value();
        text += u'\n' + lines.join(u'\n');
    }
    // The alias goes through normalizedTrigger with a leading "/", so the key has the form
    // savedShortcut compares against. Direct media paste is set only for a record that has files
    // and no values.
    return Clip{.key = normalizedTrigger(QStringLiteral("/") + record.alias),
                .name = record.name,
                .text = text,
                .group = record.collection,
                .files = record.files,
                .directMediaPaste = record.values.isEmpty() && !record.files.isEmpty()};
}

void ShortcutExpansion::endTracking() {
    m_window.session().endTracking();
}

void ShortcutExpansion::hidePicker() {
    if (m_window.floatingPanel) m_window.floatingPanel->hide();
}

// Equal lengths mean the ending key was grabbed and the application never saw it. For "\ab",
// Return leaves length at 3 and is sent again; Space arrives in the application, makes it 4, and
// the function returns at once.
void ShortcutExpansion::restoreEndingKey(const QString& trigger, const QString& suffix, int length) {
    // A longer length means the ending key reached the application: it is still there.
    if (length != characterCount(trigger)) return;
    const bool returnKey = suffix == u"\n" || suffix == u"\r";
    if (!returnKey && suffix != u"\t") return;
    // Ending tracking releases the grabs; they must be gone first, or the
    // re-sent key would come back to us.
    endTracking();
    resendEndingKey(returnKey, 0);
}

// Polls by scheduling itself again, with waitedMs carrying the sum of the waits asked for. At 5 ms
// a step and a limit of 1000 ms there are at most 200 waits; after that the key is sent even if it
// is still held.
void ShortcutExpansion::resendEndingKey(bool returnKey, int waitedMs) {
    // The user's own press is usually still down when we get here; the copy
    // goes out once it is released (or after a bounded wait).
    if (waitedMs < maxEndingKeyWaitMs && m_window.keys().returnOrTabHeld()) {
        m_window.delays().after(endingKeyPollMs, this,
                                [this, returnKey, waitedMs] { resendEndingKey(returnKey, waitedMs + endingKeyPollMs); });
        return;
    }
    if (returnKey) m_window.keys().returnKey();
    else m_window.keys().tab();
}

bool ShortcutExpansion::deliver(const Clip& clip, const ClipboardRequest& request, int removeCount,
                                const std::optional<PasteTarget>& waitedFor) {
    const auto report = ClipboardContent::prepareClipboard(m_window.pasteboard(), clip, request);
    // Set before the pasteable check, so that a clip which could not be prepared still gets its
    // notice.
    m_window.setPasteNotice(report.notice);
    if (!report.pasteable) return false;
    if (waitedFor)
        m_window.pasteBack().pasteAfterWait(*waitedFor, removeCount, PasteBack::typedMeanwhileNotice, report.problem);
    else
        m_window.pasteBack().pasteIntoReturnApp(m_window.returnApp, removeCount, report.problem);
    return true;
}

// Has two roads. Without media to combine, everything happens before the return, and false means
// nothing was pasteable. With media to combine, true means only that the work has started;
// carryOut then treats the code as delivered and does not send the ending key again.
bool ShortcutExpansion::deliverBatch(const QList<Clip>& clips, const QString& separator, int removeCount) {
    BatchPasteContent content(m_window);
    const BatchPasteContent::Batch batch = content.readBatch(clips, separator);
    if (!batch.combinesMedia) {
        const auto media = BatchPasteContent::batchMedia(batch.attachments, batch.attachmentFolder);
        const auto report = content.prepareBatchClipboard(batch, media);
        if (!report.pasteable) return false;
        m_window.pasteBack().pasteIntoReturnApp(m_window.returnApp, removeCount, report.problem, report.pasted);
        return true;
    }
    // Several existing files: the contact sheet's reads and the archive take a
    // while, so they are made on a worker thread (which gets only values) and
    // the batch is pasted once they arrive, only where its code was typed.
    // Several files always give something to paste, so the typed code goes.
    const PasteTarget target = m_window.pasteBack().captureTarget(m_window.returnApp);
    // The paste waiting for its media: it goes with this object, or with a
    // sign-out. The worker then stops, and a file it made goes with the media.
    auto* waiting = new QObject(this);
    // Shared between the worker and the destroyed handler, so it stays valid for whichever of them
    // lasts longer, even when this object is gone before the worker notices the stop.
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    connect(waiting, &QObject::destroyed, [stop] { *stop = true; });
    // Becomes null when the store is deleted, so the comparison at delivery cannot match a new
    // store that happens to sit at the old address.
    const QPointer<WexaAccountStore> account = m_window.account;
    if (account)
        connect(account, &WexaAccountStore::isAuthenticatedChanged, waiting, [waiting](bool signedIn) {
            if (!signedIn) waiting->deleteLater();
        });
    auto made = QtConcurrent::run(workerPool(), [paths = batch.attachments, folder = batch.attachmentFolder, stop] {
        return BatchPasteContent::batchMedia(paths, folder, [stop] { return stop->load(); });
    });
    whenFinished(made, waiting, [this, waiting, account, batch, target, removeCount](BatchPasteContent::Media media) {
        // Deleted later, not here, because this handler is still running with the object as its
        // context.
        waiting->deleteLater();
        // The media belong to the profile that typed the code. The paste is dropped unless someone
        // is signed in, the account store is the same one and the attachment folder has not
        // changed.
        const bool sameProfile = m_window.isSignedIn() && m_window.account == account &&
                                 m_window.attachmentFolder() == batch.attachmentFolder;
        if (!sameProfile) return;
        // A new helper is built because the one above was local to a call that returned long ago;
        // batch and media are held by value.
        const auto report = BatchPasteContent(m_window).prepareBatchClipboard(batch, media);
        if (!report.pasteable) return;
        m_window.pasteBack().pasteAfterWait(target, removeCount, PasteBack::typedMeanwhileNotice, report.problem,
                                            report.pasted);
    });
    return true;
}

// The completion may run before this call returns: the downloader set in the constructor calls it
// straight away. Callers must have their state ready first.
void ShortcutExpansion::downloadDefaultMedia(const Clip& clip, std::function<void()> completion) {
    m_downloader(clip, std::move(completion));
}

void ShortcutExpansion::expandDefaultMedia(const Clip& clip, int length) {
    // The downloader may still hold the callback after this object has been destroyed; the
    // callback then finds null and stops.
    QPointer<ShortcutExpansion> self(this);
    const QUuid id = clip.id;
    // The download takes a while: the result goes only where the code was typed.
    const PasteTarget target = m_window.pasteBack().captureTarget(m_window.returnApp);
    downloadDefaultMedia(clip, [self, id, length, target] {
        if (!self) return;
        TriggerContext& window = self->m_window;
        // The clip is looked up again by its id, because the captured one predates the download
        // and has no files, and it may have been deleted meanwhile. The search covers clips(), not
        // the filtered candidates, so a change in what is hidden does not lose the result.
        const QList<Clip> clips = window.db ? window.db->clips() : QList<Clip>();
        const auto it = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == id; });
        if (it == clips.end() || it->files.isEmpty()) {
            window.setNotice(downloadFailedNotice);
            return;
        }
        ClipboardRequest request;
        request.includeText = false;
        request.includeMedia = true;
        self->deliver(*it, request, length, target);
    });
}

// A step returns nullopt when the code is not its kind, which lets the next one look at it. A
// returned result, even one that does nothing, is an answer.
void ShortcutExpansion::addBuiltInSteps() {
    // Binds a member function to this object. The closures live in m_steps, itself a member, so
    // the pointer they hold stays valid.
    auto step = [this](auto member) { return [this, member](const TypedCode& typed) { return (this->*member)(typed); }; };
    m_steps.add(ExpansionStage::InlineCommand, step(&ShortcutExpansion::inlineCommand));
    m_steps.add(ExpansionStage::Calculation, step(&ShortcutExpansion::calculation));
    m_steps.add(ExpansionStage::Batch, step(&ShortcutExpansion::batch));
    m_steps.add(ExpansionStage::RecordAlias, step(&ShortcutExpansion::recordAlias));
    m_steps.add(ExpansionStage::SavedShortcut, step(&ShortcutExpansion::savedShortcut));
}

// Each path ends in carryOut, also when nothing can be expanded, so that tracking and the ending
// key are dealt with in one place. The store checks must come before the steps: recordAlias
// dereferences db without testing it.
void ShortcutExpansion::autoExpand(const QString& trigger, const QString& suffix, int length) {
    const TypedCode typed = TypedCode::read(trigger, suffix, length);
    if (!m_window.isSignedIn() || !m_window.db) {
        carryOut(typed, ExpansionResult::nothing());
        return;
    }
    // Until the library has loaded no code can be judged: it stays as typed.
    if (!m_window.db->isLoaded()) {
        m_window.setNotice(stillLoadingNotice);
        carryOut(typed, ExpansionResult::nothing());
        return;
    }
    carryOut(typed, m_steps.decide(typed).value_or(ExpansionResult::nothing()));
}

// The order matters: the picker is settled first, then tracking ends and releases the key grabs,
// and only then does the delivery run, which may send keys of its own.
void ShortcutExpansion::carryOut(const TypedCode& typed, const ExpansionResult& result) {
    switch (result.picker) {
    case ExpansionResult::Picker::Hide: hidePicker(); break;
    case ExpansionResult::Picker::ShowQuery:
        if (m_window.floatingPanel) m_window.floatingPanel->setQuery(result.query);
        m_window.codeShownInPicker = TriggerContext::ShownCode{typed.trigger, typed.length};
        break;
    case ExpansionResult::Picker::Keep: break;
    }
    // This expansion waited behind the keys typed after its code: when they
    // began the next code, that one stays tracked.
    const TriggerSession& session = m_window.session();
    // If "\ab" is being expanded and the buffer already reads "\c", the user is in the next code
    // and its tracking must go on.
    const bool nextCodeTracked = session.tracking() && session.triggerBuffer() != typed.trigger;
    if (result.endsTracking && !nextCodeTracked) endTracking();
    // A result without a delivery counts as not delivered, so the ending key is given back for it
    // as well.
    const bool delivered = result.deliver && result.deliver();
    if (!delivered) restoreEndingKey(typed.trigger, typed.suffix, typed.length);
}

std::optional<ExpansionResult> ShortcutExpansion::inlineCommand(const TypedCode& typed) {
    if (!typed.inlineEnding) return std::nullopt;
    const QString& code = typed.code;
    const int length = typed.length;
    // Inline commands switch the picker into one of its modes, then remove the
    // typed command. When that removal cannot happen the mode's paste removes
    // it instead, so the command goes exactly once.
    const int openingRemoveCount = m_inline->canRemoveTypedCommand() ? 0 : length;
    PickerHandle* picker = m_window.floatingPanel;
    const QString lowered = code.toLower();
    if (lowered == u"\\p" || lowered.startsWith(QStringLiteral("\\p-"))) {
        // Matching uses the lower-cased copy, but the payload is cut from the code as typed:
        // "\P-Red Car" yields "Red Car". Three characters are the length of "\p-"; "\p-" alone
        // gives an empty payload.
        const QString payload = lowered == u"\\p" ? QString() : code.mid(3);
        return ExpansionResult::enterMode([this, picker, payload, openingRemoveCount, length] {
            if (picker) picker->enterPromptCommand(payload, openingRemoveCount);
            m_inline->activateInlinePromptCommand(length);
        });
    }
    if (lowered == u"\\paste" || lowered == u"\\rewrite") {
        return ExpansionResult::enterMode([this, picker, openingRemoveCount, length] {
            // The clipboard is read when the decision is carried out, not when it is made.
            if (picker) picker->enterRewriteCommand(m_inline->clipboardTextToSend(), openingRemoveCount);
            m_inline->activateInlineRewriteCommand(length);
        });
    }
    if (const auto tone = InlineAICommands::clipboardRewriteTone(code)) {
        return ExpansionResult::enterMode(
            [this, tone = *tone, typed] { m_inline->rewriteClipboardToTone(tone, typed.length, typed.suffix); });
    }
    return std::nullopt;
}

// A code that fails either test is left to the later steps, so something that merely resembles a
// sum can still be a saved shortcut.
std::optional<ExpansionResult> ShortcutExpansion::calculation(const TypedCode& typed) {
    if (!MathExpression::looksLikeExpression(typed.trigger)) return std::nullopt;
    const auto value = MathExpression::evaluate(typed.trigger);
    if (!value) return std::nullopt;
    return ExpansionResult::paste([this, result = calculationClip(*value), typed] {
        ClipboardRequest request;
        // The ending key is part of the pasted text because length covers it when it reached the
        // application: Space is removed with the code, and a result "7" goes in as "7 ".
        request.textOverride = result.text + typed.suffix;
        return deliver(result, request, typed.length);
    });
}

std::optional<ExpansionResult> ShortcutExpansion::batch(const TypedCode& typed) {
    const auto request = parseBatchTrigger(typed.trigger);
    if (!request) return std::nullopt;
    // Resolved against the same candidates as single shortcuts, so hidden ones stay out unless
    // allowed. If none resolves, the code passes to the later steps.
    const QList<Clip> resolved = resolveBatch(*request, candidateShortcuts());
    if (resolved.isEmpty()) return std::nullopt;
    return ExpansionResult::paste([this, resolved, separator = request->separator, length = typed.length] {
        return deliverBatch(resolved, separator, length);
    });
}

// Expands an alias only when exactly one record carries it; with none or several the code goes on
// to the saved shortcuts.
std::optional<ExpansionResult> ShortcutExpansion::recordAlias(const TypedCode& typed) {
    const DB& db = *m_window.db;
    const bool hidden = hiddenAllowed();
    const StyledTrigger styled = parseStyledTrigger(typed.trigger);
    const QString alias = strippedAlias(styled.base);
    const CollectionRecord* match = nullptr;
    int matches = 0;
    for (const CollectionRecord& record : db.collectionRecords()) {
        if (record.alias.compare(alias, Qt::CaseInsensitive) != 0) continue;
        // Skipped before counting, so a hidden record does not make a visible one ambiguous. With
        // one of each under the same alias, matches is 1 while hidden items are off and 2, hence
        // no expansion, while they are on.
        if (!hidden && db.hiddenCollections().contains(record.collection, Qt::CaseInsensitive)) continue;
        match = &record;
        ++matches;
    }
    if (matches != 1) return std::nullopt;
    const Clip clip = recordClip(*match);
    ClipboardRequest request;
    request.style = styled.style;
    if (isMediaCollection(match->collection) && !match->files.isEmpty()) {
        request.includeText = false;
        request.includeMedia = true;
    } else {
        // The text is empty only for a record with neither name nor values, so outside the media
        // collections files go alone only for such a record.
        request.includeText = !clip.text.isEmpty();
        request.includeMedia = clip.text.isEmpty() && !clip.files.isEmpty();
    }
    return ExpansionResult::paste([this, clip, request, length = typed.length] {
        UsageMetrics(m_window).recordMetric(UsageMetrics::shortcutsUsed, 1);
        return deliver(clip, request, length);
    });
}

// Takes the first candidate whose key matches, ignoring case. The checks below are ranked: a clip
// with a web address opens it and its text is not pasted, and an application is launched before
// any content is considered.
std::optional<ExpansionResult> ShortcutExpansion::savedShortcut(const TypedCode& typed) {
    const StyledTrigger styled = parseStyledTrigger(typed.trigger);
    const QString lookupKey = normalizedTrigger(styled.base);
    const QList<Clip> candidates = candidateShortcuts();
    const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const Clip& clip) {
        return clip.key.compare(lookupKey, Qt::CaseInsensitive) == 0;
    });
    if (found == candidates.end()) return std::nullopt;

    const Clip clip = *found;
    const int length = typed.length;
    // Applies only while the clip has no files; once the download has stored one, the same code
    // takes the ordinary paste below.
    if (clip.defaultMediaArticle && clip.files.isEmpty())
        return ExpansionResult::handOver([this, clip, length] { expandDefaultMedia(clip, length); });
    if (clip.webURL)
        return ExpansionResult::handOver(
            [this, clip, length] { DesktopShortcutLauncher(m_window).openWebsiteShortcut(clip, length); });
    if (clip.appBundleIdentifier || clip.appPath)
        return ExpansionResult::handOver(
            [this, clip, length] { DesktopShortcutLauncher(m_window).launchDesktopShortcut(clip, length); });
    // The code is known but holds nothing to paste, so it stays as typed and carryOut gives back
    // its ending key.
    if (clip.text.isEmpty() && clip.files.isEmpty()) return ExpansionResult::nothing();

    // Files push the text out in three cases: there is no text, one of the clip's collections is a
    // media one, or the clip asks for direct media paste. An unset flag counts as no.
    const bool mediaOnly = !clip.files.isEmpty() &&
                           (clip.text.isEmpty() || isInMediaCollection(clip) || clip.directMediaPaste.value_or(false));
    ClipboardRequest request;
    Clip delivered = clip;
    if (mediaOnly) {
        request.includeText = false;
        request.includeMedia = true;
    } else {
        // Added to a copy, so the looked-up clip keeps its own text. "hi" ended by Space is pasted
        // as "hi " over the code and its Space; a media paste has no text to carry the suffix or
        // the style.
        delivered.text += typed.suffix;
        request.style = styled.style;
    }
    return ExpansionResult::paste([this, delivered, request, length] { return deliver(delivered, request, length); });
}

}  // namespace nubo
