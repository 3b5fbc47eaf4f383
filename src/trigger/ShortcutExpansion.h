#pragma once

#include "core/Clip.h"
#include "core/CollectionRecord.h"
#include "trigger/ClipboardContent.h"
#include "trigger/ExpansionSteps.h"
#include "trigger/PasteBack.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace nubo {

class InlineAICommands;
class TriggerContext;

// The expansion of a finished trigger: asks its steps, in order, what a typed
// code means (an inline command, a calculation, a batch, a collection record,
// a saved shortcut, and what features above add), and carries the first
// meaning that applies out to the picker, the clipboard and the paste-back.
// Main thread only.
class ShortcutExpansion : public QObject {
    Q_OBJECT
public:
    static constexpr int endingKeyPollMs = 5;
    static constexpr int maxEndingKeyWaitMs = 1000;
    static inline const QString stillLoadingNotice = QStringLiteral("Your shortcuts are still loading.");
    static inline const QString downloadFailedNotice = QStringLiteral("Could not download the default portrait.");

    // Fetches a shortcut's default media and calls `done` on the main thread
    // when it has finished, whether or not a file arrived.
    using MediaDownloader = std::function<void(const Clip& clip, std::function<void()> done)>;

    explicit ShortcutExpansion(TriggerContext& window, QObject* parent = nullptr);

    // `length` is what the other application shows for the trigger: the
    // trigger's UTF-16 length, plus the ending key's when that key reached the
    // application (Space, punctuation). Every paste-back removes `length`.
    void autoExpand(const QString& trigger, const QString& suffix, int length);

    // The readings of a typed code, in order; a feature adds its own here
    // (the builder commands at ExpansionStage::BuilderCommand, for instance).
    ExpansionSteps& steps() { return m_steps; }

    // Shared with the picker's pick handler.
    bool hiddenAllowed() const;
    QList<Clip> candidateShortcuts() const;
    static bool isMediaCollection(const QString& name);
    static bool isInMediaCollection(const Clip& clip);
    // Puts `clip` on the clipboard, reports on the notice line and pastes it
    // back over `removeCount` typed characters: into the return window, or
    // for a result that took a while only into `waitedFor` (see
    // PasteBack::pasteAfterWait). When nothing could be put on the clipboard
    // nothing is sent, so the typed trigger stays; false then.
    bool deliver(const Clip& clip, const ClipboardRequest& request, int removeCount,
                 const std::optional<PasteTarget>& waitedFor = std::nullopt);
    // Hands a batch to the clipboard and pastes it; false when there is
    // nothing to paste. Media that must be combined into one file are made on
    // a worker thread first; the paste then follows as a late result (see
    // PasteBack::pasteAfterWait), or not at all when this object goes or the
    // user signs out meanwhile.
    bool deliverBatch(const QList<Clip>& clips, const QString& separator, int removeCount);
    // Starts the default media download of `clip`; `completion` runs on the
    // main thread once it is over.
    void downloadDefaultMedia(const Clip& clip, std::function<void()> completion);
    void setDefaultMediaDownloader(MediaDownloader downloader) { m_downloader = std::move(downloader); }
    // The inline commands ("\p", "\paste", tone codes, "\img"); the main
    // window hands them their language model.
    InlineAICommands& inlineCommands() const { return *m_inline; }

    // The temporary records a calculation and a record alias expand to.
    static Clip calculationClip(double value);
    static Clip recordClip(const CollectionRecord& record);

    // The key that ended a trigger which expanded to nothing must not be lost:
    // a grabbed Return or Tab is sent again once the grabs are released; Space
    // and punctuation reached the application already and stay there.
    void restoreEndingKey(const QString& trigger, const QString& suffix, int length);
    void resendEndingKey(bool returnKey, int waitedMs);

private:
    void addBuiltInSteps();
    std::optional<ExpansionResult> inlineCommand(const TypedCode& typed);
    std::optional<ExpansionResult> calculation(const TypedCode& typed);
    std::optional<ExpansionResult> batch(const TypedCode& typed);
    std::optional<ExpansionResult> recordAlias(const TypedCode& typed);
    std::optional<ExpansionResult> savedShortcut(const TypedCode& typed);
    // The one place that acts on a decision.
    void carryOut(const TypedCode& typed, const ExpansionResult& result);

    void endTracking();
    void hidePicker();
    void expandDefaultMedia(const Clip& clip, int length);

    TriggerContext& m_window;
    ExpansionSteps m_steps;
    MediaDownloader m_downloader;
    InlineAICommands* m_inline = nullptr;
};

}  // namespace nubo
