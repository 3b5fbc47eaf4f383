#include "trigger/ShortcutExpansion.h"

#include <QTimer>

#include "core/DB.h"
#include "core/Defaults.h"
#include "core/MathExpression.h"
#include "core/NotificationCenter.h"
#include "core/ShortcutBatchRequest.h"
#include "core/TextCharacters.h"
#include "core/TriggerGrammar.h"
#include "platform/KeySender.h"
#include "platform/KeyTap.h"
#include "platform/Pasteboard.h"
#include "trigger/BatchPasteContent.h"
#include "trigger/DesktopShortcutLauncher.h"
#include "trigger/InlineAICommands.h"
#include "trigger/PasteBack.h"
#include "trigger/PickerHandle.h"
#include "trigger/TriggerSession.h"
#include "trigger/UsageMetrics.h"
#include "trigger/WindowState.h"

#include <QPointer>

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

ShortcutExpansion::ShortcutExpansion(WindowState& window, QObject* parent)
    : QObject(parent), m_window(window), m_inline(new InlineAICommands(window, this)) {
    // Until the main window hands over its downloader a download ends at
    // once, without a file, and the user hears that it failed.
    m_downloader = [](const Clip&, std::function<void()> done) { done(); };
}

bool ShortcutExpansion::hiddenAllowed() const {
    return m_window.defaults().boolValue(showHiddenKey).value_or(false) ||
           (m_window.floatingPanel && m_window.floatingPanel->currentShowHiddenOnly());
}

QList<Clip> ShortcutExpansion::candidateShortcuts() const {
    if (!m_window.db) return {};
    return hiddenAllowed() ? m_window.db->clips() : m_window.db->availableClips();
}

bool ShortcutExpansion::isMediaCollection(const QString& name) {
    const QString lowered = name.trimmed().toLower();
    return lowered == u"sound & media" || lowered == u"media files";
}

bool ShortcutExpansion::isInMediaCollection(const Clip& clip) {
    const QStringList groups = clip.allGroups();
    return std::any_of(groups.begin(), groups.end(), [](const QString& g) { return isMediaCollection(g); });
}

Clip ShortcutExpansion::calculationClip(double value) {
    const QString result = MathExpression::formatted(value);
    return Clip{.key = QStringLiteral("= ") + result,
                .name = QStringLiteral("Calculation result"),
                .text = result,
                .group = QStringLiteral("Calculator"),
                .directMediaPaste = false,
                .isMathResult = true};
}

Clip ShortcutExpansion::recordClip(const CollectionRecord& record) {
    QString text = record.name;
    if (!record.values.isEmpty()) {
        QStringList lines;
        // QMap keeps its keys in plain code-unit order: case-sensitive, not localised.
        for (auto it = record.values.cbegin(); it != record.values.cend(); ++it)
            lines << it.key() + QStringLiteral(": ") + it.value();
        text += u'\n' + lines.join(u'\n');
    }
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

void ShortcutExpansion::resendEndingKey(bool returnKey, int waitedMs) {
    // The user's own press is usually still down when we get here; the copy
    // goes out once it is released (or after a bounded wait).
    if (waitedMs < maxEndingKeyWaitMs && m_window.keys().returnOrTabHeld()) {
        QTimer::singleShot(endingKeyPollMs, this,
                           [this, returnKey, waitedMs] { resendEndingKey(returnKey, waitedMs + endingKeyPollMs); });
        return;
    }
    if (returnKey) m_window.keys().returnKey();
    else m_window.keys().tab();
}

bool ShortcutExpansion::deliver(const Clip& clip, const ClipboardRequest& request, int removeCount,
                                bool onlyIfStillFrontmost) {
    const auto report = ClipboardContent::prepareClipboard(m_window.pasteboard(), clip, request);
    m_window.setNotice(report.notice);
    if (!report.pasteable) return false;
    m_window.pasteBack().pasteIntoReturnApp(m_window.returnApp, removeCount, onlyIfStillFrontmost);
    return true;
}

bool ShortcutExpansion::deliverBatch(const QList<Clip>& clips, const QString& separator, int removeCount) {
    BatchPasteContent batch(m_window);
    if (!batch.prepareBatchClipboard(clips, separator).pasteable) return false;
    m_window.pasteBack().pasteIntoReturnApp(m_window.returnApp, removeCount);
    return true;
}

void ShortcutExpansion::downloadDefaultMedia(const Clip& clip, std::function<void()> completion) {
    m_downloader(clip, std::move(completion));
}

std::optional<ShortcutExpansion::BuilderCommandMatch> ShortcutExpansion::customBuilderCommand(const QString&) const {
    // Builder apps and their command prefixes are not part of this build yet.
    return std::nullopt;
}

void ShortcutExpansion::expandDefaultMedia(const Clip& clip, int length) {
    QPointer<ShortcutExpansion> self(this);
    const QUuid id = clip.id;
    downloadDefaultMedia(clip, [self, id, length] {
        if (!self) return;
        WindowState& window = self->m_window;
        const QList<Clip> clips = window.db ? window.db->clips() : QList<Clip>();
        const auto it = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == id; });
        if (it == clips.end() || it->files.isEmpty()) {
            window.setNotice(downloadFailedNotice);
            return;
        }
        ClipboardRequest request;
        request.includeText = false;
        request.includeMedia = true;
        // The download took a while: paste only where the user still is.
        self->deliver(*it, request, length, /*onlyIfStillFrontmost=*/true);
    });
}

