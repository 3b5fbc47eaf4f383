#pragma once

#include "builder/editor/BuilderEditorValues.h"
#include "core/Clip.h"
#include "core/HeldWrite.h"

#include <QObject>

#include <functional>
#include <optional>

namespace nubo {

class Defaults;

// The editor of one builder app without its widgets: the app's values, the
// store operations and the watches that save every change at once. Watches run
// after the event loop regains control, compared against what they saw last
// (a snapshot taken at construction), so the changes made by loading count too;
// a way out of the program runs the pending ones first.
class AIUtilityBuilderState : public QObject {
    Q_OBJECT
public:
    AIUtilityBuilderState(QString name, Defaults& defaults, std::function<QList<Clip>()> clips,
                          QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    const BuilderEditorValues& values() const { return m_values; }
    Defaults& defaults() const { return m_defaults; }
    QList<Clip> clips() const { return m_clips ? m_clips() : QList<Clip>(); }
    // The app's source records (builderCollections::previewSourceRecords), scanned
    // again only when the profile's shortcuts or the app's picks change: prompts
    // that list them are built while the user types.
    QList<Clip> previewSourceRecords() const;

    // Applies one change; emits changed() and runs the watches shortly after.
    void edit(const std::function<void(BuilderEditorValues&)>& change);
    void setStatus(const QString& status);
    // Sets `said` once the settings changed since `since` (Defaults::writeMark())
    // are in the settings file, or the reason they are not.
    void setStatusOnceWritten(quint64 since, const QString& said);
    // How many statuses were set: the same text set again is news again.
    int statusCount() const { return m_statusCount; }

    // Loads the app's values; the key comes from the keyring in the background.
    void loadConfiguration();
    // Reads the selected profile's key in the background, the field showing
    // that it is loading; a key that is cached shows at once.
    void loadSelectedKey();
    // A key the user gave (typed, or with a new profile): a read still on its
    // way must not replace it.
    void setKey(const QString& key);
    void persistConfiguration();
    void setAsDefault();
    // Creates an app from the new-action fields and returns its trimmed name,
    // or nothing when no app was created (the status says why).
    std::optional<QString> createActionFromPrompt(const QStringList& listedApps);
    QString actionPurposeText() const;
    // A profile added from the "Add an AI model" sheet, with its key; it becomes the selected one.
    void addModelProfile(const CollectionAIModelProfile& profile, const QString& key);
    // Moves a command block; false when nothing moved.
    bool moveFormulaBlock(const QStringList& blocks, int index);

    // Writes the picked source shortcuts (never part of the general save).
    void storeSelectedRecords();

    // Runs pending watches now (they also run from the event loop). Without
    // `announce`, the changes they make are saved but no view hears of them.
    void runWatches(bool announce = true);

signals:
    void changed();

private:
    QString settingsFingerprint() const;
    void scheduleWatches();

    QString m_name;
    Defaults& m_defaults;
    std::function<QList<Clip>()> m_clips;
    BuilderEditorValues m_values;
    int m_statusCount = 0;
    bool m_watchesPending = false;
    // Counts key reads and given keys; a read applies only if it is the latest.
    quint64 m_keyGeneration = 0;
    // What the watches saw last.
    QString m_seenPrompt;
    QString m_seenSettings;
    QSet<QString> m_seenCollections;
    QStringList m_seenTokens;
    // The plain text of the rich template last read, by a hash of its RTF:
    // a keystroke must not parse a long template again.
    // Unreadable RTF has no plain text and never matches.
    struct RichPlain {
        size_t hash = 0;
        std::optional<QString> text;
    };
    std::optional<RichPlain> m_richPlain;
    // The last scan of the source records. Holding the shortcut list it scanned
    // makes any later change to the profile's list a new list.
    struct SourceRecords {
        QList<Clip> clips;
        QSet<QString> collections;
        QSet<QString> picks;
        QList<Clip> records;
    };
    mutable std::optional<SourceRecords> m_sourceRecords;
    // Last: the change typed just before a way out is saved; the window may be going.
    HeldWrite m_heldWatches{[this] {
        if (m_watchesPending) runWatches(false);
    }};
};

}  // namespace nubo
