/*
 * Turns a destination text into a section, collection filter or search of the main window, and
 * runs the voice assistant that floats over it. setWindow() creates the assistant, watches events
 * of both and hands over a first set of phrases. Changes in the database refresh the phrases at
 * once, while clips and collections are only marked stale and wait until the assistant is
 * expanded. The long phrase list is built on a worker thread, and a generation counter drops
 * results that a newer request has overtaken.
 */
#include "app/VoiceSearchActions.h"

#include "app/SidebarModel.h"
#include "core/DB.h"
#include "core/WexaAccountStore.h"
#include "core/WhenFinished.h"
#include "shortcuts/list/ShortcutListModel.h"
#include "speech/VoiceDestination.h"
#include "speech/VoiceSearchAssistant.h"
#include "speech/WexaSpeechDictation.h"
#include "trigger/TriggerContext.h"

#include <QEvent>
#include <QFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

VoiceSearchActions::VoiceSearchActions(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {
    // The braced list needs all three signals to have one type; a signal with other parameters
    // wants its own connect.
    for (auto signal : {&DB::clipsChanged, &DB::collectionsChanged, &DB::hiddenCollectionsChanged})
        connect(&m_parts.db, signal, this, &VoiceSearchActions::libraryChanged);
    connect(&m_parts.account, &WexaAccountStore::isAuthenticatedChanged, this, &VoiceSearchActions::showForAccount);
}

// The assistant is built on the window, not on this object, so it is taken down here along with
// the event filter.
VoiceSearchActions::~VoiceSearchActions() { setWindow(nullptr); }

VoiceSearchAssistant* VoiceSearchActions::assistant() const { return m_assistant.data(); }

void VoiceSearchActions::openVoiceDestination(const QString& destination) {
    const VoiceDestination target = resolveVoiceDestination(destination, voiceSectionTable(m_parts.sectionNames),
                                                            m_parts.db.visibleCollections());
    TriggerContext& state = m_parts.state;
    ShortcutListModel& list = m_parts.list;
    switch (target.kind) {
    case VoiceDestination::Kind::Nothing: return;
    case VoiceDestination::Kind::Collection:
        m_parts.navigation.setSection(QStringLiteral("Collections"));
        list.setCollectionFilter(target.name);
        m_parts.db.setSearch(QString());
        break;
    case VoiceDestination::Kind::Section:
        m_parts.navigation.setSection(target.name);
        // Other sections leave the list's collection, its hidden setting and the search as they
        // were.
        if (target.name == ShortcutListModel::myShortcuts) {
            list.chooseCollection(ShortcutListModel::allCollections);
            list.setShowHiddenInShortcuts(false);
            m_parts.db.setSearch(QString());
        }
        break;
    case VoiceDestination::Kind::ShortcutSearch:
        m_parts.navigation.setSection(ShortcutListModel::myShortcuts);
        list.chooseCollection(ShortcutListModel::allCollections);
        list.setShowHiddenInShortcuts(false);
        m_parts.db.setSearch(target.search);
        break;
    }
    // Reached by each kind but Nothing, which leaves the earlier notice standing.
    state.setNotice(target.notice);
}

void VoiceSearchActions::setWindow(QWidget* window) {
    if (m_window) m_window->removeEventFilter(this);
    delete m_assistant;
    m_window = window;
    if (!window) return;
    m_assistant = new VoiceSearchAssistant(window);
    connect(m_assistant, &VoiceSearchAssistant::openRequested, this, &VoiceSearchActions::openVoiceDestination);
    connect(m_assistant, &VoiceSearchAssistant::expandedChanged, this, [this](bool expanded) {
        if (expanded) feedAssistant();
        place();
    });
    window->installEventFilter(this);
    m_assistant->installEventFilter(this);
    // A new assistant holds no clips yet, so the flag is raised even if the previous one was up to
    // date; otherwise feedAssistant() would return early.
    m_libraryStale = true;
    updatePhrases();
    showForAccount();
}

bool VoiceSearchActions::eventFilter(QObject* watched, QEvent* event) {
    // Only the window and the assistant are watched; the assistant is not
    // touched here, as this also runs while it is being destroyed.
    const bool window = watched == m_window.data();
    // A window resize moves the corner, and a layout request from the assistant means its contents
    // want another size. The assistant's own resize is no trigger, as place() causes it.
    if ((window && event->type() == QEvent::Resize) || (!window && event->type() == QEvent::LayoutRequest)) place();
    return QObject::eventFilter(watched, event);
}

void VoiceSearchActions::place() {
    if (!m_window || !m_assistant) return;
    m_assistant->adjustSize();
    // Uses the size adjustSize() has just set: in a window of 1000 by 700, an assistant of 200 by
    // 60 lands at x = 1000 - 22 - 200 = 778 and y = 700 - 22 - 60 = 618.
    m_assistant->move(m_window->width() - floatingInset - m_assistant->width(),
                      m_window->height() - floatingInset - m_assistant->height());
    m_assistant->raise();
}

void VoiceSearchActions::showForAccount() {
    if (!m_assistant) return;
    // Signed out, the floating controls show nothing, and nothing keeps listening.
    const bool signedIn = m_parts.account.isAuthenticated();
    if (!signedIn && m_assistant->expanded()) m_assistant->toggle();
    m_assistant->setVisible(signedIn);
    place();
}

void VoiceSearchActions::libraryChanged() {
    m_libraryStale = true;
    if (m_assistant && m_assistant->expanded()) feedAssistant();
    updatePhrases();
}

void VoiceSearchActions::feedAssistant() {
    if (!m_assistant || !m_libraryStale) return;
    // Lowered before the setters run, so a change signalled meanwhile raises it again and is not
    // lost.
    m_libraryStale = false;
    m_assistant->setClips(m_parts.db.availableClips());
    m_assistant->setCollections(m_parts.db.visibleCollections());
}

void VoiceSearchActions::updatePhrases() {
    if (!m_assistant) return;
    // Sections and collections at once, so the very next phrase hears them;
    // the names of a large library are gathered in the background.
    QStringList fixed;
    for (const VoiceSection& section : voiceSectionTable(m_parts.sectionNames)) fixed << section.name << section.aliases;
    fixed += m_parts.db.visibleCollections();
    m_assistant->speech().setPhrases(fixed);
    // Two quick changes may start runs 5 and 6; if 5 ends last, its list no longer matches the
    // counter and is dropped. The worker gets its own copies of the clips and hidden names, taken
    // on this thread, and never touches the database.
    const int generation = ++m_phraseGeneration;
    // Qt's own then(this, ...) asserts when this goes before the work ends.
    whenFinished(QtConcurrent::run([clips = m_parts.db.clips(), hidden = m_parts.db.hiddenCollections(), fixed] {
        const auto shown = [&hidden](const QString& group) {
            return !std::any_of(hidden.cbegin(), hidden.cend(),
                                [&](const QString& name) { return name.compare(group, Qt::CaseInsensitive) == 0; });
        };
        QStringList phrases = fixed;
        QSet<QString> seen;
        for (const Clip& clip : clips) {
            if (clip.name.isEmpty() || seen.contains(clip.name)) continue;
            const QStringList groups = clip.allGroups();
            // A clip drops out only when none of its groups is shown: one in a hidden "Work" and a
            // visible "Home" stays.
            if (!hidden.isEmpty() && std::none_of(groups.cbegin(), groups.cend(), shown)) continue;
            // Noted only after the hidden check, so a visible clip still gets in when a hidden one
            // of the same name came first.
            seen.insert(clip.name);
            phrases << clip.name;
        }
        return phrases;
    }), this, [this, generation](const QStringList& phrases) {
        if (generation != m_phraseGeneration || !m_assistant) return;
        m_assistant->speech().setPhrases(phrases);
    });
}

}  // namespace nubo