void ShortcutExpansion::autoExpand(const QString& trigger, const QString& suffix, int length) {
    PickerHandle* picker = m_window.floatingPanel;
    if (!m_window.isSignedIn() || !m_window.db) {
        endTracking();
        hidePicker();
        restoreEndingKey(trigger, suffix, length);
        return;
    }
    DB& db = *m_window.db;
    const QString code = trigger.trimmed();
    const bool inlineEnding = suffix == u" " || suffix == u"\n" || suffix == u"\r";

    // Inline commands switch the picker into one of its modes, then remove the
    // typed command. When that removal cannot happen the mode's paste removes
    // it instead, so the command goes exactly once.
    const int openingRemoveCount = m_inline->canRemoveTypedCommand() ? 0 : length;
    if (inlineEnding) {
        const QString lowered = code.toLower();
        if (lowered == u"\\p" || lowered.startsWith(QStringLiteral("\\p-"))) {
            if (picker) picker->enterPromptCommand(lowered == u"\\p" ? QString() : code.mid(3), openingRemoveCount);
            m_inline->activateInlinePromptCommand(length);
            return;
        }
        if (lowered == u"\\paste" || lowered == u"\\rewrite") {
            if (picker) picker->enterRewriteCommand(m_window.pasteboard().text(), openingRemoveCount);
            m_inline->activateInlineRewriteCommand(length);
            return;
        }
        if (const auto tone = InlineAICommands::clipboardRewriteTone(code)) {
            m_inline->rewriteClipboardToTone(*tone, length, suffix);
            return;
        }
    }
    const QString body = code.mid(1).toLower();
    if (inlineEnding && code.startsWith(u'\\') && (body == u"img" || body.startsWith(QStringLiteral("img-")))) {
        if (picker) picker->enterImageCommand(body.startsWith(QStringLiteral("img-")) ? body.mid(4) : QString());
        m_inline->activateInlineImageCommand(length);
        return;
    }

    const bool hidden = hiddenAllowed();
    const QList<Clip> candidates = candidateShortcuts();

    if (inlineEnding) {
        if (const auto command = customBuilderCommand(code)) {
            endTracking();
            if (picker) picker->setQuery(code);
            if (command->isComplete)
                notifications::post(notifications::BuilderGenerateShortcut{code});
            return;
        }
    }

    if (MathExpression::looksLikeExpression(trigger)) {
        if (const auto value = MathExpression::evaluate(trigger)) {
            const Clip result = calculationClip(*value);
            ClipboardRequest request;
            request.textOverride = result.text + suffix;
            hidePicker();
            endTracking();
            if (!deliver(result, request, length)) restoreEndingKey(trigger, suffix, length);
            return;
        }
    }

    if (const auto batch = parseBatchTrigger(trigger)) {
        const QList<Clip> resolved = resolveBatch(*batch, candidates);
        if (!resolved.isEmpty()) {
            hidePicker();
            endTracking();
            if (!deliverBatch(resolved, batch->separator, length)) restoreEndingKey(trigger, suffix, length);
            return;
        }
    }

    const StyledTrigger styled = parseStyledTrigger(trigger);
    const QString lookupKey = normalizedTrigger(styled.base);
    const QString alias = strippedAlias(styled.base);

    const CollectionRecord* match = nullptr;
    int matches = 0;
    for (const CollectionRecord& record : db.collectionRecords()) {
        if (record.alias.compare(alias, Qt::CaseInsensitive) != 0) continue;
        if (!hidden && db.hiddenCollections().contains(record.collection, Qt::CaseInsensitive)) continue;
        match = &record;
        ++matches;
    }
    if (matches == 1) {
        const Clip clip = recordClip(*match);
        UsageMetrics(m_window).recordMetric(UsageMetrics::shortcutsUsed, 1);
        ClipboardRequest request;
        request.style = styled.style;
        if (isMediaCollection(match->collection) && !match->files.isEmpty()) {
            request.includeText = false;
            request.includeMedia = true;
        } else {
            request.includeText = !clip.text.isEmpty();
            request.includeMedia = clip.text.isEmpty() && !clip.files.isEmpty();
        }
        hidePicker();
        endTracking();
        if (!deliver(clip, request, length)) restoreEndingKey(trigger, suffix, length);
        return;
    }

    const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const Clip& clip) {
        return clip.key.compare(lookupKey, Qt::CaseInsensitive) == 0;
    });
    if (found == candidates.end()) {
        endTracking();
        if (customBuilderCommand(trigger)) {
            if (picker) picker->setQuery(trigger);
            return;
        }
        hidePicker();
        restoreEndingKey(trigger, suffix, length);
        return;
    }

    const Clip& clip = *found;
    if (clip.defaultMediaArticle && clip.files.isEmpty()) {
        hidePicker();
        endTracking();
        expandDefaultMedia(clip, length);
        return;
    }
    if (clip.webURL) {
        DesktopShortcutLauncher(m_window).openWebsiteShortcut(clip, length);
        hidePicker();
        endTracking();
        return;
    }
    if (clip.appBundleIdentifier || clip.appPath) {
        DesktopShortcutLauncher(m_window).launchDesktopShortcut(clip, length);
        hidePicker();
        endTracking();
        return;
    }
    hidePicker();
    endTracking();
    if (clip.text.isEmpty() && clip.files.isEmpty()) {
        restoreEndingKey(trigger, suffix, length);
        return;
    }
    const bool mediaOnly = !clip.files.isEmpty() &&
                           (clip.text.isEmpty() || isInMediaCollection(clip) || clip.directMediaPaste.value_or(false));
    ClipboardRequest request;
    bool pasted = false;
    if (mediaOnly) {
        request.includeText = false;
        request.includeMedia = true;
        pasted = deliver(clip, request, length);
    } else {
        Clip withSuffix = clip;
        withSuffix.text += suffix;
        request.style = styled.style;
        pasted = deliver(withSuffix, request, length);
    }
    if (!pasted) restoreEndingKey(trigger, suffix, length);
}

}  // namespace nubo
