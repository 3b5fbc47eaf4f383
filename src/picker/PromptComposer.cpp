/*
 * Carries out the actions of the prompt composer: expanding, rephrasing, copying and pasting. The
 * prompt's text, status, summary and reference files live in the PickerSearch; this class reads
 * them there and writes its results back. Expanding, rephrasing, copying the text and pasting all
 * go through expandedPromptSnapshot(), so they work on the same expanded text and file list.
 * Rephrasing also needs the rewrite key, whose first read may still be pending, and its answer
 * arrives later through a callback.
 */
#include "picker/PromptComposer.h"

#include "core/CountText.h"
#include "core/DB.h"
#include "core/Defaults.h"
#include "picker/PickerSearch.h"
#include "picker/PickerSettings.h"
#include "ui/IsolatedText.h"

#include <QFileInfo>

namespace nubo {

// A false return from afterKeyRead() counts as a key still awaited; the callback then ends the
// wait and emits keyRead().
PromptComposer::PromptComposer(DB& db, PickerSearch& search, Defaults& defaults, RewriteModel model,
                               Handlers handlers, QObject* parent)
    : QObject(parent), m_db(db), m_search(search), m_defaults(defaults), m_model(std::move(model)),
      m_handlers(std::move(handlers)) {
    // The key's first read may wait for the keyring's unlock prompt: nothing
    // says it is missing before the keyring has answered.
    m_keyPending = !m_model.afterKeyRead(this, [this] {
        m_keyPending = false;
        emit keyRead();
    });
}

// A model without a currentKey function counts as one without a key.
QString PromptComposer::currentRewriteKey() const {
    return m_model.currentKey ? m_model.currentKey() : QString();
}

bool PromptComposer::canPaste() const { return !m_search.promptText().trimmed().isEmpty(); }

QString PromptComposer::statusLine() const {
    const QString& status = m_search.promptStatus();
    // The note about a missing key may replace only an empty status or the one
    // composePromptCommand() sets, with or without attached files. The prefix must match that
    // wording. Any other status, such as "Text prompt copied.", is shown as it is.
    const bool replaceable =
        status.isEmpty() || status.startsWith(QLatin1String("Expanded saved shortcut text and entered information"));
    if (replaceable && !m_busy && !m_keyPending && currentRewriteKey().isEmpty())
        return noKeyNote();
    return status.isEmpty() ? usageNote : status;
}

QString PromptComposer::noKeyNote() const {
    const QString reason = m_model.noKeyText({});
    return reason.isEmpty() ? noKeyStatus : expandedNote + reason;
}

// Either the search's current state or the stored setting is enough to include them.
bool PromptComposer::includesHiddenCollections() const {
    return m_search.showHiddenCollections() ||
           pickerSettings::showHiddenCollections.read(m_defaults);
}

// Expands the prompt and also stores the result in the search: text, reference files and, if
// anything was expanded, the summary. Calling it therefore changes what the composer holds.
PromptShortcutExpansion PromptComposer::expandedPromptSnapshot() {
    const bool hidden = includesHiddenCollections();
    QList<CollectionRecord> records;
    if (hidden) {
        records = m_db.collectionRecords();
    } else {
        // Records of hidden collections are left out here, with names compared regardless of case;
        // for clips the same choice falls between clips() and availableClips() below.
        const QStringList& hiddenNames = m_db.hiddenCollections();
        for (const CollectionRecord& record : m_db.collectionRecords())
            if (!hiddenNames.contains(record.collection, Qt::CaseInsensitive)) records << record;
    }
    // Expanding an expansion would expand the names in its blocks again, growing with every press.
    const std::optional<QString> own = m_search.promptOwnText();
    // Without own text, as after a rephrase, the prompt is passed on unchanged, with no labels and
    // no new files.
    PromptShortcutExpansion expansion =
        own ? expandPromptShortcutMentions(*own, hidden ? m_db.clips() : m_db.availableClips(), records)
            : PromptShortcutExpansion{m_search.promptText(), {}, {}};

    // Files already attached come first, so the cap drops newly found ones. With room for ten,
    // nine attached and three new paths keep only the first new one.
    QStringList paths = m_search.promptReferencePaths();
    for (const QString& path : expansion.referencePaths)
        if (!paths.contains(path)) paths << path;
    paths = paths.mid(0, mostPromptReferencePaths);
    // The own text is stored next to its expansion, so the next call starts from it again.
    m_search.setExpandedPrompt(own, expansion.text);
    m_search.setPromptReferencePaths(paths);
    if (!expansion.labels.isEmpty())
        m_search.setPromptSummary(QStringLiteral("Expanded · ") + expansion.labels.join(QStringLiteral(", ")));
    // Callers get the merged and capped list, not just the files this expansion found.
    expansion.referencePaths = paths;
    return expansion;
}

QString PromptComposer::rephraseInstruction(const QString& tone, const QString& text) {
    return QStringLiteral("Lightly edit only the supplied prompt for clarity and grammar in a ") + tone.toLower() +
           QStringLiteral(" tone. Keep the same request and details. Do not add generic instructions, style "
                          "descriptors, output formats, filename rules, reference-media directions, or information "
                          "the user did not ask for. Do not add a preamble, explanation, or closing. Return only the "
                          "edited prompt.\n\nPROMPT TO REWRITE:\n") +
           text;
}

void PromptComposer::rephrasePrompt(std::optional<QString> tone) {
    // Asked while the keyring is still to answer: the restyle follows its answer.
    if (m_keyPending) {
        m_model.afterKeyRead(this, [this, tone] {
            // The flag is tested again so that a request still blocked is dropped rather than
            // queued once more. With no tone given, m_tone is read when the key has arrived, not
            // when the user asked.
            if (!m_keyPending) rephrasePrompt(tone);
        });
        return;
    }
    const QString chosen = tone.value_or(m_tone);
    // Taken before the key is checked, so the prompt is expanded even when it cannot be rephrased.
    const QString text = expandedPromptSnapshot().text.trimmed();
    if (currentRewriteKey().isEmpty() || !m_model.generate) {
        m_search.setPromptStatus(noKeyNote());
        return;
    }
    if (text.isEmpty()) return;
    // Set only after every early return, since from here on only the answer clears it.
    setBusy(true);
    const QString profile = m_model.currentProfileName ? m_model.currentProfileName() : QString();
    m_search.setPromptStatus(QStringLiteral("Rephrasing in a ") + chosen.toLower() + QStringLiteral(" tone with ") +
                             profile + QStringLiteral("…"));
    m_model.generate(rephraseInstruction(chosen, text), rephraseMaxTokens, this,
                     [this, chosen](Result<QString> answer) {
                         if (!answer) {
                             // A failure changes the status alone; the expanded prompt stays as it
                             // was.
                             m_search.setPromptStatus(QStringLiteral("Could not rephrase with AI: ") + answer.error());
                         } else if (const QString edited = answer.value().trimmed(); edited.isEmpty()) {
                             // Not left on "Rephrasing…": nothing is running any more.
                             m_search.setPromptStatus(emptyAnswerStatus);
                         } else {
                             // Written from the expanded prompt: nothing in it is left to expand.
                             m_search.setExpandedPrompt(std::nullopt, edited);
                             m_search.setPromptStatus(QStringLiteral("Prompt restyled as ") + chosen.toLower() +
                                                      QStringLiteral(". Review or edit it; reference files remain "
                                                                     "attached."));
                         }
                         // Reached by all three outcomes, and after the status is set, so whoever
                         // reacts to promptBusyChanged already finds the final status.
                         setBusy(false);
                     });
}

// Tones outside quickTones are ignored. Choosing the current tone again sends no change signal but
// still rephrases.
void PromptComposer::chooseQuickTone(const QString& tone) {
    if (!canRephrase() || !quickTones.contains(tone)) return;
    if (tone != m_tone) {
        m_tone = tone;
        emit promptToneChanged();
    }
    rephrasePrompt(tone);
}

void PromptComposer::expandShortcuts() {
    const PromptShortcutExpansion expansion = expandedPromptSnapshot();
    // The file count covers the whole attached list: two files from before and one from this
    // expansion give three.
    m_search.setPromptStatus(expansion.labels.isEmpty()
                                 ? QStringLiteral("No saved shortcut names found in this prompt.")
                                 : QStringLiteral("Expanded %1; attached %2.")
                                       .arg(countText(expansion.labels.size(), QStringLiteral("saved shortcut")),
                                            countText(expansion.referencePaths.size(), QStringLiteral("reference file"))));
}

void PromptComposer::copyTextPrompt() {
    const PromptShortcutExpansion expansion = expandedPromptSnapshot();
    if (m_handlers.copyPrompt) m_handlers.copyPrompt(expansion.text, expansion.referencePaths);
    m_search.setPromptStatus(QStringLiteral("Text prompt copied."));
}

// The blank check comes before the snapshot, so a refused paste leaves the stored prompt
// untouched.
void PromptComposer::pastePrompt() {
    if (!canPaste()) return;
    const PromptShortcutExpansion expansion = expandedPromptSnapshot();
    if (m_handlers.pastePrompt)
        m_handlers.pastePrompt(expansion.text, m_search.promptRemoveCount(), expansion.referencePaths);
}

void PromptComposer::copyMedia(const QString& path) {
    if (m_handlers.copyPromptMedia) m_handlers.copyPromptMedia({path});
    m_search.setPromptStatus(QStringLiteral("Copied reference media: ") + isolatedText(QFileInfo(path).fileName()));
}

// Takes the stored list without expanding first, so files of mentions not yet expanded are not
// included.
void PromptComposer::copyAllMedia() {
    const QStringList paths = m_search.promptReferencePaths();
    if (m_handlers.copyPromptMedia) m_handlers.copyPromptMedia(paths);
    m_search.setPromptStatus((paths.size() == 1 ? QStringLiteral("Copied the reference media file.")
                                                : QStringLiteral("Copied all %1 reference media files.").arg(paths.size())));
}

void PromptComposer::backToShortcuts() {
    // The mode goes off before the query is emptied, so the search receives the empty value
    // outside prompt mode.
    m_search.setPromptMode(false);
    m_search.setValue({});
}

void PromptComposer::setBusy(bool busy) {
    // Keeps promptBusyChanged to real changes.
    if (busy == m_busy) return;
    m_busy = busy;
    emit promptBusyChanged();
}

}  // namespace nubo
